// The print module: the PDF pages drawn with cairo, fonts found by fontconfig, and the print server
// reached through libcups, behind the interface the program opens it by.
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>

#include "kvor/print/backend/cups_server.h"
#include "kvor/print/print_backend.h"

namespace kvor {

namespace {

// An empty requirement is met by any font. The character set belongs to the pattern it was read
// from and is not freed here.
bool hasAll(FcCharSet* chars, const std::u32string& required) {
  return std::all_of(required.begin(), required.end(),
                     [chars](char32_t ch) { return FcCharSetHasChar(chars, ch) != 0; });
}

// The font the configuration gives for a name, as it would be drawn; nullptr when the name does not
// parse or nothing matches.  The caller destroys it.
FcPattern* bestMatch(const std::string& name) {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()));
  if (pattern == nullptr) return nullptr;
  // Fontconfig expects both substitutions before matching: first the configuration's rules, then
  // defaults for what is still unset.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  // This gives the closest font, often of another family when the wanted one is not installed, so
  // callers compare the family name themselves.
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  return match;
}

// Draws PDF pages with cairo and passes the bytes to the caller's write function as they are
// produced. The context is created only on a valid surface, so status must be empty before the
// first drawing call. After finish nothing more may be drawn.
class CairoCanvas final : public PdfCanvas {
 public:
  CairoCanvas(Write write, void* closure, double widthPt, double heightPt)
      : write_(write), closure_(closure) {
    // The surface keeps this pointer for writeChunk, so the object must stay at its address, which
    // is why copying is deleted.
    surface_ = cairo_pdf_surface_create_for_stream(&CairoCanvas::writeChunk, this, widthPt, heightPt);
    if (cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS) cr_ = cairo_create(surface_);
  }
  ~CairoCanvas() override {
    if (cr_ != nullptr) cairo_destroy(cr_);
    // Without an earlier finish this call completes the PDF and can still write, so the caller's
    // closure must outlive the canvas.
    cairo_surface_destroy(surface_);
  }
  CairoCanvas(const CairoCanvas&) = delete;
  CairoCanvas& operator=(const CairoCanvas&) = delete;

  std::string status() override {
    cairo_status_t s = cairo_surface_status(surface_);
    if (s == CAIRO_STATUS_SUCCESS && cr_ != nullptr) s = cairo_status(cr_);
    return s == CAIRO_STATUS_SUCCESS ? "" : cairo_status_to_string(s);
  }
  // Multiplies into the current matrix, so calls add up: 2 and then 3 scale by 6.
  void scale(double factor) override { cairo_scale(cr_, factor, factor); }
  void setTitle(const std::string& title) override {
    cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_TITLE, title.c_str());
  }
  FontExtents selectFont(const std::string& family, bool italic, bool bold) override {
    cairo_select_font_face(cr_, family.c_str(), italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    // At size 1 the returned measures are fractions of the font size. An advance of 0.6 and a cell
    // 6 wide call for a width scale of 10.
    cairo_set_font_size(cr_, 1);
    return fontExtents();
  }
  void setFontScale(double width, double height) override {
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, width, height);
    // Replaces the size set by selectFont, so it must follow each selection. Separate factors let
    // text be narrowed without changing its height.
    cairo_set_font_matrix(cr_, &m);
  }
  FontExtents fontExtents() override {
    cairo_font_extents_t fe;
    cairo_font_extents(cr_, &fe);
    // Measured at the font scale in force: per unit after selectFont, real sizes after
    // setFontScale.
    return {fe.height, fe.ascent, fe.max_x_advance};
  }
  double showText(double x, double y, const std::string& text) override {
    cairo_move_to(cr_, x, y);
    cairo_show_text(cr_, text.c_str());
    double endX = x, endY = y;
    // Cairo leaves the current point where the next character would start, which lets the caller
    // continue the line there. In an error state there is no point and x is returned.
    if (cairo_has_current_point(cr_)) cairo_get_current_point(cr_, &endX, &endY);
    return endX;
  }
  void line(double fromX, double toX, double y, double width) override {
    cairo_set_line_width(cr_, width);
    cairo_move_to(cr_, fromX, y);
    cairo_line_to(cr_, toX, y);
    // The stroke is centred on y, so a width of 2 at y 10 covers 9 to 11. Stroking also clears the
    // path for the next call.
    cairo_stroke(cr_);
  }
  void showPage() override { cairo_show_page(cr_); }
  std::string drawImage(const std::uint32_t* pixels, int width, int height, const double (&clip)[4],
                        double left, double top, double boxWidth, double boxHeight) override {
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (const cairo_status_t s = cairo_surface_status(image); s != CAIRO_STATUS_SUCCESS) {
      // Cairo returns an object even on failure, and it is released like any other.
      cairo_surface_destroy(image);
      return cairo_status_to_string(s);
    }
    // Direct access to the pixels needs a flush before and a dirty mark after, or cairo might work
    // with outdated contents.
    cairo_surface_flush(image);
    unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    for (int y = 0; y < height; ++y) {
      // Rows are copied one by one because cairo chooses the stride, while the source rows follow
      // each other without gaps. A width of 100 copies 400 bytes a row.
      std::memcpy(data + std::size_t(y) * std::size_t(stride), pixels + std::size_t(y) * std::size_t(width),
                  std::size_t(width) * sizeof(std::uint32_t));
    }
    cairo_surface_mark_dirty(image);
    cairo_save(cr_);
    // The clip holds left, top, right and bottom in page units, so it is applied before the
    // translation and scaling that switch to image pixels.
    cairo_rectangle(cr_, clip[0], clip[1], clip[2] - clip[0], clip[3] - clip[1]);
    cairo_clip(cr_);
    cairo_translate(cr_, left, top);
    // One image pixel becomes one unit: 200 pixels in a box 50 wide give a factor of 0.25.
    cairo_scale(cr_, boxWidth / width, boxHeight / height);
    cairo_set_source_surface(cr_, image, 0, 0);
    // Each pixel a sharp block, as the system's blit stretches it: a logo is not blurred at its edges.
    cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_NEAREST);
    cairo_paint(cr_);
    // Drops the clip, the shift and the scale, which would otherwise affect later drawing on the
    // page.
    cairo_restore(cr_);
    cairo_surface_destroy(image);
    return status();
  }
  std::string finish() override {
    // The context goes first, and the null pointer keeps the destructor from destroying it again.
    if (cr_ != nullptr) cairo_destroy(cr_);
    cr_ = nullptr;
    // Sends the remaining bytes through writeChunk, so a status read before this would miss a
    // failure in the last write.
    cairo_surface_finish(surface_);
    const cairo_status_t s = cairo_surface_status(surface_);
    return s == CAIRO_STATUS_SUCCESS ? "" : cairo_status_to_string(s);
  }

 private:
  static cairo_status_t writeChunk(void* closure, const unsigned char* data, unsigned int length) {
    auto* self = static_cast<CairoCanvas*>(closure);
    // A refused write puts the surface into a lasting error state, which status and finish then
    // report.
    return self->write_(self->closure_, data, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
  }

  Write write_;
  // Passed back to write_ unchanged and not owned.
  void* closure_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
};

class Backend final : public PrintBackend {
 public:
  std::unique_ptr<PrintServer> printServer() override { return makeCupsServer(); }
  std::unique_ptr<PdfCanvas> pdfCanvas(PdfCanvas::Write write, void* closure, double widthPt,
                                       double heightPt) override {
    return std::make_unique<CairoCanvas>(write, closure, widthPt, heightPt);
  }
  std::string monospaceMatch(const std::string& wanted, const std::u32string& required) override {
    std::string family;
    FcPattern* match = bestMatch(wanted);
    if (match != nullptr) {
      FcChar8* name = nullptr;
      int spacing = 0;
      FcCharSet* chars = nullptr;
      // The family is accepted only if it has all required characters, is marked monospaced and
      // bears the wanted name, ignoring case. A font without a spacing value is refused. Each
      // pointer is used only after its own query succeeded.
      if (FcPatternGetCharSet(match, FC_CHARSET, 0, &chars) == FcResultMatch && hasAll(chars, required) &&
          FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch &&
          FcPatternGetInteger(match, FC_SPACING, 0, &spacing) == FcResultMatch && spacing == FC_MONO &&
          FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(wanted.c_str())) == 0) {
        // Copied because name points into the pattern destroyed below. The result has the font's
        // own spelling, not the caller's.
        family = reinterpret_cast<const char*>(name);
      }
      FcPatternDestroy(match);
    }
    return family;
  }
  bool fontMatches(const std::string& name) override {
    FcPattern* match = bestMatch(name);
    bool same = false;
    if (match != nullptr) {
      FcChar8* family = nullptr;
      // The whole given name is compared, so one with a style such as ":bold" added does not match
      // its family.
      same = FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
             FcStrCmpIgnoreCase(family, reinterpret_cast<const FcChar8*>(name.c_str())) == 0;
      FcPatternDestroy(match);
    }
    return same;
  }
  std::vector<std::string> monospacedFamilies(const std::u32string& required) override {
    std::vector<std::string> families;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddInteger(pattern, FC_SPACING, FC_MONO);
    // Listed fonts carry only the properties named here, so the family and character set read
    // below must be among them.
    FcObjectSet* wanted = FcObjectSetBuild(FC_FAMILY, FC_CHARSET, FC_SPACING, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, wanted);
    for (int i = 0; fonts != nullptr && i < fonts->nfont; ++i) {
      FcChar8* family = nullptr;
      FcCharSet* chars = nullptr;
      if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch ||
          FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &chars) != FcResultMatch)
        continue;
      const std::string name = reinterpret_cast<const char*>(family);
      // The same family can be listed once per style, hence the duplicate check. fontMatches drops
      // families that the configuration replaces with another.
      if (hasAll(chars, required) && fontMatches(name) &&
          std::find(families.begin(), families.end(), name) == families.end())
        families.push_back(name);
    }
    if (fonts != nullptr) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(wanted);
    FcPatternDestroy(pattern);
    return families;
  }
};

}  // namespace

}  // namespace kvor

// C linkage and default visibility keep the symbol findable under this plain name. The object is
// static and shared by all callers, who must not delete it.
extern "C" __attribute__((visibility("default"))) kvor::PrintBackend* kvor_print_backend() {
  static kvor::Backend backend;
  return &backend;
}
