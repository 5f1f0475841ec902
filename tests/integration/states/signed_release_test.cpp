// Signed releases on the real worker thread against a real nginx: a launcher
// that knows the publisher's key installs and updates a signed release, and
// refuses (writing nothing into the game folder or update/) a map with one
// byte changed, a signature by another key, a missing signature, a valid
// signature of another document, and genuine signed documents served in
// another's role (a patch list or a launcher map as the game map, an older
// release's map, another product's map, a QA gate answer); plain http gates
// are skipped unless allowed;
// oversized answers fail cleanly; without a key an unsigned release installs
// as it always did.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "app/launcher_context.h"
#include "files/file_io.h"
#include "files/json_util.h"
#include "files/md5.h"
#include "states/state_names.h"
#include "tests/support/launcher_worker/launcher_worker.h"
#include "tests/support/loopback_port.h"
#include "tests/support/nginx_server.h"
#include "tests/support/publishing/test_release.h"
#include "tests/support/temp_folder.h"
#include "tools/publish/gate_writer.h"
#include "tools/publish/signing_key.h"
#include "transfer/transfer_names.h"

namespace zrn::test {
namespace {

using publish::SigningKey;

std::map<std::string, std::string> FirstRelease() {
  return {{"ZERATHYN.exe", SeededBytes(20000, 11)},
          {"ZERATHYN_Data/level0", SeededBytes(200000, 12)},
          {"notes.txt", "first notes"}};
}

std::map<std::string, std::string> SecondRelease() {
  auto files = FirstRelease();
  std::string& level = files["ZERATHYN_Data/level0"];
  for (size_t i = 0; i < level.size(); i += 4000) level[i] = 'Y';
  files["notes.txt"] = "second notes";
  return files;
}

// How the release is published and what the launcher is told.
enum class Signer { kPublisher, kOtherKey, kNone };

struct SignedCase {
  const char* name;
  Signer signer = Signer::kPublisher;
  bool launcherKnowsKey = true;
  // WriteSettings applies this after launcherKnowsKey, so the number 42 replaces any key already
  // appended.
  bool keysOfAnotherType = false;  // "PublisherKeys" holds a number where a key was meant
  bool plainHttpGate = false;  // the launcher asks the gate over http://
  // Takes effect only together with plainHttpGate; WriteSettings then writes "AllowPlainHttp" as
  // true into setting.json.
  bool allowPlainHttp = false;
  // Changes the served root after release 1_0_0 and its gate are published.
  std::function<void(const TempFolder& served, const SigningKey& publisher)> tamper = nullptr;
  // When false, the game check must end in kTypeException, and errorPart and tracePart are looked
  // up in the error text and the trace log.
  bool installs = true;
  const char* errorPart = "";     // in the refused chain's error text
  const char* tracePart = "";     // in "dltrace.log"
  // False for the case where the signed map itself was accepted and the refusal came later, so
  // only the game files and update/notes.txt are checked absent.
  bool refusedBeforeDownloads = true;  // nothing reached update/ either
};

class SignedReleaseTest : public ::testing::TestWithParam<SignedCase> {
 protected:
  // Starts nginx, generates and loads both key pairs and fixes the game folder; every test body
  // relies on these before it publishes anything.
  void SetUp() override {
    // The port is chosen before nginx starts so the extra "listen" line can serve the same root
    // over plain http, which the plainHttpGate rows address.
    plainPort_ = FreeLoopbackPort();
    nginx_ = std::make_unique<NginxServer>(NginxOptions{
        .documentRoot = served_.path(),
        .extraLocations = "listen 127.0.0.1:" + std::to_string(plainPort_) + ";\n"});
    std::string ignored, error;
    // Generates two key pairs in separate folders of keys_; only the publisher's public key is
    // kept, and the other one's goes to `ignored`, so the launcher can only ever be told the
    // publisher's key.
    ASSERT_TRUE(SigningKey::Generate(keys_.Join("publisher"), &publicKey_, &error)) << error;
    ASSERT_TRUE(SigningKey::Generate(keys_.Join("other"), &ignored, &error)) << error;
    ASSERT_TRUE(publisher_.Load(keys_.Join("publisher/publisher_private.pem"), &error)) << error;
    ASSERT_TRUE(other_.Load(keys_.Join("other/publisher_private.pem"), &error)) << error;
    // The game path written into EnvConfig.json, and the folder the assertions read installed
    // files from.
    game_ = home_.Join("launcher/game");
  }

  // Stops the worker thread before nginx and the temporary folders are destroyed.
  void TearDown() override { launcher_.Stop(); }

  // Chooses the key for both the release and its gate answer from the row's signer; nullptr
  // publishes unsigned. The return after the switch covers a value outside the enum.
  const SigningKey* Key() const {
    switch (GetParam().signer) {
      case Signer::kPublisher:
        return &publisher_;
      case Signer::kOtherKey:
        return &other_;
      case Signer::kNone:
        return nullptr;
    }
    return nullptr;
  }

  // Publishes a game release and a gate answer naming it as the current game version, both signed
  // with the same Key(), with this nginx's base URL as the only server.
  void Publish(const std::string& version, const std::map<std::string, std::string>& files,
               std::vector<std::string> patchFrom = {}) {
    PublishRelease(served_.path(), version, files, std::move(patchFrom), publish::ReleaseKind::kGame, Key());
    publish::GateRequest request;
    request.root = served_.path();
    request.bases = {nginx_->BaseUrl()};
    request.game_version = version;
    request.key = Key();
    std::string path, error;
    ASSERT_TRUE(publish::GateWriter::Write(request, &path, &error)) << error;
  }

  // Writes setting.json (gate address, the test server's CA file, keys and the plain-http
  // permission) and EnvConfig.json (the game path); the test calls it after tampering and before
  // starting the launcher.
  void WriteSettings() {
    const SignedCase& c = GetParam();
    Json::Value gate(Json::objectValue);
    // The plain address uses plainPort_ with the /gate/ path, while the other uses nginx's base
    // URL; either way exactly one gate URL is listed.
    gate["GateURLs"].append(c.plainHttpGate ? "http://127.0.0.1:" + std::to_string(plainPort_) + "/gate/"
                                            : nginx_->BaseUrl() + "gate/");
    gate["CaFile"] = nginx_->caFile();
    if (c.launcherKnowsKey) gate["PublisherKeys"].append(publicKey_);
    if (c.keysOfAnotherType) gate["PublisherKeys"] = 42;
    if (c.allowPlainHttp) gate["AllowPlainHttp"] = true;
    home_.WriteFile("launcher/save/setting.json", JsonToText(gate));
    Json::Value settings(Json::objectValue);
    settings["gamePath"] = game_;
    home_.WriteFile("launcher/save/EnvConfig.json", JsonToText(settings));
  }

  // Reads an installed file below game_; a missing file records a non-fatal failure that names it.
  std::string GameFile(const std::string& name) {
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(game_ + "/" + name, &bytes)) << name;
    return bytes;
  }

  // Counts regular files below `folder` recursively. A folder that does not exist sets `error` in
  // the iterator's constructor and gives 0, which is how an absent game or update folder passes
  // the "nothing written" checks.
  static size_t FilesBelow(const std::string& folder) {
    std::error_code error;
    size_t count = 0;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
      if (it->is_regular_file()) ++count;
    }
    return count;
  }

  std::string TraceLog() { return home_.ReadFile("launcher/save/dltrace.log"); }

  // Launcher home, nginx's document root and the folder holding both key pairs, in that order.
  TempHome home_;
  TempFolder served_;
  TempFolder keys_;
  int plainPort_ = 0;
  std::unique_ptr<NginxServer> nginx_;
  SigningKey publisher_;
  SigningKey other_;
  std::string publicKey_;
  LauncherWorker launcher_;
  std::string game_;
};

TEST_P(SignedReleaseTest, InstallsOnlyWhatThePublisherSigned) {
  const SignedCase& c = GetParam();
  // Publishing comes first because the tamper functions read and rewrite the published map, gate
  // answer and signatures.
  Publish("1_0_0", FirstRelease());
  // Always passes publisher_, whatever the row's signer, so any document a tamper function
  // re-signs carries the publisher's genuine signature.
  if (c.tamper) c.tamper(served_, publisher_);
  WriteSettings();
  ASSERT_TRUE(launcher_.Start(home_.Join("launcher")));
  // Any end other than -1 is accepted here, since in refusing rows this first chain may already
  // end differently.
  ASSERT_NE(launcher_.WaitForChainEnd(), -1);  // the launcher's own check
  const int32_t end = launcher_.CheckGameAndWait();
  if (!c.installs) {
    ASSERT_EQ(end, states::kTypeException) << TraceLog();
    // An empty errorPart or tracePart is found at position 0 by find, so a row that leaves it
    // empty places no demand on that text.
    EXPECT_NE(launcher_.ErrorText().find(c.errorPart), std::string::npos) << launcher_.ErrorText();
    EXPECT_NE(TraceLog().find(c.tracePart), std::string::npos) << TraceLog();
    if (c.refusedBeforeDownloads) {
      EXPECT_EQ(FilesBelow(game_), 0u);
      EXPECT_EQ(FilesBelow(home_.Join("launcher/update")), 0u);
    } else {
      // The signed map itself was taken (kept aside until the update completes); no game file was installed.
      for (const auto& [name, bytes] : FirstRelease()) EXPECT_FALSE(FileExists(game_ + "/" + name)) << name;
      EXPECT_FALSE(FileExists(game_ + "/version_map.txt"));
      // notes.txt is the entry SignedEntryWithoutMd5 blanked, so its absence from update/ shows
      // the bad entry was not fetched.
      EXPECT_FALSE(FileExists(home_.Join("launcher/update/notes.txt")));
    }
    return;
  }
  ASSERT_EQ(end, states::kTypeEnterGame) << launcher_.ErrorText() << "\n" << TraceLog();
  for (const auto& [name, bytes] : FirstRelease()) EXPECT_EQ(GameFile(name), bytes) << name;
  EXPECT_NE(TraceLog().find(c.tracePart), std::string::npos) << TraceLog();
  // Only publisher-signed rows that installed go on to the update: SignedReleaseInstallsAndUpdates
  // and PlainHttpGateAllowed.
  if (c.signer != Signer::kPublisher) return;

  // The update's patch list is signed and checked too.
  Publish("1_0_1", SecondRelease(), {"1_0_0"});
  ASSERT_EQ(launcher_.CheckGameAndWait(), states::kTypeEnterGame) << launcher_.ErrorText() << "\n" << TraceLog();
  for (const auto& [name, bytes] : SecondRelease()) EXPECT_EQ(GameFile(name), bytes) << name;
  // The patch list's .sig in the access log shows the update fetched the signature of the 1_0_1
  // patch list from 1_0_0.
  EXPECT_NE(nginx_->AccessLog().find("patchs/1_0_0/patch_list.txt.sig"), std::string::npos);
}

// Leaves the published signature in place. A '0' becomes '1' and any other character becomes '0',
// so the digit always changes.
void ChangeOneMapByte(const TempFolder& served, const SigningKey&) {
  const std::string map = served.Join("game/1_0_0/version_map.txt");
  std::string text;
  ASSERT_TRUE(ReadWholeFile(map, &text));
  // A swapped MD5 is what a hostile mirror would change to serve its own file.
  const size_t at = text.find(Md5Hex("first notes"));
  ASSERT_NE(at, std::string::npos);
  text[at] = text[at] == '0' ? '1' : '0';
  ASSERT_TRUE(WriteWholeFile(map, text));
}

// With the .sig gone, the launcher's request for it gets a 404, which the MissingSignature row
// expects in the trace.
void RemoveMapSignature(const TempFolder& served, const SigningKey&) {
  ASSERT_TRUE(RemoveFile(served.Join("game/1_0_0/version_map.txt.sig")));
}

// The gate answer's signature is genuine and by the publisher, but it covers other bytes than the
// map it is placed beside.
void SignatureOfTheGateOnTheMap(const TempFolder& served, const SigningKey&) {
  std::string signature;
  ASSERT_TRUE(ReadWholeFile(served.Join("gate/get/urls.sig"), &signature));
  ASSERT_TRUE(WriteWholeFile(served.Join("game/1_0_0/version_map.txt.sig"), signature));
}

// Text that is not a signature at all, unlike a well-formed signature that fails to match.
void MalformedGateSignature(const TempFolder& served, const SigningKey&) {
  ASSERT_TRUE(WriteWholeFile(served.Join("gate/get/urls.sig"), "not a signature\n"));
}

// A map the publisher signed with an entry that has no MD5.
void SignedEntryWithoutMd5(const TempFolder& served, const SigningKey& publisher) {
  // Re-signs the edited map with the publisher key so the signature holds, and the refusal must
  // come from the entry check after the map was accepted.
  const std::string map = served.Join("game/1_0_0/version_map.txt");
  Json::Value parsed;
  ASSERT_TRUE(ParseJson(served.ReadFile("game/1_0_0/version_map.txt"), &parsed));
  ASSERT_TRUE(parsed.isMember("notes.txt"));
  parsed["notes.txt"]["md5"] = "";
  const std::string text = JsonToText(parsed);
  ASSERT_TRUE(WriteWholeFile(map, text));
  std::string error;
  ASSERT_TRUE(publisher.WriteSignature(map, text, &error)) << error;
}

// Serves the genuine signed document `from` (and its signature) at `to`.
void ServeInPlaceOf(const TempFolder& served, const std::string& from, const std::string& to) {
  // Copies both the document and its .sig, so the pair at `to` verifies under the publisher key
  // and differs only in role.
  for (const std::string suffix : {"", ".sig"}) {
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(served.Join(from + suffix), &bytes)) << from;
    ASSERT_TRUE(WriteWholeFile(served.Join(to + suffix), bytes)) << to;
  }
}

// Rewrites and re-signs the gate answer for `version` and the `qa` flag, keeping the servers the
// current answer lists.
void WriteSignedGate(const TempFolder& served, const SigningKey& publisher, const std::string& version, bool qa) {
  publish::GateRequest request;
  request.root = served.path();
  // The same servers as the gate answer already served.
  std::string answer;
  ASSERT_TRUE(ReadWholeFile(served.Join("gate/get/urls"), &answer));
  Json::Value parsed;
  ASSERT_TRUE(ParseJson(answer, &parsed));
  const std::string base = parsed["DlcAddr"][0].asString();
  // Keeps the text before the first "game/" of the first DlcAddr entry, or all of it if there is
  // none.
  request.bases = {base.substr(0, base.find("game/"))};
  request.game_version = version;
  request.qa = qa;
  request.key = &publisher;
  std::string path, error;
  ASSERT_TRUE(publish::GateWriter::Write(request, &path, &error)) << error;
}

// The gate still names 1_0_0, so the launcher fetches the 1_0_1 patch list, a genuine signed
// document, where it expects the 1_0_0 map.
void PatchListAtTheMapAddress(const TempFolder& served, const SigningKey& publisher) {
  PublishRelease(served.path(), "1_0_1", SecondRelease(), {"1_0_0"}, publish::ReleaseKind::kGame, &publisher);
  ServeInPlaceOf(served, "game/1_0_1/patchs/1_0_0/patch_list.txt", "game/1_0_0/version_map.txt");
}

// A launcher release with a dotted version; its signed launcher map replaces the game map of
// 1_0_0.
void LauncherMapAtTheGameMapAddress(const TempFolder& served, const SigningKey& publisher) {
  PublishRelease(served.path(), "1.0.1", {{"launcher.exe", "a launcher"}}, {}, publish::ReleaseKind::kLauncher,
                 &publisher);
  ServeInPlaceOf(served, "launcher/1_0_1/launcher_version_map.txt", "game/1_0_0/version_map.txt");
}

// The gate now names 1_0_1, but 1_0_1's map address serves the genuine map of 1_0_0.
void OlderReleasesMap(const TempFolder& served, const SigningKey& publisher) {
  PublishRelease(served.path(), "1_0_1", SecondRelease(), {}, publish::ReleaseKind::kGame, &publisher);
  WriteSignedGate(served, publisher, "1_0_1", false);
  ServeInPlaceOf(served, "game/1_0_0/version_map.txt", "game/1_0_1/version_map.txt");
}

// Changes the product named in the map's version entry, then re-signs, so only the product check
// can refuse it.
void AnotherProductsMap(const TempFolder& served, const SigningKey& publisher) {
  const std::string map = served.Join("game/1_0_0/version_map.txt");
  Json::Value parsed;
  ASSERT_TRUE(ParseJson(served.ReadFile("game/1_0_0/version_map.txt"), &parsed));
  parsed["version"]["zrn"]["product"] = "another game";
  const std::string text = JsonToText(parsed);
  ASSERT_TRUE(WriteWholeFile(map, text));
  std::string error;
  ASSERT_TRUE(publisher.WriteSignature(map, text, &error)) << error;
}

// Same version as before, re-signed with qa set; the row expects the launcher to refuse the answer
// as meant for another channel.
void QaGateAnswer(const TempFolder& served, const SigningKey& publisher) {
  WriteSignedGate(served, publisher, "1_0_0", true);
}

// Well-formed JSON past the memory answer limit.
// An answer one byte past the limit of its kind: sparse, and refused by its
// announced length before any of it is read.
void Oversized(const std::string& path, size_t limit) {
  // limit + 1 is the smallest size over the limit; for a limit of 100, the file has 101 bytes, the
  // first being '{'.
  ASSERT_TRUE(WriteWholeFile(path, "{"));
  std::filesystem::resize_file(path, limit + 1);
}

// The row is unsigned and the launcher has no key, so the size limit is the only check that can
// refuse the map.
void OversizedMap(const TempFolder& served, const SigningKey&) {
  Oversized(served.Join("game/1_0_0/version_map.txt"), transfer::kMaxMapAnswer);
}

// The gate answer has its own limit, kMaxGateAnswer, separate from the map's.
void OversizedGateAnswer(const TempFolder& served, const SigningKey&) {
  Oversized(served.Join("gate/get/urls"), transfer::kMaxGateAnswer);
}

// Each row overrides only the defaults of SignedCase; its name becomes the test name, so names
// must stay unique identifiers.
const SignedCase kCases[] = {
    {.name = "SignedReleaseInstallsAndUpdates"},
    {.name = "OneMapByteChanged",
     .tamper = ChangeOneMapByte,
     .installs = false,
     .errorPart = "version_map.txt: refused, signature does not match",
     .tracePart = "version_map.txt: refused"},
    {.name = "SignedByAnotherKey",
     .signer = Signer::kOtherKey,
     .installs = false,
     .errorPart = "refused, signature does not match",
     .tracePart = "get/urls"},
    {.name = "MissingSignature",
     .tamper = RemoveMapSignature,
     .installs = false,
     .errorPart = "version_map.txt: refused, signature missing",
     .tracePart = "version_map.txt.sig: 404"},
    {.name = "ValidSignatureOfAnotherDocument",
     .tamper = SignatureOfTheGateOnTheMap,
     .installs = false,
     .errorPart = "version_map.txt: refused, signature does not match"},
    {.name = "MalformedGateSignature",
     .tamper = MalformedGateSignature,
     .installs = false,
     .errorPart = "refused, signature malformed"},
    {.name = "PatchListAtTheMapAddress",
     .tamper = PatchListAtTheMapAddress,
     .installs = false,
     .errorPart = "version_map.txt: refused, wrong role: a game-patches document, not a game-map",
     .tracePart = "version_map.txt: refused, wrong role"},
    {.name = "LauncherMapAtTheGameMapAddress",
     .tamper = LauncherMapAtTheGameMapAddress,
     .installs = false,
     .errorPart = "refused, wrong role: a launcher-map document, not a game-map"},
    {.name = "OlderReleasesMap",
     .tamper = OlderReleasesMap,
     .installs = false,
     .errorPart = "refused, wrong role: of version 1_0_0, not 1_0_1"},
    {.name = "AnotherProductsMap",
     .tamper = AnotherProductsMap,
     .installs = false,
     .errorPart = "refused, wrong role: for the product \"another game\""},
    {.name = "QaGateToAProductionLauncher",
     .tamper = QaGateAnswer,
     .installs = false,
     .errorPart = "get/urls: refused, wrong role: for another channel"},
    {.name = "SignedEntryWithoutMd5",
     .tamper = SignedEntryWithoutMd5,
     .installs = false,
     .errorPart = "Map entry without MD5:notes.txt",
     .refusedBeforeDownloads = false},
    {.name = "UnsignedReleaseWithoutKey",
     .signer = Signer::kNone,
     .launcherKnowsKey = false,
     .tracePart = "no publisher key"},
    {.name = "UnsignedReleaseRefusedWithKey",
     .signer = Signer::kNone,
     .installs = false,
     .errorPart = "refused, signature missing"},
    {.name = "KeysOfAnotherTypeRefuseUnsigned",
     .signer = Signer::kNone,
     .launcherKnowsKey = false,
     .keysOfAnotherType = true,
     .installs = false,
     .errorPart = "refused, signature missing",
     .tracePart = "publisher keys of save/setting.json unusable"},
    {.name = "PlainHttpGateSkipped",
     .plainHttpGate = true,
     .installs = false,
     .tracePart = "address skipped, not https"},
    {.name = "PlainHttpGateAllowed", .plainHttpGate = true, .allowPlainHttp = true},
    {.name = "OversizedMap",
     .signer = Signer::kNone,
     .launcherKnowsKey = false,
     .tamper = OversizedMap,
     .installs = false,
     .errorPart = "answer larger than the limit"},
    {.name = "OversizedGateAnswer",
     .signer = Signer::kNone,
     .launcherKnowsKey = false,
     .tamper = OversizedGateAnswer,
     .installs = false,
     .errorPart = "answer larger than the limit"},
};

// Runs InstallsOnlyWhatThePublisherSigned once per row of kCases, naming each run after the row's
// name.
INSTANTIATE_TEST_SUITE_P(Cases, SignedReleaseTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SignedCase>& info) { return info.param.name; });

}  // namespace
}  // namespace zrn::test
