// The keys, folders and map files a chain works with, by its mode: the
// launcher's own folder and maps, or the game folder and its maps.
#pragma once

#include <cstdint>
#include <string>

#include "states/state_data.h"

namespace zrn::states {

struct ModeFiles {
  const char* localKey;
  const char* remoteKey;
  const char* updateKey;
  const char* patchKey;
  std::string root;        // folder the map describes
  std::string mapPath;     // the installed map
  std::string tmpMapPath;  // the server's map during an update
  const char* remoteMapName;  // map name on the content servers

  [[nodiscard]] static ModeFiles For(int32_t mode, const StateData& data);
};

}  // namespace zrn::states
