// Local overrides of the gate service and its timers, from the optional
// "setting.json" of the save folder (never written by the launcher). Filled
// once on the UI thread at start; other threads take copies.
#pragma once

#include <string>
#include <vector>

namespace zrn {

struct GateSettings {
  std::string GateKey;                // empty: the built-in key form of the gate request
  std::vector<std::string> GateURLs;  // non-empty: replaces the built-in gate addresses
  bool QaGate = false;                // the gate request carries "&is_qa=true"
  std::string ActivityURL;            // non-empty: the main window's page
  int RefreshInterval = 0;            // minutes; 1-99 used, else the built-in period
  int UpdateInterval = 0;             // minutes; 1-99 used, else the built-in periods
  std::string TrackURL;               // non-empty: replaces the built-in tracking address
  std::string CaFile;                 // extra certificate authority file trusted besides the system's
  std::vector<std::string> PublisherKeys;  // Ed25519 public keys (PEM or base64) besides the built-in ones
  // Why keys that were meant could not be taken: a "PublisherKeys" member
  // (null included) or entry that is not text, or anything at the file's
  // name that cannot be read as a JSON object (a folder, a link that leads
  // nowhere, a name that cannot be looked at): it may have named keys. Each
  // keeps signatures required.
  std::vector<std::string> UnusablePublisherKeys;
  bool AllowPlainHttp = false;        // http:// addresses are used too (a test or a private network)

  // Applies the members of the settings file over the current values. False
  // when the file is missing, unreadable, not valid JSON or not an object:
  // nothing changes then but the unusable keys when anything lies at its
  // name. Null members and other members of an unusable type are ignored,
  // except "PublisherKeys".
  bool Load(const std::string& file);

  bool operator==(const GateSettings&) const = default;
};

}  // namespace zrn
