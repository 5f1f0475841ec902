/*
 * Picks a window's title text: the first non-empty caption label, trying the window caption and
 * then the message box caption, or else the product name.
 */
#include "ui/window_title.h"

#include "kit/ui/global_manager.h"
#include "kit/ui/label.h"
#include "kit/ui/window.h"
#include "ui/ui_names.h"

namespace zrn::ui {

std::string ProductTitle(const kit::ui::Window& window) { return window.global().GetText(kTextProductName); }

std::string CaptionTitle(const kit::ui::Window& window) {
  for (const char* name : {kCtlWindowCaption, kCtlMessageCaption}) {
    const auto* caption = dynamic_cast<const kit::ui::Label*>(window.FindControl(name));
    if (caption == nullptr) continue;
    std::string text = caption->DisplayText();
    if (!text.empty()) return text;
  }
  return ProductTitle(window);
}

}  // namespace zrn::ui
