// Writes the gate answer for a published root: the file a static server
// returns for the gate path "get/urls?..." whatever its query. Game-mode
// members at the top ("DlcAddr", optional "CDN" with the game map's text),
// launcher-mode members inside "Others" (a JSON document held as text).
// Single-threaded tool code.
#pragma once

#include <string>
#include <vector>

#include "tools/publish/server_layout.h"
#include "tools/publish/signing_key.h"

namespace zrn::publish {

struct GateRequest {
  std::string root;
  std::vector<std::string> bases;  // http(s) base addresses of the published root
  std::string game_version;        // current game release (required)
  std::string launcher_version;    // current launcher release (optional)
  std::string next_version;        // next game release, for pre-download (optional)
  bool include_map = false;        // put the game map into "CDN"
  int patch_option = 2;
  bool use_web_extra_param = false;
  bool pre_download_check = false;
  std::string activity_address;
  std::string force_update_launcher;
  std::string trans_to_game;       // JSON text handed to the game (optional)
  std::string output;              // default: <root>/gate/get/urls
  const SigningKey* key = nullptr; // signs the answer ("<output>.sig") when set
  std::string product = kDefaultProduct;  // named in the answer's role with the channel and releases
  bool qa = false;                 // the answer is the QA channel's
  std::string gate_key;            // the one key it answers for (empty: any)
};

class GateWriter {
 public:
  // The answer's text, or false with a reason (an unpublished version, a base
  // that is not http(s), TransToGame that is not JSON).
  [[nodiscard]] static bool Build(const GateRequest& request, std::string* answer, std::string* error);

  // Build, then write atomically to the output path, with its signature
  // when the request names a key.
  [[nodiscard]] static bool Write(const GateRequest& request, std::string* written_path, std::string* error);
};

}  // namespace zrn::publish
