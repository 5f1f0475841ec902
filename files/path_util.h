// Path and text helpers shared by every subsystem. Paths are UTF-8 with "/"
// separators; a "\" coming from outside (a server, an old settings file) is
// turned into "/" by NormalizePath and SplitPath. Stateless; any thread.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zrn {

// Copy with every "\" turned into "/". With `trailing`, a "/" is appended
// unless the text already ends with one; without it, all trailing "/" go.
[[nodiscard]] std::string NormalizePath(const std::string& path, bool trailing);

// folder + "/" + name (no separator doubled, "\\" turned into "/"); just
// `name` when `folder` is empty.
[[nodiscard]] std::string JoinPath(const std::string& folder, const std::string& name);

// Splits at the last separator (either kind). False when there is none after
// the first character ("name.txt", "/name.txt").
[[nodiscard]] bool SplitPath(const std::string& path, std::string* folder, std::string* name);

// Whether `path` (relative to the current directory, or absolute) is a directory.
[[nodiscard]] bool IsDirectory(const std::string& path);

// Creates the folder and every missing parent; existing folders and failures
// are ignored (a caller learns of them when it opens a file). True for a
// non-empty path.
bool CreateFolders(const std::string& path);

// Deletes everything below `folder`, then the folder itself. Symbolic links
// are removed, never followed. True when the folder is gone.
bool DeleteFolderTree(const std::string& folder);

// Every regular file below `folder` as folder + "/" + relative name,
// depth-first in name order; sub-folders named in `excluded` are skipped at
// every depth. Returns the count, or -1 when `folder` cannot be listed.
int ListFilesRecursive(const std::string& folder, const std::vector<std::string>& excluded,
                       std::vector<std::string>* files);

// Names of the direct sub-folders of `folder`, in name order; count or -1.
int ListSubfolders(const std::string& folder, std::vector<std::string>* names);

// The longest file name component and path the file system takes (bytes).
inline constexpr size_t kMaxNameBytes = 255;
inline constexpr size_t kMaxPathBytes = 4095;

// Whether `relative` (after NormalizePath) is a name that stays inside any
// folder it is joined to and can be a file name here: not empty, not
// absolute, no "." or ".." component, no empty component, no NUL or other
// control byte, no component over kMaxNameBytes, at most kMaxPathBytes.
// Names from servers and step lists pass here before they touch the disk.
[[nodiscard]] bool IsConfinedRelativePath(const std::string& relative);

// `name` as an error text may show it: control bytes and DEL become "\xNN",
// so a hostile name can neither break a log line nor hide its own content.
[[nodiscard]] std::string PrintableName(const std::string& name);

// root + "/" + relative, when `relative` is confined and no existing part of
// it below `root` (folders on the way and the file itself) is a symbolic
// link. False otherwise.
[[nodiscard]] bool ConfinedJoin(const std::string& root, const std::string& relative, std::string* full);

// Pieces between occurrences of `separator`; inner empty pieces are kept, a
// separator at the very end adds no empty piece; empty text gives none.
[[nodiscard]] std::vector<std::string> SplitText(const std::string& text, char separator);

}  // namespace zrn
