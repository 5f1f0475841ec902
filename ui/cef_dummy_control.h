// Stands in for the embedded browser when the browser engine was not started
// this run: a plain control that shows nothing and loads nothing. UI thread.
#pragma once

#include "kit/ui/control.h"

namespace zrn::ui::MainComponents {

class CefDummyControl : public kit::ui::Control {
 public:
  std::string kind() const override { return "CefDummyControl"; }
};

}  // namespace zrn::ui::MainComponents
