// The steps that finish a launcher update once the launcher has exited:
// browser-runtime files move from the update folder into the launcher
// folder, fonts into the user's font folder. Their lists are JSON arrays of
// paths relative to the update folder. Run by the replace run and at start.
#pragma once

#include <string>

namespace zrn {

inline constexpr char kCefUpdateList[] = "cef_update.txt";
inline constexpr char kFontUpdateList[] = "font_update.txt";

// Folders the steps work in; the defaults are the launcher's own.
struct PostUpdateFolders {
  std::string launcher = ".";
  std::string update = "update";
  std::string fonts;  // the user's font folder; empty: ask the platform
};

// Moves each listed "cef..." file from the update folder to the same path
// under the launcher folder (creating folders), then deletes the list.
// Entries that would leave either folder are skipped. Returns the number of
// files moved.
int ApplyCefUpdate(const PostUpdateFolders& folders = {});

// Copies each listed ".ttf" file into the font folder and the launcher
// folder and deletes the source. The list is deleted only when every copy
// into the font folder succeeded, so a failure is retried next time.
// Returns the number of fonts installed.
int ApplyFontUpdate(const PostUpdateFolders& folders = {});

}  // namespace zrn
