/*
 * Reaches the print server through libcups to list printers, set the default, read a printer's
 * settings, send PDF files and stream raw documents. CupsServer fetches a fresh destination list
 * in each call that looks at destinations, while rawSpool hands out a CupsSpool that keeps one
 * printer and at most one unfinished job. A spool is used in the order open, startDoc, write as
 * often as needed, endDoc, close. Names are in code page 852 on the program's side and in UTF-8 on
 * the server's, so they are converted at each crossing.
 */
#include "kvor/print/backend/cups_server.h"

#include <cups/cups.h>

#include <cstring>

#include "rt/codepage852.h"
#include "rt/cp852_literal.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

// The server's own words for the last failure, in the program's code page.
std::string cupsError(const std::string& what) {
  // libcups keeps only the last error, so this must run before another request to the server
  // replaces it.
  const char* text = cupsLastErrorString();
  return what + " (" + rt::utf8ToCp852(text != nullptr && *text != '\0' ? text : "IPP error") + ")";
}

// The destinations as libcups lists them, freed with the object.
class Dests {
 public:
  // libcups allocates the array and needs the same count to free it. Copying is forbidden because
  // two owners would free it twice.
  Dests() { count_ = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests_); }
  ~Dests() { cupsFreeDests(count_, dests_); }
  Dests(const Dests&) = delete;
  Dests& operator=(const Dests&) = delete;
  cups_dest_t* begin() const { return dests_; }
  cups_dest_t* end() const { return dests_ + count_; }
  cups_dest_t* find(const std::string& name) const {
    // The null instance selects the printer's plain entry. The result points into this list and is
    // valid only while the Dests object lives.
    return cupsGetDest(name.c_str(), nullptr, count_, dests_);
  }
  int count() const { return count_; }
  cups_dest_t* data() const { return dests_; }

 private:
  cups_dest_t* dests_ = nullptr;
  int count_ = 0;
};

// The spooler's paper numbers of the media names a server reports most often.
int paperForm(const char* media) {
  if (media == nullptr) return 9;
  const std::string m = media;
  const std::pair<const char*, int> forms[] = {{"letter", 1}, {"legal", 5}, {"a3", 8}, {"a4", 9}, {"a5", 11}};
  for (const auto& [name, form] : forms) {
    // The underscores make the size a whole part of the name: "iso_a5_148x210mm" gives 11, while
    // "na_legal-extra_9.5x15in" does not count as legal and falls to the default 9.
    if (m == name || m.find(std::string("_") + name + "_") != std::string::npos) return form;
  }
  return 9;
}

// A raw printer's documents, each a job of its own whose bytes go out as they come.
class CupsSpool final : public RawSpool {
 public:
  ~CupsSpool() override { cancel(); }
  bool open(const std::string& name) override {
    Dests dests;
    shown_ = name;
    printer_ = rt::cp852ToUtf8(name);
    // Opening only checks that the server knows the name; no job exists until startDoc.
    if (dests.find(printer_) == nullptr) {
      error_ = "Serwer wydruków nie zna drukarki "_cp852 + name;
      return false;
    }
    open_ = true;
    return true;
  }
  bool startDoc(const std::string& docName) override {
    if (!open_) return false;
    // A document still unfinished is withdrawn first, since job_ can hold only one.
    cancel();
    cups_option_t* options = nullptr;
    const int count = cupsAddOption("raw", "true", 0, &options);
    const std::string title = rt::cp852ToUtf8(docName);
    job_ = cupsCreateJob(CUPS_HTTP_DEFAULT, printer_.c_str(), title.c_str(), count, options);
    cupsFreeOptions(count, options);
    if (job_ == 0) {
      error_ = cupsError("Nie można założyć zadania wydruku na drukarce "_cp852 + shown_);
      return false;
    }
    // The final 1 marks this as the job's last document, so nothing more is awaited after it.
    // HTTP_STATUS_CONTINUE is the success answer here: the server is ready for the data.
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, printer_.c_str(), job_, title.c_str(), CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE) {
      // The error text is taken before cancel, whose own request would overwrite it.
      error_ = cupsError("Nie można rozpocząć wydruku na drukarce "_cp852 + shown_);
      cancel();
      return false;
    }
    return true;
  }
  bool write(std::string_view bytes, std::size_t& written) override {
    written = 0;
    if (job_ == 0) {
      error_ = "Wydruk na drukarce "_cp852 + shown_ + " nie został rozpoczęty"_cp852;
      return false;
    }
    if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.data(), bytes.size()) != HTTP_STATUS_CONTINUE) {
      error_ = cupsError("Błąd przesyłania wydruku do drukarki "_cp852 + shown_);
      return false;
    }
    // The count is either the whole size or 0. A failed write leaves the job in place until endDoc
    // finishes it or cancel takes it back.
    written = bytes.size();
    return true;
  }
  bool endDoc() override {
    if (job_ == 0) return true;
    const ipp_status_t status = cupsFinishDocument(CUPS_HTTP_DEFAULT, printer_.c_str());
    // Cleared whatever the status, so that a later close or the destructor does not cancel a job
    // already handed over.
    job_ = 0;
    // IPP success codes run up to this one and include those for ignored or conflicting
    // attributes, so only higher values are failures.
    if (status > IPP_STATUS_OK_CONFLICTING) {
      error_ = cupsError("Drukarka "_cp852 + shown_ + " nie przyjęła wydruku"_cp852);
      return false;
    }
    return true;
  }
  bool close() override {
    cancel();
    open_ = false;
    return true;
  }
  bool isOpen() const override { return open_; }

 private:
  // A document left unfinished is taken back, so that the printer never gets half of it.
  void cancel() {
    if (job_ == 0) return;
    cupsCancelJob2(CUPS_HTTP_DEFAULT, printer_.c_str(), job_, 0);
    job_ = 0;
  }

  std::string printer_;  // as the server spells it
  std::string shown_;    // as the user reads it
  int job_ = 0;          // the job of the document being written, 0 between documents
  bool open_ = false;
};

class CupsServer final : public PrintServer {
 public:
  std::vector<std::string> printers() override {
    Dests dests;
    // No destinations and a failed request: the server did not answer.
    error_ = dests.count() == 0 && cupsLastError() > IPP_STATUS_OK_CONFLICTING
                 ? cupsError("Brak połączenia z serwerem wydruków"_cp852)
                 : std::string();
    std::vector<std::string> names;
    for (const cups_dest_t& d : dests) {
      // An instance is a saved set of options for the same printer; listing it would repeat the
      // printer's name.
      if (d.instance == nullptr) names.push_back(rt::utf8ToCp852(d.name));
    }
    return names;
  }
  std::string defaultPrinter() override {
    Dests dests;
    for (const cups_dest_t& d : dests) {
      // The result is empty when no entry is marked, and also when the marked one is an instance.
      if (d.is_default && d.instance == nullptr) return rt::utf8ToCp852(d.name);
    }
    return "";
  }
  bool setDefaultPrinter(const std::string& name) override {
    Dests dests;
    const std::string wanted = rt::cp852ToUtf8(name);
    if (dests.find(wanted) == nullptr) {
      error_ = "Serwer wydruków nie zna drukarki "_cp852 + name;
      return false;
    }
    // The mark is cleared on all other entries in the same pass. The unknown name was refused
    // above, because here it would leave the list without a default.
    for (cups_dest_t& d : dests) d.is_default = d.instance == nullptr && wanted == d.name;
    // The whole list is passed because libcups saves the options and the default from it, not a
    // single change.
    if (cupsSetDests2(CUPS_HTTP_DEFAULT, dests.count(), dests.data()) != 0) {
      error_ = cupsError("Nie można ustawić drukarki domyślnej "_cp852 + name);
      return false;
    }
    return true;
  }
  std::optional<PrinterProperties> properties(const std::string& name) override {
    Dests dests;
    const cups_dest_t* d = dests.find(rt::cp852ToUtf8(name));
    if (d == nullptr) {
      error_ = "Serwer wydruków nie zna drukarki "_cp852 + name;
      return std::nullopt;
    }
    PrinterProperties p;
    p.paperForm = paperForm(cupsGetOption("media", d->num_options, d->options));
    const char* orientation = cupsGetOption("orientation-requested", d->num_options, d->options);
    // In IPP the orientation values are 3 for portrait and 4 for landscape; a missing option
    // counts as not landscape.
    p.landscape = orientation != nullptr && std::strcmp(orientation, "4") == 0;
    // Conversion stops at the first character that is not a digit, so "1200x600dpi" gives 1200.
    // Without the option the quality keeps its initial value.
    if (const char* dpi = cupsGetOption("printer-resolution", d->num_options, d->options))
      p.quality = std::atoi(dpi);
    return p;
  }
  std::unique_ptr<RawSpool> rawSpool() override { return std::make_unique<CupsSpool>(); }
  bool printPdf(const std::string& printer, const std::string& file, const std::string& title) override {
    const std::string name = rt::cp852ToUtf8(printer);
    const std::string utf8Title = rt::cp852ToUtf8(title);
    cups_option_t* options = nullptr;
    // Naming the format spares the server from guessing it from the file's contents.
    const int count = cupsAddOption("document-format", CUPS_FORMAT_PDF, 0, &options);
    const int job =
        cupsPrintFile2(CUPS_HTTP_DEFAULT, name.c_str(), file.c_str(), utf8Title.c_str(), count, options);
    cupsFreeOptions(count, options);
    // Job numbers start at 1, so 0 means refusal. A number means the job was queued, not that it
    // has been printed.
    if (job == 0) {
      error_ = cupsError("Drukarka "_cp852 + printer + " nie przyjęła wydruku"_cp852);
      return false;
    }
    return true;
  }
};

}  // namespace

std::unique_ptr<PrintServer> makeCupsServer() { return std::make_unique<CupsServer>(); }

}  // namespace kvor
