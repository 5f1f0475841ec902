// Whether someone other than the player could change a file or folder: the
// launcher starts the game only from files that nobody else can swap or
// rewrite, below folders nobody else can rename or fill. Stateless; any thread.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace zrn {

// Why the entry that `info` describes could be changed by a user other than
// `player` or root: it belongs to another user, others may write it, or a
// group may write it that is not the player's own (the group named after the
// player, with no other member). A folder with the sticky bit lets each user
// change only their own names, so it may be writable by all. Empty when
// nobody else can change it.
[[nodiscard]] std::string ChangeableByOthers(const struct stat& info, uid_t player);

// The same for the open folder `folder` and for each folder above it, up to
// and including the first one root owns; the answer names the folder at
// fault. A folder above that cannot be looked at counts as changeable.
[[nodiscard]] std::string FolderChainChangeableByOthers(int folder, uid_t player);

}  // namespace zrn
