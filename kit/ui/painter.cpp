/*
 * Implements Painter over cairo and pango. Each text call builds a fresh pango layout from the
 * resolved font, with antialiasing and hinting that follow the painter's setting. Images are drawn
 * by scaling a source part of the image's surface into a clipped destination, in nine parts when
 * the spec has corners. Colours are packed ARGB with alpha in the top byte. Clips and transforms
 * made inside a call are undone before it returns; Clip and PushAlpha leave theirs for the caller
 * to end with Restore and PopAlpha.
 */
#include "kit/ui/painter.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <memory>

namespace kit::ui {
namespace {

// Deleters let unique_ptr release pango and cairo objects on every return path.
struct LayoutDeleter {
  void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
struct FontDescDeleter {
  void operator()(PangoFontDescription* desc) const { pango_font_description_free(desc); }
};
struct FontOptionsDeleter {
  void operator()(cairo_font_options_t* options) const { cairo_font_options_destroy(options); }
};
using Layout = std::unique_ptr<PangoLayout, LayoutDeleter>;

Layout MakeLayout(cairo_t* cr, const std::string& text, const ResolvedFont& font, bool antiAlias) {
  Layout layout(pango_cairo_create_layout(cr));
  std::unique_ptr<cairo_font_options_t, FontOptionsDeleter> options(cairo_font_options_create());
  // Antialiased text gets grey antialiasing with slight hinting; otherwise none, with full
  // hinting.
  cairo_font_options_set_antialias(options.get(), antiAlias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
  cairo_font_options_set_hint_style(options.get(), antiAlias ? CAIRO_HINT_STYLE_SLIGHT : CAIRO_HINT_STYLE_FULL);
  pango_cairo_context_set_font_options(pango_layout_get_context(layout.get()), options.get());
  // The layout must be told its context's options changed, or it keeps using the ones it was
  // created with.
  pango_layout_context_changed(layout.get());
  std::unique_ptr<PangoFontDescription, FontDescDeleter> desc(pango_font_description_new());
  pango_font_description_set_family(desc.get(), font.family.c_str());
  // Absolute size makes font.size a pixel size rather than points; pango takes it in PANGO_SCALE
  // units.
  pango_font_description_set_absolute_size(desc.get(), font.size * PANGO_SCALE);
  pango_font_description_set_weight(desc.get(), font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(desc.get(), font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_layout_set_font_description(layout.get(), desc.get());
  if (font.underline) {
    PangoAttrList* attrs = pango_attr_list_new();
    pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    pango_layout_set_attributes(layout.get(), attrs);
    // The layout holds its own reference to the list, so this one is dropped.
    pango_attr_list_unref(attrs);
  }
  pango_layout_set_text(layout.get(), text.c_str(), static_cast<int>(text.size()));
  return layout;
}

void SetSource(cairo_t* cr, uint32_t argb) {
  // Unpacks ARGB into cairo's 0-1 channels: bits 16-23 red, 8-15 green, 0-7 blue, 24-31 alpha.
  // Example: 0x80FF0000 is full red at alpha 128/255.
  cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                        ((argb >> 24) & 0xFF) / 255.0);
}

// Draws the part `src` of the image into `dst`, scaled.
void DrawPart(cairo_t* cr, cairo_surface_t* surface, const Rect& src, const Rect& dst, double alpha) {
  // Skipping empty parts also keeps the scale below from dividing by zero.
  if (src.empty() || dst.empty()) return;
  cairo_save(cr);
  cairo_rectangle(cr, dst.left, dst.top, dst.width(), dst.height());
  cairo_clip(cr);
  cairo_translate(cr, dst.left, dst.top);
  // Translate, then scale, maps source pixels onto the destination. Example: a part 10 wide into
  // 40 wide scales x by 4; offsetting the surface by -src.left puts source column src.left at
  // dst.left.
  cairo_scale(cr, static_cast<double>(dst.width()) / src.width(), static_cast<double>(dst.height()) / src.height());
  cairo_set_source_surface(cr, surface, -src.left, -src.top);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  // PAD extends the image's edge pixels, so filtering at the image's own border does not fade into
  // transparency.
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_paint_with_alpha(cr, alpha);
  cairo_restore(cr);
}

}  // namespace

Painter::Painter(cairo_t* cr, bool antiAlias) : cr_(cr), antiAlias_(antiAlias) {
  cairo_set_antialias(cr_, antiAlias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

void Painter::SetColor(uint32_t argb) { SetSource(cr_, argb); }

void Painter::FillRect(const Rect& rect, uint32_t argb) {
  // An empty rect or a colour with alpha 0 draws nothing.
  if (rect.empty() || (argb >> 24) == 0) return;
  SetColor(argb);
  cairo_rectangle(cr_, rect.left, rect.top, rect.width(), rect.height());
  cairo_fill(cr_);
}

void Painter::StrokeRect(const Rect& rect, uint32_t argb, int width) {
  if (rect.empty() || width <= 0) return;
  SetColor(argb);
  cairo_set_line_width(cr_, width);
  // Cairo strokes centred on the path, so the path is inset by half the width to keep the line
  // inside rect. Example: width 2 on 0,0-10,10 strokes an 8x8 path at 1,1, covering 0 to 10.
  double inset = width / 2.0;
  cairo_rectangle(cr_, rect.left + inset, rect.top + inset, rect.width() - width, rect.height() - width);
  cairo_stroke(cr_);
}

void Painter::DrawImage(const Image& image, const ImageSpec& spec, const Rect& dest, int alpha) {
  // An empty source means the whole image; a spec destination is relative to dest's top-left,
  // otherwise the image fills dest.
  Rect src = spec.source.empty() ? Rect{0, 0, image.size().width, image.size().height} : spec.source;
  Rect dst = spec.dest.empty() ? dest : spec.dest.Offset(dest.left, dest.top);
  // The call's alpha and the spec's fade multiply. Example: 255 and 128 give about 0.5.
  double a = (alpha / 255.0) * (spec.fade / 255.0);
  if (a <= 0) return;
  const Rect& c = spec.corner;
  // All-zero corners draw the part in one piece.
  if (c.left == 0 && c.top == 0 && c.right == 0 && c.bottom == 0) {
    DrawPart(cr_, image.surface(), src, dst, a);
    return;
  }
  // Nine slices: corners keep their size, edges stretch one way, the middle both.
  int sx[4] = {src.left, src.left + c.left, src.right - c.right, src.right};
  int sy[4] = {src.top, src.top + c.top, src.bottom - c.bottom, src.bottom};
  int dx[4] = {dst.left, dst.left + c.left, dst.right - c.right, dst.right};
  int dy[4] = {dst.top, dst.top + c.top, dst.bottom - c.bottom, dst.bottom};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      // A zero corner makes an empty part, which DrawPart skips.
      DrawPart(cr_, image.surface(), {sx[col], sy[row], sx[col + 1], sy[row + 1]},
               {dx[col], dy[row], dx[col + 1], dy[row + 1]}, a);
    }
  }
}

void Painter::DrawText(const std::string& text, const Rect& rect, const ResolvedFont& font, uint32_t argb,
                       const TextStyle& style) {
  if (text.empty() || rect.empty()) return;
  Layout layout = MakeLayout(cr_, text, font, antiAlias_);
  // The width bounds wrapping and ellipsizing; single-line text without an ellipsis drops it again
  // so it is never wrapped.
  pango_layout_set_width(layout.get(), rect.width() * PANGO_SCALE);
  if (style.singleLine) {
    pango_layout_set_single_paragraph_mode(layout.get(), TRUE);
    pango_layout_set_ellipsize(layout.get(), style.endEllipsis ? PANGO_ELLIPSIZE_END : PANGO_ELLIPSIZE_NONE);
    if (!style.endEllipsis) pango_layout_set_width(layout.get(), -1);
  } else {
    pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    if (style.endEllipsis) {
      // The height bounds the lines, so the ellipsis falls on the last line that fits.
      pango_layout_set_height(layout.get(), rect.height() * PANGO_SCALE);
      pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
    }
  }
  PangoRectangle ink, logical;
  pango_layout_get_pixel_extents(layout.get(), &ink, &logical);
  double x = rect.left;
  // Unbounded single-line text is only as wide as itself, so it is aligned by moving its start;
  // text wider than rect starts outside it and is clipped below.
  if (style.halign == TextStyle::kCenter) x = rect.left + (rect.width() - logical.width) / 2.0;
  if (style.halign == TextStyle::kRight) x = rect.right - logical.width;
  if (!style.singleLine || style.endEllipsis) {
    // The layout already has the rect's width: align within it.
    pango_layout_set_alignment(layout.get(), style.halign == TextStyle::kCenter  ? PANGO_ALIGN_CENTER
                                             : style.halign == TextStyle::kRight ? PANGO_ALIGN_RIGHT
                                                                                 : PANGO_ALIGN_LEFT);
    // Pango aligns within the set width, so x only cancels the logical offset.
    x = rect.left - logical.x;
  }
  double y = rect.top;
  // Vertical placement uses the logical height for every layout case.
  if (style.valign == TextStyle::kVCenter) y = rect.top + (rect.height() - logical.height) / 2.0;
  if (style.valign == TextStyle::kBottom) y = rect.bottom - logical.height;

  cairo_save(cr_);
  cairo_rectangle(cr_, rect.left, rect.top, rect.width(), rect.height());
  // Clipping to rect keeps overflow, the outline and the gradient inside it.
  cairo_clip(cr_);
  cairo_move_to(cr_, x, y);
  if (style.outline) {
    pango_cairo_layout_path(cr_, layout.get());
    SetColor(*style.outline);
    // The stroke is centred on the glyph outline, so doubling the width leaves outlineWidth
    // outside the glyphs; the fill drawn afterwards covers the inner half.
    cairo_set_line_width(cr_, style.outlineWidth * 2.0);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr_);
    // cairo_stroke clears the path and the current point, so the start is set again for the fill.
    cairo_move_to(cr_, x, y);
  }
  if (style.gradientTo) {
    // A vertical gradient across the text's logical height, argb at the top and gradientTo at the
    // bottom.
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, y, 0, y + logical.height);
    auto stop = [gradient](double at, uint32_t c) {
      cairo_pattern_add_color_stop_rgba(gradient, at, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                                        (c & 0xFF) / 255.0, ((c >> 24) & 0xFF) / 255.0);
    };
    stop(0, argb);
    stop(1, *style.gradientTo);
    pango_cairo_layout_path(cr_, layout.get());
    cairo_set_source(cr_, gradient);
    cairo_fill(cr_);
    // cairo_set_source holds its own reference, so the pattern can be released here.
    cairo_pattern_destroy(gradient);
  } else {
    SetColor(argb);
    pango_cairo_show_layout(cr_, layout.get());
  }
  cairo_restore(cr_);
}

Size Painter::MeasureText(const std::string& text, const ResolvedFont& font, int maxWidth, bool singleLine) const {
  if (text.empty()) return {};
  Layout layout = MakeLayout(cr_, text, font, antiAlias_);
  // Only multi-line text with a positive maxWidth wraps; otherwise the natural size is returned.
  if (!singleLine && maxWidth > 0) {
    pango_layout_set_width(layout.get(), maxWidth * PANGO_SCALE);
    pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
  }
  if (singleLine) pango_layout_set_single_paragraph_mode(layout.get(), TRUE);
  PangoRectangle logical;
  pango_layout_get_pixel_extents(layout.get(), nullptr, &logical);
  return {logical.width, logical.height};
}

void Painter::Save() { cairo_save(cr_); }
void Painter::Restore() { cairo_restore(cr_); }

void Painter::Clip(const Rect& rect) {
  cairo_rectangle(cr_, rect.left, rect.top, rect.width(), rect.height());
  cairo_clip(cr_);
}

void Painter::PushAlpha() { cairo_push_group(cr_); }

// Everything drawn since PushAlpha becomes one source and is painted at alpha/255, so overlaps
// inside it fade as a whole.
void Painter::PopAlpha(int alpha) {
  cairo_pop_group_to_source(cr_);
  cairo_paint_with_alpha(cr_, alpha / 255.0);
}

}  // namespace kit::ui
