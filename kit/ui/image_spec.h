// One image attribute of the skin: a file name, or the long form
// file='a.png' corner='l,t,r,b' source='l,t,r,b' dest='l,t,r,b' fade='255'.
#pragma once

#include <string>
#include <string_view>

#include "kit/ui/geometry.h"

namespace kit::ui {

struct ImageSpec {
  std::string file;
  Rect corner;                // nine-slice borders of the source that are not stretched
  Rect source;                // part of the image; empty = all
  Rect dest;                  // place within the control; empty = all
  int fade = 255;             // constant alpha
  bool adaptLanguage = false; // try "name_<language>.ext" first

  bool empty() const { return file.empty(); }
  [[nodiscard]] static ImageSpec Parse(std::string_view value);
};

}  // namespace kit::ui
