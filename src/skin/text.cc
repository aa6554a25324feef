#include "skin/text.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cctype>
#include <set>

namespace qiv {
namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

const std::set<std::string>& InstalledFamilies() {
  static const auto* families = [] {
    auto* names = new std::set<std::string>;
    PangoFontFamily** list = nullptr;
    int count = 0;
    pango_font_map_list_families(pango_cairo_font_map_get_default(), &list, &count);
    for (int i = 0; i < count; ++i) names->insert(Lower(pango_font_family_get_name(list[i])));
    g_free(list);
    return names;
  }();
  return *families;
}

PangoLayout* MakeLayout(PangoContext* context, const std::string& text, const TextFormat& format, double width,
                        double height) {
  PangoLayout* layout = pango_layout_new(context);
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, ResolveFontFamily(format.family).c_str());
  pango_font_description_set_absolute_size(font, format.pixel_size * PANGO_SCALE);
  const bool bold = format.style == FontStyle::kBold || format.style == FontStyle::kBoldItalic;
  const bool italic = format.style == FontStyle::kItalic || format.style == FontStyle::kBoldItalic;
  pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(font, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  pango_layout_set_text(layout, text.c_str(), -1);
  pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
  pango_layout_set_alignment(layout, format.align == TextAlign::kCenter ? PANGO_ALIGN_CENTER
                                     : format.align == TextAlign::kFar  ? PANGO_ALIGN_RIGHT
                                                                        : PANGO_ALIGN_LEFT);
  pango_layout_set_wrap(layout, format.trimming == TextTrimming::kEllipsisWord ? PANGO_WRAP_WORD : PANGO_WRAP_WORD_CHAR);
  if (format.trimming != TextTrimming::kNone) {
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    // With wrapping, as many whole lines as fit the height; without, one line.
    pango_layout_set_height(layout, format.wrap ? static_cast<int>(height * PANGO_SCALE) : -1);
  } else if (!format.wrap) {
    pango_layout_set_width(layout, -1);
  }
  return layout;
}

}  // namespace

std::string ResolveFontFamily(const std::string& family) {
  if (!family.empty() && InstalledFamilies().count(Lower(family))) return family;
  return "sans-serif";
}

void DrawSkinText(const Cairo::RefPtr<Cairo::Context>& cr, const std::string& text, const TextFormat& format,
                  double left, double top, double width, double height) {
  if (text.empty() || width <= 0 || height <= 0) return;
  cairo_t* c = cr->cobj();
  cairo_save(c);
  cairo_rectangle(c, left, top, width, height);
  cairo_clip(c);
  PangoContext* context = pango_cairo_create_context(c);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
  PangoLayout* layout = MakeLayout(context, text, format, width, height);
  cairo_set_source_rgba(c, ((format.argb >> 16) & 0xFF) / 255.0, ((format.argb >> 8) & 0xFF) / 255.0,
                        (format.argb & 0xFF) / 255.0, (format.argb >> 24) / 255.0);
  cairo_move_to(c, left, top);
  pango_cairo_show_layout(c, layout);
  g_object_unref(layout);
  g_object_unref(context);
  cairo_restore(c);
}

TextFit MeasureSkinText(const std::string& text, const TextFormat& format, double width, double height) {
  PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
  PangoLayout* layout = MakeLayout(context, text, format, width, height);
  TextFit fit{pango_layout_get_line_count(layout), pango_layout_is_ellipsized(layout) != 0};
  g_object_unref(layout);
  g_object_unref(context);
  return fit;
}

}  // namespace qiv
