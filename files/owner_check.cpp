/*
 * Decides whether a user other than the player or root could change a file or folder, and returns
 * the reason as text. ChangeableByOthers judges one stat record by its owner, the sticky bit and
 * the write bits. It consults the user and group databases only when a group may write.
 * FolderChainChangeableByOthers applies that judgement to an open folder and then to each parent
 * reached through "..". It stops at the first folder root owns or at the top folder. A lookup that
 * fails counts against the entry and yields a message, not an empty answer.
 */
#include "files/owner_check.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <vector>

#include "platform/unique_fd.h"

namespace zrn {

namespace {

using platform::UniqueFd;

// The group of a user-private-group system (umask 002): named after the
// player, the player's primary group, and nobody else is a member.
bool IsPlayersOwnGroup(gid_t group, uid_t player) {
  // The reentrant lookups get 16 KiB buffers. An entry that does not fit makes the lookup fail,
  // and the group then does not count as the player's own.
  std::vector<char> userBuffer(16384);
  std::vector<char> groupBuffer(16384);
  passwd user {};
  passwd* foundUser = nullptr;
  struct group entry {};
  struct group* foundGroup = nullptr;
  if (getpwuid_r(player, &user, userBuffer.data(), userBuffer.size(), &foundUser) != 0 || foundUser == nullptr ||
      getgrgid_r(group, &entry, groupBuffer.data(), groupBuffer.size(), &foundGroup) != 0 || foundGroup == nullptr) {
    return false;
  }
  if (user.pw_gid != group || std::string(entry.gr_name) != user.pw_name) return false;
  // Any listed member other than the player disqualifies the group; the player alone may be
  // listed.
  for (char** member = entry.gr_mem; *member != nullptr; ++member) {
    if (std::string(*member) != user.pw_name) return false;
  }
  return true;
}

// Where an open folder lies, for the message.
std::string FolderName(int folder) {
  char path[4096];
  // readlink writes no terminating NUL, so the returned length bounds the text. On failure the
  // message falls back to "a folder".
  const ssize_t length = readlink(("/proc/self/fd/" + std::to_string(folder)).c_str(), path, sizeof path);
  return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string("a folder");
}

}  // namespace

std::string ChangeableByOthers(const struct stat& info, uid_t player) {
  // An entry owned by root does not count as belonging to another user.
  if (info.st_uid != player && info.st_uid != 0) {
    return "belongs to another user (uid " + std::to_string(info.st_uid) + ")";
  }
  // A sticky folder returns before the write bits are looked at, so it passes even when everyone
  // may write it.
  if (S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX) != 0) return {};
  if ((info.st_mode & S_IWOTH) != 0) return "is writable by other users";
  if ((info.st_mode & S_IWGRP) != 0 && !IsPlayersOwnGroup(info.st_gid, player)) {
    return "is writable by the group " + std::to_string(info.st_gid);
  }
  return {};
}

std::string FolderChainChangeableByOthers(int folder, uid_t player) {
  // A duplicate lets the walk replace `current` without closing the caller's descriptor.
  UniqueFd current(fcntl(folder, F_DUPFD_CLOEXEC, 0));
  struct stat info {};
  if (!current.valid() || fstat(current.get(), &info) != 0) return FolderName(folder) + " cannot be checked";
  while (true) {
    if (const std::string why = ChangeableByOthers(info, player); !why.empty()) {
      return FolderName(current.get()) + " " + why;
    }
    // Folders above the first one root owns are not examined.
    if (info.st_uid == 0) return {};
    UniqueFd parent(openat(current.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat above {};
    if (!parent.valid() || fstat(parent.get(), &above) != 0) {
      return "the folder above " + FolderName(current.get()) + " cannot be checked";
    }
    // The top folder is its own parent.
    if (above.st_dev == info.st_dev && above.st_ino == info.st_ino) return {};
    // Moving the parent in closes the descriptor of the folder just checked.
    current = std::move(parent);
    info = above;
  }
}

}  // namespace zrn
