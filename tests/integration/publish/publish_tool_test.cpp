// zrn-publish as a publisher runs it: a real process building, patching,
// verifying and describing releases in a temporary published root.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <optional>
#include <random>

#include "files/json_util.h"
#include "files/md5.h"
#include "files/path_util.h"
#include "tests/support/temp_folder.h"
#include "tools/publish/published_map.h"
#include "transfer/signature_verifier.h"

#include <sys/stat.h>

// environ is handed to posix_spawn, so every spawned program, openssl included, inherits this
// test's environment.
extern char** environ;

namespace zrn::test {
namespace {

using publish::PublishedMap;

// Result of one run; exit_code stays -1 when the program could not be spawned or did not exit
// normally.
struct ToolRun {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs `program` (a path) with `args`, its output captured in files of `folder`.
ToolRun RunProgram(const TempFolder& folder, const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> words = {program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // Every run in a test reuses these two files in work_, hence O_TRUNC below: a shorter output
  // must not keep the tail of an earlier one.
  const std::string out_path = folder.Join("run.out"), err_path = folder.Join("run.err");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  ToolRun run;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return run;
  int status = 0;
  // Output is read whether or not the program exited normally, so even a crash leaves its stderr
  // for the failure message.
  if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
  run.out = folder.ReadFile("run.out");
  run.err = folder.ReadFile("run.err");
  return run;
}

// Runs zrn-publish with `args`.
ToolRun Publish(const TempFolder& folder, const std::vector<std::string>& args) {
  return RunProgram(folder, BinDir() + "/zrn-publish", args);
}

// Keeps the low 8 bits of each generator output; with the fixed seed in SetUp, every run of the
// tests builds the same bytes.
std::string RandomBytes(std::mt19937* random, size_t length) {
  std::string bytes(length, '\0');
  for (char& byte : bytes) byte = static_cast<char>((*random)() & 0xff);
  return bytes;
}

// A parse failure is reported as a test failure naming the file, and an empty Json::Value comes
// back, so later lookups simply fail their own checks.
Json::Value ReadJson(const TempFolder& folder, const std::string& relative) {
  Json::Value value;
  EXPECT_TRUE(ParseJson(folder.ReadFile(relative), &value)) << relative;
  return value;
}

bool Exists(const TempFolder& folder, const std::string& relative) {
  return ::access(folder.Join(relative).c_str(), F_OK) == 0;
}

// Two game releases and two launcher releases, the second of each with
// patches from the first.
class PublishToolTest : public ::testing::Test {
 protected:
  // v2 keeps the exe and resources byte for byte, changes level0, replaces the notes, drops
  // version_map.txt and adds level1.
  void SetUp() override {
    std::mt19937 random(99);
    level_v1_ = RandomBytes(&random, 300000);
    level_v2_ = level_v1_;
    // 40 random bytes become 'X', then 25 bytes are inserted at offset 1000: 300000 + 25 = 300025
    // bytes, close enough to v1 for a small patch.
    for (int i = 0; i < 40; ++i) level_v2_[random() % level_v2_.size()] = 'X';
    level_v2_.insert(1000, "a new chunk of level data");
    work_.WriteFile("v1/ZERATHYN.exe", RandomBytes(&random, 40000));
    work_.WriteFile("v1/ZERATHYN_Data/level0", level_v1_);
    work_.WriteFile("v1/ZERATHYN_Data/Resources/unity_default_resources", RandomBytes(&random, 20000));
    work_.WriteFile("v1/notes.txt", "first notes");
    // A map lying in the files folder: a release must leave it out and write its own.
    work_.WriteFile("v1/version_map.txt", "{\"stale\": \"installed map, never published\"}");
    work_.WriteFile("v2/ZERATHYN.exe", work_.ReadFile("v1/ZERATHYN.exe"));
    work_.WriteFile("v2/ZERATHYN_Data/level0", level_v2_);
    work_.WriteFile("v2/ZERATHYN_Data/Resources/unity_default_resources",
                    work_.ReadFile("v1/ZERATHYN_Data/Resources/unity_default_resources"));
    work_.WriteFile("v2/notes.txt", "second");
    work_.WriteFile("v2/ZERATHYN_Data/level1", RandomBytes(&random, 5000));
  }

  // more is appended after --files and carries --from, --key, --replace and the like.
  ToolRun Release(const std::string& kind, const std::string& version, const std::string& files,
              std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"release", "--root", root(), "--kind", kind, "--version", version,
                                     "--files", work_.Join(files)};
    args.insert(args.end(), more.begin(), more.end());
    return Publish(work_, args);
  }

  std::string root() const { return work_.Join("root"); }

  TempFolder work_;
  std::string level_v1_, level_v2_;
};

TEST_F(PublishToolTest, GameReleaseCarriesItsVersionWhereEveryReaderFindsIt) {
  const ToolRun run = Release("game", "1_0_0", "v1");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // Game maps use the top-level form: each file is its own key, and the version rides in a
  // "version" entry whose md5 holds the version and whose size is 0.
  const Json::Value map = ReadJson(work_, "root/game/1_0_0/version_map.txt");
  EXPECT_FALSE(map.isMember("list"));
  EXPECT_EQ(map["version"]["md5"].asString(), "1_0_0");
  EXPECT_EQ(map["version"]["size"].asInt(), 0);
  EXPECT_EQ(map["ZERATHYN_Data/level0"]["md5"].asString(), Md5Hex(level_v1_));
  EXPECT_EQ(map["ZERATHYN_Data/level0"]["size"].asInt(), static_cast<int>(level_v1_.size()));
  // v1 holds five files, but version_map.txt is skipped, leaving the exe, level0, the resources
  // and the notes.
  EXPECT_EQ(map.getMemberNames().size(), 5u);  // four files and "version"
  EXPECT_EQ(work_.ReadFile("root/game/1_0_0/ZERATHYN_Data/level0"), level_v1_);
  EXPECT_EQ(work_.ReadFile("root/game/1_0_0/version_map.txt").find("stale"), std::string::npos);
  EXPECT_NE(run.out.find("skipped version_map.txt"), std::string::npos);
}

TEST_F(PublishToolTest, SecondReleasePublishesPatchesForChangedFilesOnly) {
  ASSERT_EQ(Release("game", "1_0_0", "v1").exit_code, 0);
  const ToolRun run = Release("game", "1_0_1", "v2", {"--from", "1_0_0"});
  ASSERT_EQ(run.exit_code, 0) << run.err;

  // patchs/<from version>/patch_list.txt lists the patches that turn 1_0_0 into 1_0_1.
  const Json::Value list = ReadJson(work_, "root/game/1_0_1/patchs/1_0_0/patch_list.txt");
  ASSERT_TRUE(list["list"].isObject());
  // level0 changed a little; the unchanged files, the new level1 and the tiny
  // notes (whose patch is not smaller than the file) get no patch.
  EXPECT_EQ(list["list"].getMemberNames(), std::vector<std::string>{"ZERATHYN_Data/level0"});
  const std::string patch_path = "root/game/1_0_1/patchs/1_0_0/ZERATHYN_Data/level0.patch";
  const std::string patch = work_.ReadFile(patch_path);
  // The list records the md5 and size of the patch file itself, not of the new level0.
  EXPECT_EQ(list["list"]["ZERATHYN_Data/level0"]["md5"].asString(), Md5Hex(patch));
  EXPECT_EQ(list["list"]["ZERATHYN_Data/level0"]["size"].asInt(), static_cast<int>(patch.size()));
  // 300025 / 10 = 30002, so the patch must stay under about 30 KB for a 300 KB file with 40 bytes
  // changed and 25 inserted.
  EXPECT_LT(patch.size(), level_v2_.size() / 10);
  EXPECT_FALSE(Exists(work_, "root/game/1_0_1/patchs/1_0_0/notes.txt.patch"));

  // Streaming is the default, so only --in-memory adds a flag; both modes must rebuild v2 exactly,
  // and comparing with == keeps a failure from printing two 300 KB strings.
  for (const char* mode : {"--streaming", "--in-memory"}) {
    std::vector<std::string> args = {"apply", work_.Join("root/game/1_0_0/ZERATHYN_Data/level0"),
                                     work_.Join(patch_path), work_.Join("applied")};
    if (std::string(mode) == "--in-memory") args.push_back(mode);
    const ToolRun applied = Publish(work_, args);
    ASSERT_EQ(applied.exit_code, 0) << mode << applied.err;
    EXPECT_TRUE(work_.ReadFile("applied") == level_v2_) << mode;
  }
  const ToolRun verify = Publish(work_, {"verify", "--root", root(), "--kind", "game", "--version", "1_0_1"});
  EXPECT_EQ(verify.exit_code, 0) << verify.err;
  // The five files of v2 are checked against its map, and the one patch against its list.
  EXPECT_NE(verify.out.find("checked 5 files and 1 patches: all sound"), std::string::npos) << verify.out;
}

TEST_F(PublishToolTest, VerifyNamesCorruptedFilesAndPatches) {
  ASSERT_EQ(Release("game", "1_0_0", "v1").exit_code, 0);
  ASSERT_EQ(Release("game", "1_0_1", "v2", {"--from-all"}).exit_code, 0);
  std::string level = work_.ReadFile("root/game/1_0_1/ZERATHYN_Data/level0");
  // One bit flipped in level0 and the notes emptied: each fails its MD5, giving two problems and
  // exit 1.
  level[5] ^= 1;
  work_.WriteFile("root/game/1_0_1/ZERATHYN_Data/level0", level);
  work_.WriteFile("root/game/1_0_1/notes.txt", "");
  const ToolRun run = Publish(work_, {"verify", "--root", root(), "--kind", "game", "--version", "1_0_1"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("1_0_1/ZERATHYN_Data/level0: MD5"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("1_0_1/notes.txt: MD5"), std::string::npos) << run.err;
  EXPECT_NE(run.out.find("2 problems"), std::string::npos) << run.out;

  // A patch that applies but to the wrong content: rebuilt against other bytes.
  work_.WriteFile("root/game/1_0_1/ZERATHYN_Data/level0", work_.ReadFile("v2/ZERATHYN_Data/level0"));
  work_.WriteFile("root/game/1_0_1/notes.txt", "second");
  // The patch is rebuilt from v1's level0 minus its first 1000 bytes, so its bytes no longer match
  // what patch_list.txt records, and verify reports its MD5.
  work_.WriteFile("other", level_v1_.substr(1000));
  const std::string patch_path = work_.Join("root/game/1_0_1/patchs/1_0_0/ZERATHYN_Data/level0.patch");
  ASSERT_EQ(Publish(work_, {"diff", work_.Join("other"), work_.Join("v2/ZERATHYN_Data/level0"), patch_path})
                .exit_code,
            0);
  const ToolRun patched = Publish(work_, {"verify", "--root", root(), "--kind", "game", "--version", "1_0_1"});
  EXPECT_EQ(patched.exit_code, 1);
  EXPECT_NE(patched.err.find("level0.patch: MD5"), std::string::npos) << patched.err;
}

// Names as real games ship them are published, patched and verified under
// their raw names; a name no disk can hold is refused, naming the file.
TEST_F(PublishToolTest, NamesOfAnyLettersArePublishedRawAndVerify) {
  // The name holds a space, '#', brackets, '%', '+', '&', ';', '=', '?', quotes and bytes above
  // 0x7F; each must appear unchanged in the map and in the patch path.
  const std::string voice = "ZERATHYN_Data/voice pack/donn\xC3\xA9""es #1 [%41] a+b&c;d=e?f 'g'.bytes";
  // A second name, one folder deep, made only of bytes above 0x7F apart from the slash and
  // extension.
  const std::string cjk = "\xE8\xAF\xAD\xE9\x9F\xB3/\xE6\x96\x87.pak";
  work_.WriteFile("named1/" + voice, level_v1_);
  work_.WriteFile("named1/" + cjk, "cjk");
  work_.WriteFile("named2/" + voice, level_v2_);
  work_.WriteFile("named2/" + cjk, "cjk");
  ASSERT_EQ(Release("game", "1_0_0", "named1").exit_code, 0);
  const ToolRun run = Release("game", "1_0_1", "named2", {"--from", "1_0_0"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const Json::Value map = ReadJson(work_, "root/game/1_0_1/version_map.txt");
  EXPECT_EQ(map[voice]["md5"].asString(), Md5Hex(level_v2_));
  EXPECT_EQ(map[cjk]["size"].asInt(), 3);
  const Json::Value list = ReadJson(work_, "root/game/1_0_1/patchs/1_0_0/patch_list.txt");
  // The second file is the same three bytes in both releases, so only the voice file gets a patch.
  EXPECT_EQ(list["list"].getMemberNames(), std::vector<std::string>{voice});
  EXPECT_TRUE(Exists(work_, "root/game/1_0_1/patchs/1_0_0/" + voice + ".patch"));
  const ToolRun verify = Publish(work_, {"verify", "--root", root(), "--kind", "game", "--version", "1_0_1"});
  EXPECT_EQ(verify.exit_code, 0) << verify.err;
  EXPECT_NE(verify.out.find("checked 2 files and 1 patches: all sound"), std::string::npos) << verify.out;

  work_.WriteFile("bad/ok.txt", "ok");
  // A tab in one name fails the whole release, naming that file, so no 1_0_2 folder appears even
  // though ok.txt alone would do.
  work_.WriteFile("bad/tab\tname.txt", "control character");
  const ToolRun refused = Release("game", "1_0_2", "bad");
  EXPECT_NE(refused.exit_code, 0);
  EXPECT_NE(refused.err.find("tab\tname.txt: the file name cannot be published"), std::string::npos) << refused.err;
  EXPECT_FALSE(Exists(work_, "root/game/1_0_2"));
}

// A patch list may not name a file of 2 GiB or more: no patch can describe it.
TEST_F(PublishToolTest, VerifyRefusesAPatchOfAFileOf2GiB) {
  ASSERT_EQ(Release("game", "1_0_0", "v1").exit_code, 0);
  ASSERT_EQ(Release("game", "1_0_1", "v2", {"--from", "1_0_0"}).exit_code, 0);
  const std::string map_path = "root/game/1_0_1/version_map.txt";
  std::string map = work_.ReadFile(map_path);
  // Relies on how zrn-publish writes a size, as "size" : N; the ASSERT stops the test if the text
  // differs, instead of verifying an unchanged map.
  const std::string size = "\"size\" : " + std::to_string(level_v2_.size());
  ASSERT_NE(map.find(size), std::string::npos) << map;
  // 2147483648 is 2^31, exactly 2 GiB; only level0 has a patch, so that patch is the one verify
  // must refuse.
  map.replace(map.find(size), size.size(), "\"size\" : 2147483648");
  work_.WriteFile(map_path, map);
  const ToolRun run = Publish(work_, {"verify", "--root", root(), "--kind", "game", "--version", "1_0_1"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("level0.patch: \"ZERATHYN_Data/level0\" is 2 GiB or more"), std::string::npos) << run.err;
}

// Sizes past 32 bits read and write back byte for byte, in both forms.
TEST(PublishedMapTest, MapWithA5GiBEntryRoundTrips) {
  for (const PublishedMap::Form form : {PublishedMap::Form::kTopLevel, PublishedMap::Form::kList}) {
    PublishedMap map;
    map.set_version("1_2_3");
    // 5368709120 is 5 * 2^30, beyond the 4294967295 that 32 bits can hold.
    map.entries()["archive/big data.pak"] = {"0123456789abcdef0123456789abcdef", 5368709120};
    map.entries()["small"] = {"fedcba9876543210fedcba9876543210", 7};
    const std::string text = map.ToText(form);
    EXPECT_NE(text.find("5368709120"), std::string::npos) << text;
    PublishedMap read;
    std::string error;
    ASSERT_TRUE(read.FromText(text, &error)) << error;
    EXPECT_EQ(read.entries().at("archive/big data.pak").size, 5368709120);
    // Writing back what was read must give the same text byte for byte.
    EXPECT_EQ(read.ToText(form), text);
  }
  PublishedMap refused;
  std::string error;
  // Refused sizes: a negative, a fraction, 2^53 (from which a double no longer holds every
  // integer) and a number written as a string.
  for (const char* size : {"-1", "1.5", "9007199254740992", "\"5\""}) {
    EXPECT_FALSE(refused.FromText(std::string(R"({"a": {"md5": "x", "size": )") + size + "}}", &error)) << size;
  }
}

TEST_F(PublishToolTest, FailedReleasesLeaveTheRootAsItWas) {
  ASSERT_EQ(Release("game", "1_0_0", "v1").exit_code, 0);
  const std::string map_before = work_.ReadFile("root/game/1_0_0/version_map.txt");
  struct Case {
    const char* name;
    std::string version, files;
    std::vector<std::string> more;
    std::string message;
  };
  // Each case must exit 1 with its message: a version already there, a --from naming no published
  // release, a game version with dots, and a files folder that does not exist.
  const Case cases[] = {
      {"already published", "1_0_0", "v2", {}, "already published"},
      {"unpublished old version", "1_0_2", "v2", {"--from", "0_9_9"}, "0_9_9 is not published"},
      {"malformed version", "1.0.2", "v2", {}, "malformed"},
      {"missing files folder", "1_0_3", "nothing", {}, "not a readable folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ToolRun run = Release("game", c.version, c.files, c.more);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  std::vector<std::string> versions;
  // ListSubfolders returns the count; one folder, 1_0_0, shows that no failed case left a partial
  // release behind.
  ASSERT_EQ(ListSubfolders(work_.Join("root/game"), &versions), 1);
  EXPECT_EQ(versions[0], "1_0_0");
  EXPECT_EQ(work_.ReadFile("root/game/1_0_0/version_map.txt"), map_before);

  // Releases keep their patches under patchs, so a files folder with its own patchs/ is refused as
  // reserved.
  work_.WriteFile("v3/patchs/x", "clash");
  EXPECT_NE(Release("game", "1_0_4", "v3").err.find("reserved"), std::string::npos);
  // --replace allows an already published version to be overwritten; 1_0_0 then holds v2's level0.
  EXPECT_EQ(Release("game", "1_0_0", "v2", {"--replace"}).exit_code, 0);
  EXPECT_TRUE(work_.ReadFile("root/game/1_0_0/ZERATHYN_Data/level0") == level_v2_);
}

TEST_F(PublishToolTest, LauncherReleasesUseTheListFormAndUnderscoredPatchPaths) {
  work_.WriteFile("l1/launcher.exe", level_v1_);
  work_.WriteFile("l1/cef/locales/de.pak", "pak");
  work_.WriteFile("l2/launcher.exe", level_v2_);
  work_.WriteFile("l2/cef/locales/de.pak", "pak");
  // Launcher versions keep their dots inside the map but are underscored in every path: 1.0.1
  // lands in launcher/1_0_1 and its patches under patchs/1_0_0.
  ASSERT_EQ(Release("launcher", "1.0.0", "l1").exit_code, 0);
  const ToolRun run = Release("launcher", "1.0.1", "l2", {"--from", "1.0.0"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // The list form: files sit under "list", and "version" is a plain string rather than an entry.
  const Json::Value map = ReadJson(work_, "root/launcher/1_0_1/launcher_version_map.txt");
  EXPECT_EQ(map["version"].asString(), "1.0.1");
  EXPECT_EQ(map["list"]["cef/locales/de.pak"]["md5"].asString(), Md5Hex("pak"));
  EXPECT_EQ(map["list"]["launcher.exe"]["size"].asInt(), static_cast<int>(level_v2_.size()));
  EXPECT_TRUE(Exists(work_, "root/launcher/1_0_1/patchs/1_0_0/launcher.exe.patch"));
  const ToolRun verify = Publish(work_, {"verify", "--root", root(), "--kind", "launcher", "--version", "1.0.1"});
  EXPECT_EQ(verify.exit_code, 0) << verify.err;
  EXPECT_EQ(map["zrn"]["kind"].asString(), "launcher-map");
  EXPECT_EQ(ReadJson(work_, "root/launcher/1_0_1/patchs/1_0_0/patch_list.txt")["zrn"]["from"].asString(), "1_0_0");
}

// Launchers refuse a launcher map naming anything but their own files.
TEST_F(PublishToolTest, LauncherReleasesNameOnlyLauncherFiles) {
  work_.WriteFile("l1/launcher.exe", "exe");
  work_.WriteFile("l1/save/setting.json", "{}");
  // save/setting.json is not a launcher file, so the release fails and nothing of it is published.
  const ToolRun run = Release("launcher", "1.0.0", "l1");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("save/setting.json: the file name cannot be published (a launcher release names only"),
            std::string::npos)
      << run.err;
  EXPECT_FALSE(Exists(work_, "root/launcher/1_0_0"));
}

TEST_F(PublishToolTest, GateAnswerPointsAtThePublishedReleases) {
  work_.WriteFile("l1/launcher.exe", "exe");
  ASSERT_EQ(Release("game", "1_0_0", "v1").exit_code, 0);
  ASSERT_EQ(Release("game", "1_0_1", "v2").exit_code, 0);
  ASSERT_EQ(Release("launcher", "1.2.0", "l1").exit_code, 0);
  work_.WriteFile("trans.json", "{\"server\": \"eu\"}");
  // Two bases, one without and one with a trailing slash, each give exactly one slash before
  // game/1_0_0/.
  const ToolRun run = Publish(work_, {"gate", "--root", root(), "--base", "https://cdn.example:8443/zrn",
                                  "--base", "http://mirror.example/", "--game", "1_0_0", "--launcher", "1.2.0",
                                  "--next", "1_0_1", "--cdn", "--trans-to-game", work_.Join("trans.json")});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // The CDN field embeds the game map's text byte for byte, and Others is itself JSON text, parsed
  // on its own below.
  const Json::Value answer = ReadJson(work_, "root/gate/get/urls");
  ASSERT_EQ(answer["DlcAddr"].size(), 2u);
  EXPECT_EQ(answer["DlcAddr"][0].asString(), "https://cdn.example:8443/zrn/game/1_0_0/");
  EXPECT_EQ(answer["DlcAddr"][1].asString(), "http://mirror.example/game/1_0_0/");
  EXPECT_EQ(answer["CDN"].asString(), work_.ReadFile("root/game/1_0_0/version_map.txt"));
  Json::Value others;
  ASSERT_TRUE(ParseJson(answer["Others"].asString(), &others));
  EXPECT_EQ(others["DlcAddr"][0].asString(), "https://cdn.example:8443/zrn/launcher/1_2_0/");
  // --next fills PreDlcAddr for each base, and --trans-to-game copies the file's JSON into
  // TransToGame.
  EXPECT_EQ(others["PreDlcAddr"][1].asString(), "http://mirror.example/game/1_0_1/");
  EXPECT_EQ(others["PatchOption"].asInt(), 2);
  EXPECT_EQ(others["TransToGame"]["server"].asString(), "eu");

  struct Case {
    const char* name;
    std::vector<std::string> args;
    int exit_code;
    std::string message;
  };
  // Exit 1 for a request naming something unpublished or a base of another scheme; exit 2 for
  // command-line errors such as no --game or a non-integer --patch-option.
  const Case cases[] = {
      {"unpublished next release", {"--base", "https://a/", "--game", "1_0_0", "--next", "1_0_9"}, 1,
       "1_0_9 is not published"},
      {"base without http(s)", {"--base", "ftp://a/", "--game", "1_0_0"}, 1, "http:// or https://"},
      {"no game version", {"--base", "https://a/"}, 2, "--game is required"},
      {"bad patch option", {"--base", "https://a/", "--game", "1_0_0", "--patch-option", "two"}, 2, "integer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"gate", "--root", root()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ToolRun failed = Publish(work_, args);
    EXPECT_EQ(failed.exit_code, c.exit_code);
    EXPECT_NE(failed.err.find(c.message), std::string::npos) << failed.err;
  }
}

TEST_F(PublishToolTest, KeygenWritesAPemPairAndSignsEveryReleaseDocument) {
  const ToolRun keygen = Publish(work_, {"keygen", "--out", work_.Join("keys")});
  ASSERT_EQ(keygen.exit_code, 0) << keygen.err;
  const std::string privatePem = work_.Join("keys/publisher_private.pem");
  struct stat info {};
  ASSERT_EQ(::stat(privatePem.c_str(), &info), 0);
  // Only the owner may read and write the private key.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // The private key is never printed to stdout.
  EXPECT_EQ(keygen.out.find("PRIVATE"), std::string::npos);
  // openssl pkey must parse the private PEM, and with -pubin the public one.
  EXPECT_EQ(RunProgram(work_, "/usr/bin/openssl", {"pkey", "-in", privatePem, "-noout"}).exit_code, 0);
  EXPECT_EQ(RunProgram(work_, "/usr/bin/openssl", {"pkey", "-pubin", "-in", work_.Join("keys/publisher_public.pem"),
                                            "-noout"}).exit_code, 0);
  // A second keygen into the same folder fails rather than replace existing keys.
  const ToolRun again = Publish(work_, {"keygen", "--out", work_.Join("keys")});
  EXPECT_EQ(again.exit_code, 1);
  EXPECT_NE(again.err.find("never overwritten"), std::string::npos) << again.err;

  // The printed base64 key and the PEM file are the same key to a launcher.
  const std::string printed = keygen.out.substr(keygen.out.rfind(' ') + 1);
  // printed is the last word of stdout, cut at its newline; it and the public PEM file are each
  // loaded into their own verifier.
  SignatureVerifier byText, byPem;
  std::string problem;
  ASSERT_TRUE(byText.AddKey(printed.substr(0, printed.find('\n')), &problem)) << problem;
  ASSERT_TRUE(byPem.AddKey(work_.ReadFile("keys/publisher_public.pem"), &problem)) << problem;

  // With --key, each document below gets a .sig beside it: both game maps, the patch list, the
  // launcher map and the gate answer.
  ASSERT_EQ(Release("game", "1_0_0", "v1", {"--key", privatePem}).exit_code, 0);
  ASSERT_EQ(Release("game", "1_0_1", "v2", {"--from", "1_0_0", "--key", privatePem}).exit_code, 0);
  work_.WriteFile("l1/launcher.exe", "exe");
  ASSERT_EQ(Release("launcher", "1.0.0", "l1", {"--key", privatePem}).exit_code, 0);
  ASSERT_EQ(Publish(work_, {"gate", "--root", root(), "--base", "https://cdn.example/", "--game", "1_0_1",
                            "--next", "1_0_1", "--cdn", "--key", privatePem}).exit_code, 0);
  for (const char* document : {"game/1_0_0/version_map.txt", "game/1_0_1/version_map.txt",
                               "game/1_0_1/patchs/1_0_0/patch_list.txt", "launcher/1_0_0/launcher_version_map.txt",
                               "gate/get/urls"}) {
    const std::string bytes = work_.ReadFile(std::string("root/") + document);
    const std::string signature = work_.ReadFile(std::string("root/") + document + ".sig");
    EXPECT_EQ(byText.Verify(bytes, signature), SignatureVerifier::Check::kValid) << document;
    EXPECT_EQ(byPem.Verify(bytes, signature), SignatureVerifier::Check::kValid) << document;
  }

  // Published again without a key, a document loses its stale signature.
  ASSERT_EQ(Publish(work_, {"gate", "--root", root(), "--base", "https://cdn.example/", "--game", "1_0_0"})
                .exit_code, 0);
  // Rewriting urls without --key deletes the old urls.sig, which would no longer match.
  EXPECT_FALSE(Exists(work_, "root/gate/get/urls.sig"));
  // A public PEM given as --key is refused with exit 1.
  const ToolRun badKey = Release("game", "1_0_2", "v2", {"--key", work_.Join("keys/publisher_public.pem")});
  EXPECT_EQ(badKey.exit_code, 1);
  EXPECT_NE(badKey.err.find("not an Ed25519 private key"), std::string::npos) << badKey.err;
}

// One verification input and the Check it must yield.
struct VerifyCase {
  const char* name;
  std::string document;            // what the launcher received
  std::string signature;           // the ".sig" it received; "<good>" for the real one
  SignatureVerifier::Check expected;
};

TEST_F(PublishToolTest, SignatureChecksNameWhatIsWrong) {
  ASSERT_EQ(Publish(work_, {"keygen", "--out", work_.Join("keys")}).exit_code, 0);
  ASSERT_EQ(Publish(work_, {"keygen", "--out", work_.Join("other")}).exit_code, 0);
  ASSERT_EQ(Release("game", "1_0_0", "v1", {"--key", work_.Join("keys/publisher_private.pem")}).exit_code, 0);
  // 1_0_1 is signed by the other key, giving genuine signatures that the first key must still
  // reject.
  ASSERT_EQ(Release("game", "1_0_1", "v2", {"--key", work_.Join("other/publisher_private.pem")}).exit_code, 0);
  const std::string map = work_.ReadFile("root/game/1_0_0/version_map.txt");
  const std::string good = work_.ReadFile("root/game/1_0_0/version_map.txt.sig");
  std::string changed = map;
  // Flips one bit of the map's middle byte.
  changed[changed.size() / 2] ^= 1;
  std::string flipped = good;
  // Swaps the fourth character between 'A' and 'B', both base64 letters, so the signature stays
  // well formed while its bits change.
  flipped[3] = flipped[3] == 'A' ? 'B' : 'A';
  // The final line feed of a signature is optional; an empty signature is kMissing, while HTML,
  // the first 40 characters alone or '=' padding near the start are kMalformed.
  const VerifyCase cases[] = {
      {"genuine", map, good, SignatureVerifier::Check::kValid},
      {"genuine without the line feed", map, good.substr(0, good.size() - 1), SignatureVerifier::Check::kValid},
      {"one byte of the map changed", changed, good, SignatureVerifier::Check::kMismatch},
      {"signature bits changed", map, flipped, SignatureVerifier::Check::kMismatch},
      {"signed by another key", work_.ReadFile("root/game/1_0_1/version_map.txt"),
       work_.ReadFile("root/game/1_0_1/version_map.txt.sig"), SignatureVerifier::Check::kMismatch},
      {"signature of another document", map, work_.ReadFile("root/game/1_0_1/version_map.txt.sig"),
       SignatureVerifier::Check::kMismatch},
      {"missing", map, "", SignatureVerifier::Check::kMissing},
      {"an HTML page", map, "<html>404</html>", SignatureVerifier::Check::kMalformed},
      {"too short", map, good.substr(0, 40), SignatureVerifier::Check::kMalformed},
      {"padding inside", map, "A=" + good.substr(2), SignatureVerifier::Check::kMalformed},
  };
  SignatureVerifier verifier;
  std::string problem;
  ASSERT_TRUE(verifier.AddKey(work_.ReadFile("keys/publisher_public.pem"), &problem)) << problem;
  for (const VerifyCase& c : cases) EXPECT_EQ(verifier.Verify(c.document, c.signature), c.expected) << c.name;

  // A key that was meant but cannot be read still demands signatures.
  SignatureVerifier broken;
  // AddKey fails on text that is no key, yet the verifier still requires signatures and rejects
  // even the genuine pair; only a verifier given no key at all requires none.
  EXPECT_FALSE(broken.AddKey("not a key", &problem));
  EXPECT_TRUE(broken.RequiresSignatures());
  EXPECT_EQ(broken.Verify(map, good), SignatureVerifier::Check::kMismatch);
  EXPECT_FALSE(SignatureVerifier().RequiresSignatures());
}

// What a damaged signed release looks like to "verify --key": the file made
// so (removed when `content` is empty), the key verify is given, and the
// problems it must name.
struct SignedReleaseCase {
  const char* name;
  std::string file;  // under root/game/1_0_1; empty for none
  std::optional<std::string> content;
  const char* keys;
  std::vector<std::string> problems;
};

TEST_F(PublishToolTest, VerifyWithAKeyNamesEveryDocumentWithoutAValidSignature) {
  ASSERT_EQ(Publish(work_, {"keygen", "--out", work_.Join("keys")}).exit_code, 0);
  ASSERT_EQ(Publish(work_, {"keygen", "--out", work_.Join("other")}).exit_code, 0);
  const std::string privatePem = work_.Join("keys/publisher_private.pem");
  ASSERT_EQ(Release("game", "1_0_0", "v1", {"--key", privatePem}).exit_code, 0);
  ASSERT_EQ(Release("game", "1_0_1", "v2", {"--from", "1_0_0", "--key", privatePem}).exit_code, 0);
  const std::string release = "root/game/1_0_1/";
  const std::string map = work_.ReadFile(release + "version_map.txt");
  std::string changedMap = map;
  ASSERT_NE(changedMap.find('\t'), std::string::npos);
  // The ASSERT above guarantees a tab to replace; the signature covers bytes, so it no longer
  // matches.
  changedMap[changedMap.find('\t')] = ' ';  // still the same map to a reader
  const std::string mapProblem = "1_0_1/version_map.txt: signature ";
  const std::string listProblem = "1_0_1/patchs/1_0_0/patch_list.txt: signature ";

  // "signed" changes nothing and expects both signatures valid; the last case touches no file but
  // checks with the other public key, so both signed documents fail.
  const SignedReleaseCase cases[] = {
      {"signed", "", {}, "keys", {}},
      {"one map byte changed", "version_map.txt", changedMap, "keys", {mapProblem + "does not match"}},
      {"patch list signature missing", "patchs/1_0_0/patch_list.txt.sig", std::nullopt, "keys",
       {listProblem + "missing"}},
      {"map signature malformed", "version_map.txt.sig", "<html>404</html>", "keys",
       {mapProblem + "malformed"}},
      {"signed by another key", "", {}, "other", {mapProblem + "does not match", listProblem + "does not match"}},
  };
  for (const SignedReleaseCase& c : cases) {
    // Saved before the case alters the file and written back at the end of the loop, so every case
    // starts from the signed release.
    const std::string original = c.file.empty() ? "" : work_.ReadFile(release + c.file);
    if (c.content) {
      work_.WriteFile(release + c.file, *c.content);
    } else if (!c.file.empty()) {
      ASSERT_EQ(::unlink(work_.Join(release + c.file).c_str()), 0) << c.name;
    }
    const ToolRun run = Publish(work_, {"verify", "--root", root(), "--kind", "game", "--version", "1_0_1", "--key",
                                        work_.Join(std::string(c.keys) + "/publisher_public.pem")});
    if (c.problems.empty()) {
      EXPECT_EQ(run.exit_code, 0) << c.name << ": " << run.err;
      // 5 files, 1 patch and 2 signatures: the map and the patch list of 1_0_1.
      EXPECT_NE(run.out.find("checked 5 files, 1 patches and 2 signatures: all sound"), std::string::npos) << run.out;
    } else {
      EXPECT_EQ(run.exit_code, 1) << c.name;
      // The summary must carry the count of expected problems.
      EXPECT_NE(run.out.find(std::to_string(c.problems.size()) + " problems"), std::string::npos)
          << c.name << ": " << run.out << run.err;
    }
    for (const std::string& problem : c.problems) {
      EXPECT_NE(run.err.find(problem), std::string::npos) << c.name << ": " << run.err;
    }
    if (!c.file.empty()) work_.WriteFile(release + c.file, original);
  }

  // A key verify cannot use is refused before anything is checked.
  for (const std::string& key : {privatePem, work_.Join("keys/absent.pem")}) {
    const ToolRun run = Publish(work_, {"verify", "--root", root(), "--kind", "game", "--version", "1_0_1", "--key",
                                        key});
    EXPECT_EQ(run.exit_code, 1) << key;
    EXPECT_EQ(run.out.find("checked"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find(key + ": "), std::string::npos) << run.err;
  }
}

TEST(SignatureAddress, AddsSigToThePathBeforeTheQuery) {
  EXPECT_EQ(SignatureVerifier::SignatureAddress("version_map.txt"), "version_map.txt.sig");
  EXPECT_EQ(SignatureVerifier::SignatureAddress("patchs/1_0_0/patch_list.txt"), "patchs/1_0_0/patch_list.txt.sig");
  // ".sig" goes at the end of the path, before any query string, which is kept unchanged.
  EXPECT_EQ(SignatureVerifier::SignatureAddress("get/urls?key=a&udid=b"), "get/urls.sig?key=a&udid=b");
}

TEST_F(PublishToolTest, UsageErrorsExitWithTwo) {
  // Exit 2 for: no command, an unknown command, diff with two paths instead of three, --root
  // without its value, and a kind other than game or launcher.
  EXPECT_EQ(Publish(work_, {}).exit_code, 2);
  EXPECT_EQ(Publish(work_, {"publish"}).exit_code, 2);
  EXPECT_EQ(Publish(work_, {"diff", "a", "b"}).exit_code, 2);
  EXPECT_EQ(Publish(work_, {"release", "--root"}).exit_code, 2);
  EXPECT_EQ(Publish(work_, {"verify", "--root", root(), "--kind", "dlc", "--version", "1_0_0"}).exit_code, 2);
}

}  // namespace
}  // namespace zrn::test
