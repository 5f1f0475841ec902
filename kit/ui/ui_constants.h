// Names the UI kit shares with the skin and with the launcher's windows.
#pragma once

#include <cstdint>

#include "platform/window_messages.h"

namespace kit::ui {

inline constexpr const char kSkinArchiveName[] = "resources.zip";
inline constexpr const char kGlobalFileName[] = "global.xml";
inline constexpr const char kLanguageFolder[] = "lang/";
inline constexpr const char kLanguageFileSuffix[] = ".ini";

// System commands delivered through Window::OnSysCommand.
inline constexpr int kSysCommandClose = 0xF060;     // SC_CLOSE
inline constexpr int kSysCommandMinimize = 0xF020;  // SC_MINIMIZE
inline constexpr int kSysCommandRestore = 0xF120;   // SC_RESTORE

// Font roles of global.xml and the family used when a role's family is unusable.
inline constexpr const char kFontRoleSystem[] = "system";
inline constexpr const char kFontRoleButton[] = "button";
inline constexpr const char kFallbackFontFamily[] = "Sans";

// Animation pacing on the UI loop.
inline constexpr int64_t kAnimationFrameMicros = 16'000;
inline constexpr int kFadeStepAlpha = 32;
inline constexpr int kScrollAnimationFrames = 12;

}  // namespace kit::ui
