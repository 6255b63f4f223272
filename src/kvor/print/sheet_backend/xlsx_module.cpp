// The spreadsheet module: a workbook of one sheet written through libxlsxwriter.
#include <xlsxwriter.h>

#include "kvor/print/sheet_writer.h"

namespace {

// The cells go to the library one by one; its first refusal (a text too long, a row past the
// sheet) is the workbook's failure.
lxw_error writeCells(lxw_workbook* book, const std::string& name, const std::vector<kvor::SheetCell>& cells,
                     const std::string& font, int size) {
  lxw_worksheet* sheet = workbook_add_worksheet(book, name.c_str());
  lxw_format* format = workbook_add_format(book);
  if (sheet == nullptr || format == nullptr) return LXW_ERROR_MEMORY_MALLOC_FAILED;
  format_set_font_name(format, font.c_str());
  format_set_font_size(format, size);
  for (const kvor::SheetCell& cell : cells) {
    const auto row = static_cast<lxw_row_t>(cell.row);
    const auto column = static_cast<lxw_col_t>(cell.column);
    const lxw_error e = cell.isNumber ? worksheet_write_number(sheet, row, column, cell.number, format)
                                      : worksheet_write_string(sheet, row, column, cell.text.c_str(), format);
    if (e != LXW_NO_ERROR) return e;
  }
  return LXW_NO_ERROR;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void kvor_sheet_write(
    const std::string* path, const std::string* sheet, const std::vector<kvor::SheetCell>* cells,
    const std::string* font, int size, std::string* failure) {
  lxw_workbook_options options{};
  lxw_workbook* book = workbook_new_opt(path->c_str(), &options);
  lxw_error e =
      book == nullptr ? LXW_ERROR_MEMORY_MALLOC_FAILED : writeCells(book, *sheet, *cells, *font, size);
  if (book != nullptr) {
    const lxw_error closing = workbook_close(book);
    if (e == LXW_NO_ERROR) e = closing;
  }
  *failure = e == LXW_NO_ERROR ? std::string() : std::string(lxw_strerror(e));
}
