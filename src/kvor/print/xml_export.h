// The XML export: a report written as a spreadsheet in the XML Spreadsheet 2003 format, one row per
// report line and one cell per text of an array line, then opened with the program the workstation
// options name.
#pragma once

#include <string>
#include <string_view>

#include "kvor/print/device_output.h"
#include "os/file.h"
#include "rt/value.h"

namespace kvor {

class TXMLDrvr {
 public:
  TXMLDrvr& New() { return *this; }
  // Opens the file (overwritten), points the printer output at it and writes the head with the
  // first row opened.  A file that cannot be written is told and leaves the object uninitialised.
  TXMLDrvr& Create(const rt::Value& file);
  // Closes the last row, the table and the file; the printer output then has no target.
  void Destroy();
  void SetCell(std::string_view utf8);
  void NewRow();
  void EndRow();
  void WriteLn(std::string_view text);
  void TmpAlert();

  bool lInitXML = false;           // the file is open and its head written
  int iXMLLW = 0;                  // kept for the stored layout of the object; nothing uses it
  int CurrRow = 1;                 // the file line written next, the printer row of that line
  std::string cFileName;           // kept for the stored layout of the object; nothing uses it
  bool Hide = false;               // the object writes its own line: the device output must not route it back
  bool OpenRow = false;            // a Row element is open
  std::string OldDevice;           // the output device around a line write
  SavedPrintTarget cOldPrintFile;  // the printer output target in force before the export
  std::string cOldPrintName;       // and the print file name the platform held for it

 private:
  bool writeToFile(std::string_view text);

  os::File file_;     // the export file while it is written
  std::string name_;  // its name as the user chose it
};

// A cell text is a number when, trimmed and with "," and "." exchanged, it is a plain decimal
// number without a leading zero before a digit and with at most 15 significant digits.
bool ISVALUENUMERIC(std::string_view text);
// "," and "." exchanged: 1.234,5 becomes 1,234.5.
std::string COMADOT(std::string_view text);
// The five characters XML reserves written as entities.
std::string PREDEFENT(std::string_view text);
// A report text (code page 852) as a cell's UTF-8 text, without the control bytes XML cannot hold.
std::string cellTextUtf8(std::string_view cp852);

// Asks for the file and runs the current report into it; the printer target in force before is
// put back, and the file is opened only when the export wrote it.
void PRNTOXML(const rt::Value& documentName);
// Opens the file with the workstation's program when DODXMLOPEN is set; false when it could not
// be started (said with the system's error number).
bool OPENXML(const std::string& file);
// Starts `program` detached with the parameter text split at blanks, every "%F%" replaced by the
// file's name inside its argument, no shell between.  The failure is told; false then.
bool startOpener(const std::string& program, const std::string& parameters, const std::string& file);

}  // namespace kvor
