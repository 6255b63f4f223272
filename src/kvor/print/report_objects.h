// Report objects: a stream of report lines turned into finished pages.  A run goes over the records
// of the current work area or over the items of a list, calls the report's line block for each,
// breaks pages when the lines no longer fit, puts the heading, the title box, page headers and
// footers on the pages and closing lines on the last, splits reports wider than the paper into
// vertical strips printed one after the other, and sends each page to the printer device (or an
// export) or into a print file.  NPRINT takes finished lines; SPRINT builds its lines from column
// templates and adds page sums carried from page to page.  Both answer the same messages.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kvor/base/binary_file.h"
#include "kvor/print/printer_object.h"
#include "kvor/screen/progress.h"
#include "rt/value.h"

namespace kvor {

class ReportObject : public rt::Object, public std::enable_shared_from_this<ReportObject> {
 public:
  ReportObject(const ReportObject&) = delete;
  ReportObject& operator=(const ReportObject&) = delete;
  ~ReportObject() override;

  // Members read as messages; those a report may set have a setter of the same name.
  int COUNT() const { return count_; }
  std::shared_ptr<BinaryFile> FILE() const { return file_; }
  bool LASTPAGE() const { return lastPage_; }
  int LINE() const { return line_; }
  int PAGE() const { return page_; }
  int PGLENGTH() const { return pgLength_; }
  int PGWIDTH() const { return pgWidth_; }
  const rt::Value& CARGO() const { return cargo_; }
  void CARGO(const rt::Value& v) { cargo_ = v; }
  bool CONTINUE() const { return continue_; }
  void CONTINUE(bool v) { continue_ = v; }
  int ISHEAD() const { return isHead_; }
  void ISHEAD(int v) { isHead_ = v; }
  const std::string& NAME() const { return name_; }
  void NAME(const std::string& v) { name_ = v; }
  const std::vector<int>& DIVIDER() const { return divider_; }
  int PGWIDMAX() const { return pgWidMax_; }
  int RECCOUNT() const { return recCount_; }
  int ISEMPTY() const { return isEmpty_; }
  void ISEMPTY(int v) { isEmpty_ = v; }
  PrinterObject* PRNOBJECT() const { return printer_; }

  // Operations.  The line, header and footer values are texts for NPRINT and templates for SPRINT.
  virtual ReportObject& ADDLINE(const rt::Value& line) = 0;
  ReportObject& RHEADER(const rt::Value& text, const rt::Value& n = {});
  ReportObject& ADDPHEADER(const rt::Value& line);
  ReportObject& ADDPFOOTER(const rt::Value& line);
  ReportObject& ADDRFOOTER(const rt::Value& line);
  ReportObject& CLRPHEADER();
  ReportObject& CLRPFOOTER();
  // Lines still free on the current page; may be negative.
  virtual int PAGELEFT() const = 0;
  virtual ReportObject& PROLOGUE();
  // Runs over the records of the current work area: those whose key begins with the prefix (a text,
  // with an index active) or all, and of those the ones the condition block lets through.
  ReportObject& DBEXECUTE(const rt::Value& prefix = {}, const rt::Value& condition = {});
  // Runs over `count` items of the list from `start`.
  ReportObject& AREXECUTE(const rt::Value& list, const rt::Value& start = {}, const rt::Value& count = {});
  ReportObject& EPILOGUE();
  virtual ReportObject& COLLECT(const rt::Value& item) = 0;
  ReportObject& PAGEBEFORE();
  ReportObject& PAGEAFTER();
  ReportObject& STAYON();
  ReportObject& RESERVE(const rt::Value& n);
  ReportObject& ADDDIVIDER(const rt::Value& column);
  ReportObject& CLRDIVIDER();

 protected:
  explicit ReportObject(rt::Value lineBlock);

  // The run goes on: the main file without error, CONTINUE true and no Esc confirmed.  Takes one key.
  bool continueTest();
  // The lines the heading takes on the current page (the title box included where it belongs).
  int headingLines() const;
  // Outputs one page made of `top` (heading to page lines, padded or cut to `bodyLength`) and
  // `bottom`; page 1 fixes the width from `widthLines` first.  False when nothing was output.
  bool outputPage(std::vector<rt::Value> top, int bodyLength, const std::vector<rt::Value>& bottom,
                  const std::vector<rt::Value>& widthLines, const std::vector<std::string>& titles);
  // The heading, title box included where it belongs.
  std::vector<rt::Value> heading(const std::vector<std::string>& titles) const;
  // The empty line and the closing line of the last page.
  static std::vector<rt::Value> closingLines();
  // The line block called with the object and the item.
  void callLineBlock(const rt::Value& item);
  // What the object notes before the epilogue's closing call.
  virtual void startClosing() {}
  // The hook called before each strip file is copied.
  virtual const char* stripHook() const = 0;
  // With `left` at most 0 no line can ever go on the page: the run stops with a message.
  bool pageHasNoRoom(int left);

  // State of the run (the slots of the object).
  int count_ = 0;
  std::shared_ptr<BinaryFile> file_;
  bool lastPage_ = false;
  int line_ = 1;
  int page_ = 1;
  int pgLength_ = 66;
  int pgWidth_ = 0;
  rt::Value cargo_;
  bool continue_ = true;
  int isHead_ = 1;
  std::string name_;
  std::vector<rt::Value> pageFooters_;
  std::vector<rt::Value> pageHeaders_;
  std::vector<rt::Value> titles_;
  rt::Value lineBlock_;
  int reserve_ = 0;
  std::vector<rt::Value> pageLines_;
  std::string prefix_;
  std::string newPageCode_;
  std::string newLineCode_;
  rt::Value ejectFlag_;
  bool paperFeed_ = true;
  bool stay_ = false;
  std::vector<int> divider_;
  int pgWidMax_ = 0;
  std::vector<std::shared_ptr<BinaryFile>> stripFiles_;
  bool breakBefore_ = false;
  bool breakAfter_ = false;
  std::vector<rt::Value> currentFooters_;
  int recCount_ = 0;
  int isEmpty_ = 1;
  std::vector<rt::Value> reportFooters_;
  PrinterObject* printer_ = nullptr;

 private:
  bool toDevice() const;
  void fixWidth(const std::vector<rt::Value>& lines);
  void createStripFiles();
  void eraseStripFiles();
  void copyStripFiles();
  void writePage(const std::vector<rt::Value>& image);
  std::string pageImage(const std::vector<rt::Value>& image, size_t from, size_t columns) const;
  // Writes to the main file; a failure asks the printer-error question until the write succeeds.
  void writeMain(std::string_view bytes);
  // "Do zbioru": a print file named by the user becomes the main file, holding what this run wrote.
  void moveToPrintFile();
  // The message line's page and count, at the progress pace; `finishProgress` shows the last ones.
  void showProgress();
  void finishProgress();

  PacedProgress progress_;
  std::string mainName_;       // the main file's name as opened for this run
  long long mainStart_ = 0;    // where this run's pages begin in it
  long long mainWritten_ = 0;  // and how far they reach after the last whole write
};

class NPRINT final : public ReportObject {
 public:
  explicit NPRINT(rt::Value lineBlock) : ReportObject(std::move(lineBlock)) {}
  std::string className() const override { return "NPRINT"; }

  ReportObject& ADDLINE(const rt::Value& line) override;
  int PAGELEFT() const override;
  ReportObject& COLLECT(const rt::Value& item) override;

  bool DIVIDEBLOCK() const { return divideBlock_; }
  void DIVIDEBLOCK(bool v) { divideBlock_ = v; }
  bool BEFORELPAGE() const { return beforeLPage_; }
  ReportObject& PROLOGUE() override;
  // The pending lines, a chunked list.
  const rt::Value& pendingLines() const { return pending_; }

 private:
  const char* stripHook() const override { return "TEST"; }
  void startClosing() override;
  void pageBreak();
  bool outputLines(const std::vector<rt::Value>& lines);

  rt::Value pending_;
  bool divideBlock_ = false;
  bool beforeLPage_ = false;
};

// A new NPRINT object; without a block every item gives the line "Linia " and the count.
std::shared_ptr<NPRINT> NPRINTNEW(const rt::Value& lineBlock = {});

class SPRINT final : public ReportObject {
 public:
  explicit SPRINT(rt::Value lineBlock);
  std::string className() const override { return "SPRINT"; }

  // Adds a line template {columns, widths}; with page sums on, a template with summed columns
  // also gets its three sum lines.  Every call sets the sums back to zero.
  ReportObject& ADDLINE(const rt::Value& lineTemplate) override;
  int PAGELEFT() const override;
  ReportObject& COLLECT(const rt::Value& item) override;
  ReportObject& PROLOGUE() override;
  ReportObject& CLRLINE();

  bool ISPAGESUM() const { return isPageSum_; }
  void ISPAGESUM(bool v) { isPageSum_ = v; }
  const rt::Value& TEXTSUM() const { return textSum_; }
  void TEXTSUM(const rt::Value& v) { textSum_ = v; }

  // A template evaluated into a line (a text, or the column texts while an export runs); summed
  // columns add to the page sums.
  rt::Value evaluate(const rt::Value& lineTemplate);

 private:
  const char* stripHook() const override { return "TST"; }
  void pageBreak(const rt::Value& footerCargo);
  std::vector<rt::Value> evaluateAll(const std::vector<rt::Value>& templates);
  rt::Value columnText(const rt::Value& column);
  void addToSum(size_t index, const rt::Value& value);
  rt::Value sumColumn(int kind, size_t index, const rt::Value& picture);

  std::vector<rt::Value> lineTemplates_;
  std::vector<rt::Value> sumTemplates_[3];  // page, brought forward, carried forward
  std::vector<rt::Value> sumLines_;
  std::vector<rt::Value> footerLines_;
  std::vector<rt::Value> headerLines_;
  std::vector<rt::Value> titleLines_;
  std::vector<rt::Value> reportFooterLines_;
  std::vector<double> sums_[3];
  int sumDecimals_ = 0;
  bool isPageSum_ = false;
  rt::Value textSum_;
};

// A new SPRINT object.  (SPRINTSUM)
std::shared_ptr<SPRINT> SPRINTSUM(const rt::Value& lineBlock = {});

// Registers NPRINTNEW, SPRINTSUM and the chunked list's routines by name.
void registerReportObjectRoutines();

}  // namespace kvor
