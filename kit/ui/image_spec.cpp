/*
 * Parses a skin image attribute: a value without '=' is the whole file name, otherwise the named
 * parts of an attribute list fill the fields.
 */
#include "kit/ui/image_spec.h"

#include "kit/ui/attribute_values.h"

namespace kit::ui {

ImageSpec ImageSpec::Parse(std::string_view value) {
  ImageSpec spec;
  // "bg.png" sets only the file, while "file='bg.png' fade='128'" sets the file and a fade of 128.
  if (value.find('=') == std::string_view::npos) {
    spec.file = std::string(value);
    return spec;
  }
  for (const auto& [name, text] : ParseAttributeList(value)) {
    // "res" is read the same as "file", unknown names are ignored, and a repeated name overwrites
    // the earlier value.
    if (name == "file" || name == "res") spec.file = text;
    else if (name == "corner") spec.corner = ParseRect(text);
    else if (name == "source") spec.source = ParseRect(text);
    else if (name == "dest") spec.dest = ParseRect(text);
    else if (name == "fade") spec.fade = std::clamp(ParseInt(text, 255), 0, 255);
  }
  return spec;
}

}  // namespace kit::ui
