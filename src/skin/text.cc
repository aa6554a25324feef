/*
 * Lays out and draws the skin's text with Pango on cairo. MakeLayout turns a TextFormat into a
 * layout: the family resolved against the installed families, an absolute pixel size, weight,
 * style, alignment, and a choice of wrapping and ellipsizing; for single-line word trimming it
 * shortens the text itself through CutAtWord. DrawSkinText clips to the rectangle and shows that
 * layout in the format's colour, and MeasureSkinText builds the same layout on a context of the
 * default font map to count its lines and tell whether it was cut.
 */
#include "skin/text.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <set>
#include <vector>

#include "platform/gobject_ptr.h"

namespace qiv {
namespace {

// Lowers ASCII letters only; the unsigned char keeps tolower away from negative values of UTF-8
// bytes.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

const std::set<std::string>& InstalledFamilies() {
  // Filled once, on the first call, and never deleted; families installed afterwards are not seen.
  static const auto* families = [] {
    auto* names = new std::set<std::string>;
    // Frees only the array; the families themselves belong to the font map.
    g_autofree PangoFontFamily** list = nullptr;
    int count = 0;
    pango_font_map_list_families(pango_cairo_font_map_get_default(), &list, &count);
    for (int i = 0; i < count; ++i) names->insert(Lower(pango_font_family_get_name(list[i])));
    return names;
  }();
  return *families;
}

PangoAlignment Alignment(const TextFormat& format) {
  if (format.align == TextAlign::kCenter) return PANGO_ALIGN_CENTER;
  return format.align == TextAlign::kFar ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT;
}

// Leaves text as the layout's text, so callers set the text they want afterwards; the width is in
// Pango units, PANGO_SCALE per pixel.
int LineWidth(PangoLayout* layout, const std::string& text) {
  pango_layout_set_text(layout, text.c_str(), -1);
  int width = 0;
  pango_layout_get_size(layout, &width, nullptr);
  return width;
}

// One line cut at the last word boundary that leaves room for "…"; the text
// itself when it fits, and "" when not even the first word fits.
std::string CutAtWord(PangoLayout* layout, const std::string& text, double width) {
  const int room = static_cast<int>(width * PANGO_SCALE);
  // Unlimited width, so the full text is measured on one line.
  pango_layout_set_width(layout, -1);
  if (LineWidth(layout, text) <= room) return text;
  int count = 0;
  // The attributes belong to the full text that LineWidth has just set, one per character plus one
  // for the end.
  const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(layout, &count);
  std::vector<std::size_t> cuts;  // byte offsets where a line may break
  const char* start = text.c_str();
  const char* at = start;
  // Walks characters in step with the attributes to turn each index into a byte offset; skipping
  // index 0 keeps an empty head out of the list.
  for (int i = 0; i < count && *at; ++i, at = g_utf8_next_char(at)) {
    if (i > 0 && attrs[i].is_line_break) cuts.push_back(static_cast<std::size_t>(at - start));
  }
  // Tries the longest head first, so the first that fits keeps the most words.
  for (auto it = cuts.rbegin(); it != cuts.rend(); ++it) {
    std::string head = text.substr(0, *it);
    while (!head.empty() && (head.back() == ' ' || head.back() == '\t')) head.pop_back();
    // A break after only blanks yields no word to keep.
    if (head.empty()) continue;
    head += "\u2026";
    if (LineWidth(layout, head) <= room) return head;
  }
  return "";
}

// cut_at_word tells whether the text was shortened at a word boundary.
GObjectPtr<PangoLayout> MakeLayout(PangoContext* context, const std::string& text, const TextFormat& format,
                                   double width, double height, bool* cut_at_word = nullptr) {
  // AdoptRef takes over the reference that pango_layout_new returns.
  GObjectPtr<PangoLayout> owned = AdoptRef(pango_layout_new(context));
  PangoLayout* layout = owned.get();
  g_autoptr(PangoFontDescription) font = pango_font_description_new();
  pango_font_description_set_family(font, ResolveFontFamily(format.family).c_str());
  // Absolute size makes pixel_size pixels rather than points.
  pango_font_description_set_absolute_size(font, format.pixel_size * PANGO_SCALE);
  const bool bold = format.style == FontStyle::kBold || format.style == FontStyle::kBoldItalic;
  const bool italic = format.style == FontStyle::kItalic || format.style == FontStyle::kBoldItalic;
  pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(font, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_layout_set_font_description(layout, font);
  pango_layout_set_text(layout, text.c_str(), -1);
  const bool single_line_words = format.trimming == TextTrimming::kEllipsisWord && !format.wrap;
  if (single_line_words) {
    // Pango cuts a single line between any two characters; this cuts it
    // between words, and falls back to Pango when no word fits.
    const std::string cut = CutAtWord(layout, text, width);
    // When no word fits, the full text goes to Pango's own ellipsizing below.
    pango_layout_set_text(layout, cut.empty() ? text.c_str() : cut.c_str(), -1);
    // Returns with no wrap or ellipsizing set: the width only serves the alignment, and
    // pango_layout_is_ellipsized would not report this cut, so cut_at_word does.
    if (cut != text && !cut.empty()) {
      pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
      pango_layout_set_alignment(layout, Alignment(format));
      if (cut_at_word) *cut_at_word = true;
      return owned;
    }
  }
  pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
  pango_layout_set_alignment(layout, Alignment(format));
  // With character trimming, a word longer than the width may break inside itself.
  pango_layout_set_wrap(layout,
                        format.trimming == TextTrimming::kEllipsisWord ? PANGO_WRAP_WORD : PANGO_WRAP_WORD_CHAR);
  if (format.trimming != TextTrimming::kNone) {
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    // With wrapping, as many whole lines as fit the height; without, one line.
    pango_layout_set_height(layout, format.wrap ? static_cast<int>(height * PANGO_SCALE) : -1);
  } else if (!format.wrap) {
    // Neither trimming nor wrapping: one unbounded line, cut only by the clip in DrawSkinText.
    pango_layout_set_width(layout, -1);
  }
  return owned;
}

}  // namespace

std::string ResolveFontFamily(const std::string& family) {
  // An empty family skips the lookup; the match ignores case but returns the family as given.
  if (!family.empty() && InstalledFamilies().count(Lower(family))) return family;
  return "sans-serif";
}

void DrawSkinText(const Cairo::RefPtr<Cairo::Context>& cr, const std::string& text, const TextFormat& format,
                  double left, double top, double width, double height) {
  // Nothing to draw, and an empty rectangle would clip everything away.
  if (text.empty() || width <= 0 || height <= 0) return;
  cairo_t* c = cr->cobj();
  // The save and restore keep the caller's clip and source as they were.
  cairo_save(c);
  cairo_rectangle(c, left, top, width, height);
  cairo_clip(c);
  const GObjectPtr<PangoContext> context = AdoptRef(pango_cairo_create_context(c));
  // The context keeps a copy of the options.
  const std::unique_ptr<cairo_font_options_t, decltype(&cairo_font_options_destroy)> options(
      cairo_font_options_create(), cairo_font_options_destroy);
  cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_SLIGHT);
  pango_cairo_context_set_font_options(context.get(), options.get());
  const GObjectPtr<PangoLayout> layout = MakeLayout(context.get(), text, format, width, height);
  // Example: the default 0xFF000000 gives opaque black.
  cairo_set_source_rgba(c, ((format.argb >> 16) & 0xFF) / 255.0, ((format.argb >> 8) & 0xFF) / 255.0,
                        (format.argb & 0xFF) / 255.0, (format.argb >> 24) / 255.0);
  // The layout's top-left goes to the rectangle's top-left, which makes the text top-aligned.
  cairo_move_to(c, left, top);
  pango_cairo_show_layout(c, layout.get());
  cairo_restore(c);
}

TextFit MeasureSkinText(const std::string& text, const TextFormat& format, double width, double height) {
  const GObjectPtr<PangoContext> context = AdoptRef(pango_font_map_create_context(pango_cairo_font_map_get_default()));
  bool cut_at_word = false;
  const GObjectPtr<PangoLayout> layout = MakeLayout(context.get(), text, format, width, height, &cut_at_word);
  // Cut when CutAtWord shortened the text or Pango ellipsized it.
  return {pango_layout_get_line_count(layout.get()), cut_at_word || pango_layout_is_ellipsized(layout.get()) != 0};
}

}  // namespace qiv
