// The raw (dot-matrix) printer: the report's bytes and its driver's codes go to a spool as they are.
#pragma once

#include <memory>
#include <string>

#include "kvor/print/control_tokens.h"
#include "kvor/print/printer_object.h"
#include "kvor/print/raw_spool.h"

namespace kvor {

// The name a document gets when its printout names none: the program, the day and the time.
std::string defaultDocumentName();

class Win_DOTPrn final : public PrinterObject {
 public:
  Win_DOTPrn(std::string name, PrinterSettings settings, std::unique_ptr<RawSpool> spool = makeDeviceSpool());
  ~Win_DOTPrn() override;

  std::string PrinterName;
  std::string DocName;
  ControlTable Driver{};

  bool Create();
  bool Destroy();
  bool StartDoc(const std::string& name = {});
  bool EndDoc();

  bool IsStd() const override { return false; }
  bool TextOut(std::string_view text) override;
  bool NewLine() override;
  bool NewPage() override;
  void SetPrc(int row, int col) override;
  void SetDensity(int cpi) override;
  std::string CharPrnWidth(int n) const override;
  int MaxCol() const { return settings_.pageWidth - 1; }
  int MaxRow() const { return settings_.pageLength - 1; }

  const std::string& slot(int n) const { return Driver[static_cast<std::size_t>(n - 1)]; }

 private:
  PrinterSettings settings_;
  std::unique_ptr<RawSpool> spool_;
};

}  // namespace kvor
