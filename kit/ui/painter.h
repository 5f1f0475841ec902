// Drawing primitives over one cairo context: colours, images with nine-slice
// corners, text with pango in the skin's fonts, alpha groups for fades and
// clipping. Made for one paint pass; UI thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "kit/ui/font_table.h"
#include "kit/ui/geometry.h"
#include "kit/ui/image.h"
#include "kit/ui/image_spec.h"

typedef struct _cairo cairo_t;

namespace kit::ui {

// Text alignment and shaping flags.
struct TextStyle {
  enum HAlign { kLeft, kCenter, kRight };
  enum VAlign { kTop, kVCenter, kBottom };
  HAlign halign = kLeft;
  VAlign valign = kVCenter;
  bool singleLine = true;
  bool endEllipsis = false;
  std::optional<uint32_t> gradientTo;  // colour at the bottom of the text
  std::optional<uint32_t> outline;     // outline colour
  int outlineWidth = 1;
};

class Painter {
 public:
  Painter(cairo_t* cr, bool antiAlias);
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  cairo_t* context() const { return cr_; }

  void FillRect(const Rect& rect, uint32_t argb);
  void StrokeRect(const Rect& rect, uint32_t argb, int width);
  // Draws `image` into `dest` as `spec` says (source part, nine-slice
  // corners, fade) at the further `alpha` (0-255).
  void DrawImage(const Image& image, const ImageSpec& spec, const Rect& dest, int alpha);
  void DrawText(const std::string& text, const Rect& rect, const ResolvedFont& font, uint32_t argb,
                const TextStyle& style);
  // Size of `text` laid out in `font`; `maxWidth` > 0 wraps multi-line text.
  [[nodiscard]] Size MeasureText(const std::string& text, const ResolvedFont& font, int maxWidth,
                                 bool singleLine) const;

  void Save();
  void Restore();
  void Clip(const Rect& rect);
  // Paints everything drawn until PopAlpha at `alpha` (0-255).
  void PushAlpha();
  void PopAlpha(int alpha);

 private:
  void SetColor(uint32_t argb);
  cairo_t* cr_;
  bool antiAlias_;
};

}  // namespace kit::ui
