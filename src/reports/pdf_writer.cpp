// Writing the pages of a job as a PDF document, with cairo: its PDF surface
// writes the file and embeds the subset of the font that the pages use.
#include <cerrno>
#include <string>
#include <vector>

#include "reports/pdf_printer.h"

#ifdef HOLLOW_HAVE_CAIRO

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

#include "screen/cp437.h"

namespace reports {

namespace {

constexpr double kPointsPerInch = 72.0;
constexpr double kMargin = kPointsPerInch / 2;

struct PaperSize {
  double width;
  double height;
};

PaperSize paper_size(Paper paper) {
  if (paper == Paper::kA4) return {210.0 / 25.4 * kPointsPerInch, 297.0 / 25.4 * kPointsPerInch};
  return {8.5 * kPointsPerInch, 11.0 * kPointsPerInch};
}

// The characters the pages can hold: code page 437 from the blank up,
// without the control code 0x7F.
FcCharSet* page_characters() {
  FcCharSet* set = FcCharSetCreate();
  std::string bytes;
  for (int b = 0x20; b <= 0xFF; ++b)
    if (b != 0x7F) bytes += static_cast<char>(b);
  const std::string utf8 = screen::cp437_to_utf8(bytes);
  const auto* p = reinterpret_cast<const FcChar8*>(utf8.data());
  int left = static_cast<int>(utf8.size());
  while (left > 0) {
    FcChar32 c = 0;
    const int n = FcUtf8ToUcs4(p, &c, left);
    if (n <= 0) break;
    FcCharSetAddChar(set, c);
    p += n;
    left -= n;
  }
  return set;
}

// How well a font suits the page: lower is better. DejaVu Sans Mono comes
// first, then upright fonts of regular weight.
int unsuitability(FcPattern* font) {
  int score = 0;
  FcChar8* family = nullptr;
  if (FcPatternGetString(font, FC_FAMILY, 0, &family) != FcResultMatch ||
      std::string(reinterpret_cast<const char*>(family)) != "DejaVu Sans Mono")
    score += 1000;
  int weight = FC_WEIGHT_REGULAR;
  FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
  score += std::abs(weight - FC_WEIGHT_REGULAR);
  int slant = FC_SLANT_ROMAN;
  FcPatternGetInteger(font, FC_SLANT, 0, &slant);
  if (slant != FC_SLANT_ROMAN) score += 500;
  return score;
}

// The monospaced, scalable font that holds every character a page can
// hold; null when the machine has none.
cairo_font_face_t* find_page_font() {
  if (!FcInit()) return nullptr;
  // Fonts installed since the last look are seen too.
  FcInitBringUptoDate();
  FcPattern* wanted = FcPatternCreate();
  FcPatternAddInteger(wanted, FC_SPACING, FC_MONO);
  FcPatternAddBool(wanted, FC_SCALABLE, FcTrue);
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, FC_WEIGHT, FC_SLANT,
                                          FC_CHARSET, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, wanted, objects);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(wanted);
  FcCharSet* needed = page_characters();
  FcPattern* best = nullptr;
  int best_score = 0;
  std::string best_file;
  for (int i = 0; fonts != nullptr && i < fonts->nfont; ++i) {
    FcPattern* font = fonts->fonts[i];
    FcCharSet* has = nullptr;
    FcChar8* file = nullptr;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &has) != FcResultMatch ||
        !FcCharSetIsSubset(needed, has) ||
        FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch)
      continue;
    const int score = unsuitability(font);
    const std::string name(reinterpret_cast<const char*>(file));
    if (best == nullptr || score < best_score || (score == best_score && name < best_file)) {
      best = font;
      best_score = score;
      best_file = name;
    }
  }
  FcCharSetDestroy(needed);
  cairo_font_face_t* made = nullptr;
  if (best != nullptr) {
    FcPattern* load = FcPatternCreate();
    FcPatternAddString(load, FC_FILE, reinterpret_cast<const FcChar8*>(best_file.c_str()));
    int index = 0;
    FcPatternGetInteger(best, FC_INDEX, 0, &index);
    FcPatternAddInteger(load, FC_INDEX, index);
    made = cairo_ft_font_face_create_for_pattern(load);
    FcPatternDestroy(load);
    if (cairo_font_face_status(made) != CAIRO_STATUS_SUCCESS) {
      cairo_font_face_destroy(made);
      made = nullptr;
    }
  }
  if (fonts != nullptr) FcFontSetDestroy(fonts);
  return made;
}

// The page font, looked for until it is found (a Retry at the fault box
// finds a font installed meanwhile), then kept.
cairo_font_face_t* page_font() {
  static cairo_font_face_t* face = nullptr;
  if (face == nullptr) face = find_page_font();
  return face;
}

struct Sink {
  int fd;
  int error = 0;
};

cairo_status_t write_to_sink(void* closure, const unsigned char* data, unsigned int length) {
  auto* sink = static_cast<Sink*>(closure);
  while (length > 0) {
    const ssize_t n = ::write(sink->fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      sink->error = n < 0 ? errno : EIO;
      return CAIRO_STATUS_WRITE_ERROR;
    }
    data += n;
    length -= static_cast<unsigned int>(n);
  }
  return CAIRO_STATUS_SUCCESS;
}

// "2026-06-15T09:30:12+02:00", the form the document's date is given in.
std::string iso_time(std::time_t t) {
  std::tm local{};
  ::localtime_r(&t, &local);
  char when[32];
  char zone[8];
  std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%S", &local);
  std::strftime(zone, sizeof zone, "%z", &local);
  const std::string z(zone);
  // +hhmm as +hh:mm
  return std::string(when) + (z.size() == 5 ? z.substr(0, 3) + ":" + z.substr(3) : z);
}

// Prints one line at its baseline, every character in its own column.
// Blanks are sent as glyphs too, so that a reader gets the line's text back
// with its blanks in place.
void show_line(cairo_t* cr, cairo_scaled_font_t* font, const std::string& line, double left,
               double pitch, double baseline) {
  const std::string utf8 = screen::cp437_to_utf8(line);
  cairo_glyph_t* glyphs = nullptr;
  int glyph_count = 0;
  cairo_text_cluster_t* clusters = nullptr;
  int cluster_count = 0;
  cairo_text_cluster_flags_t flags{};
  if (cairo_scaled_font_text_to_glyphs(font, left, baseline, utf8.data(),
                                       static_cast<int>(utf8.size()), &glyphs, &glyph_count,
                                       &clusters, &cluster_count, &flags) != CAIRO_STATUS_SUCCESS)
    return;
  for (int i = 0; i < glyph_count; ++i) {
    glyphs[i].x = left + pitch * i;
    glyphs[i].y = baseline;
  }
  cairo_show_text_glyphs(cr, utf8.data(), static_cast<int>(utf8.size()), glyphs, glyph_count,
                         clusters, cluster_count, flags);
  cairo_glyph_free(glyphs);
  cairo_text_cluster_free(clusters);
}

}  // namespace

bool pdf_supported() { return true; }

}  // namespace reports

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig keeps a few blocks of its configuration, read once when it is
// first used, where the leak checker cannot follow them: they are not the
// program's leaks. The terminal's output holds the program's own list (with
// fontconfig on it), which takes the place of this one where it is linked.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
extern "C" __attribute__((weak)) const char* __lsan_default_options() {
  return "print_suppressions=0";
}
#endif

namespace reports {

int write_pdf(const std::vector<Page>& pages, Paper paper, const PdfInfo& info, int fd) {
  cairo_font_face_t* face = page_font();
  if (face == nullptr) return ENOENT;
  const PaperSize size = paper_size(paper);
  const double pitch = (size.width - 2 * kMargin) / kPageColumns;
  const double line_height = (size.height - 2 * kMargin) / kPageLines;

  Sink sink{fd};
  cairo_surface_t* surface =
      cairo_pdf_surface_create_for_stream(write_to_sink, &sink, size.width, size.height);
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, info.title.c_str());
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, info.creator.c_str());
  const std::string created = iso_time(info.created);
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, created.c_str());

  cairo_t* cr = cairo_create(surface);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
  cairo_set_font_face(cr, face);
  // The size at which the font's advance is the pitch.
  cairo_set_font_size(cr, 1.0);
  cairo_text_extents_t one{};
  cairo_text_extents(cr, "M", &one);
  cairo_set_font_size(cr, one.x_advance > 0 ? pitch / one.x_advance : pitch);
  cairo_font_extents_t font{};
  cairo_font_extents(cr, &font);
  // The glyphs stand in the middle of their line.
  const double drop = (line_height - (font.ascent + font.descent)) / 2 + font.ascent;
  cairo_scaled_font_t* scaled = cairo_get_scaled_font(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);

  for (const Page& page : pages) {
    for (std::size_t n = 0; n < page.size(); ++n) {
      if (page[n].empty()) continue;
      show_line(cr, scaled, page[n], kMargin, pitch,
                kMargin + line_height * static_cast<double>(n) + drop);
    }
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (sink.error != 0) return sink.error;
  return status == CAIRO_STATUS_SUCCESS ? 0 : EIO;
}

}  // namespace reports

#else  // built without cairo

namespace reports {

bool pdf_supported() { return false; }

int write_pdf(const std::vector<Page>&, Paper, const PdfInfo&, int) { return ENOTSUP; }

}  // namespace reports

#endif
