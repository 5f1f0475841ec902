// The demo publisher (tools/demo) as its operator runs it: a small seeded
// demo game and launcher published, served by nginx over HTTPS with the
// demo's own certificate authority, collector and attribution endpoints that
// log what they receive, and a launcher folder whose "setting.json" points
// at all of it.
#include <curl/curl.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <json/json.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "config/gate_settings.h"
#include "files/file_io.h"
#include "files/md5.h"
#include "tests/support/loopback_port.h"
#include "tests/support/temp_folder.h"

// Declared here so that posix_spawn can hand the test's own environment to each child it starts.
extern char** environ;

namespace zrn::test {
namespace {

// status is the child's exit code, 128 plus the signal number when a signal ended it, or -1 when
// the spawn itself failed; output holds its stdout and stderr together.
struct ProgramRun {
  int status = -1;
  std::string output;
};

// Runs argv (no shell) to its end, its output collected through a file.
ProgramRun RunProgram(const std::vector<std::string>& argv, const TempFolder& logs) {
  // Every run in the same folder writes "run.log", and the open below truncates it. Runs that
  // share a folder must therefore not overlap, and output holds only the latest run.
  const std::string log = logs.Join("run.log");
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's stdout is opened on the log, and stderr is then made a copy of it. Both streams
  // land in one file in the order they were written.
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  ProgramRun run;
  // posix_spawn does no PATH search, so argv[0] must be a full path. This is why the callers name
  // "/usr/bin/diff" and BinDir() programs in full.
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) {
    int status = 0;
    // waitpid is retried when a signal interrupts it, so the child's status is not lost.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // For example, a child killed by SIGKILL (9) reports 137, the same number a shell gives.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  run.output = logs.ReadFile("run.log");
  return run;
}

// result is the transfer's curl code. status and httpVersion are read after the transfer and stay
// 0 when no response arrived, as on a failed certificate check.
struct Response {
  CURLcode result = CURLE_OK;
  long status = 0;
  long httpVersion = 0;
  std::string body;
};

// Write callback for libcurl. Returning size * count tells curl that every byte was taken; any
// other count would abort the transfer.
size_t Collect(char* data, size_t size, size_t count, void* body) {
  static_cast<std::string*>(body)->append(data, size * count);
  return size * count;
}

// A request as the launcher makes it: certificates verified, the demo's
// authority trusted when `caFile` is given (else only the system store).
Response Fetch(const std::string& url, const std::string& caFile, const std::string& postBody = "",
               bool post = false) {
  Response response;
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  if (!caFile.empty()) curl_easy_setopt(curl.get(), CURLOPT_CAINFO, caFile.c_str());
  // Asks for HTTP/2 over TLS. curl falls back to HTTP/1.1 when the server does not offer it, so a
  // test must check httpVersion to know which one was used.
  curl_easy_setopt(curl.get(), CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_2TLS);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &response.body);
  // A 20-second cap on the whole transfer keeps a stalled server from hanging the suite.
  curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, 20L);
  // The header list is built on every call but attached only to a POST. The unique_ptr frees it
  // once the transfer is done.
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(
      curl_slist_append(nullptr, "Content-Type: application/json; charset=UTF-8"), curl_slist_free_all);
  if (post) {
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
    // Setting POSTFIELDS makes the request a POST. curl reads postBody in place, and postBody
    // stays alive until curl_easy_perform returns.
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, postBody.c_str());
  }
  response.result = curl_easy_perform(curl.get());
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &response.status);
  curl_easy_getinfo(curl.get(), CURLINFO_HTTP_VERSION, &response.httpVersion);
  return response;
}

// A parse failure is a non-fatal expectation that prints the text. The caller still gets whatever
// value holds and carries on.
Json::Value ParseJson(const std::string& text) {
  Json::Value value;
  std::string errors;
  std::istringstream in(text);
  Json::CharReaderBuilder builder;
  EXPECT_TRUE(Json::parseFromStream(builder, in, &value, &errors)) << errors << "\n" << text;
  return value;
}

// Splits on newlines. A trailing newline adds no empty last line, so back() is the last real entry
// of a log.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// One demo is made and served for the whole suite, and every test shares it. A test that repoints
// the gate must put it back as the other tests expect it.
class DemoPublisher : public ::testing::Test {
 protected:
  // A failure here would not stop the tests. The two publisher results are therefore kept and
  // asserted in SetUp, so each test fails with the publisher's output.
  static void SetUpTestSuite() {
    work_ = new TempFolder();
    // The port chosen once is given to "make", so the published gate addresses agree with Base().
    port_ = FreeLoopbackPort();
    // A stand-in launcher folder: the publisher only moves its bytes around.
    work_->WriteFile("install/launcher.exe", "#!/bin/sh\nexit 0\n" + std::string(4096, 'L'));
    ::chmod(work_->Join("install/launcher.exe").c_str(), 0755);
    work_->WriteFile("install/SourceHanSansCNRegular.ttf", std::string(2048, 'F'));
    made_ = new ProgramRun(Publisher("make", {"--bin", BinDir(), "--launcher-files", work_->Join("install"), "--size",
                               "3M", "--files", "24", "--seed", "7", "--port", std::to_string(port_)}));
    // The server must keep running across tests until TearDownTestSuite stops it.
    started_ = new ProgramRun(Publisher("start"));
  }
  static void TearDownTestSuite() {
    (void)Publisher("stop");
    delete started_;
    delete made_;
    delete work_;
  }
  void SetUp() override {
    ASSERT_EQ(made_->status, 0) << made_->output;
    ASSERT_EQ(started_->status, 0) << started_->output;
  }

  // demo_publisher.sh COMMAND --dir <demo> ARGS...
  static ProgramRun Publisher(const std::string& command, const std::vector<std::string>& args = {}) {
    std::vector<std::string> argv{SourceDir() + "/tools/demo/demo_publisher.sh", command, "--dir", Demo()};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, *work_);
  }
  static std::string Demo() { return work_->Join("demo"); }
  // Ends with a slash, because callers append paths such as "gate/" directly.
  static std::string Base() { return "https://127.0.0.1:" + std::to_string(port_) + "/"; }
  static std::string CaFile() { return Demo() + "/server/ca.pem"; }

  // These are allocated on the heap so they outlive each test, and they are deleted in
  // TearDownTestSuite.
  static TempFolder* work_;
  static ProgramRun* made_;
  static ProgramRun* started_;
  static int port_;
};

TempFolder* DemoPublisher::work_ = nullptr;
ProgramRun* DemoPublisher::made_ = nullptr;
ProgramRun* DemoPublisher::started_ = nullptr;
int DemoPublisher::port_ = 0;

TEST_F(DemoPublisher, GateAnswerIsServedOverHttpsWithTheDemoAuthority) {
  const Response gate = Fetch(Base() + "gate/get/urls?key=WIN10_&udid=abc", CaFile());
  ASSERT_EQ(gate.result, CURLE_OK) << curl_easy_strerror(gate.result);
  EXPECT_EQ(gate.status, 200);
  // Checks that HTTP/2 was actually negotiated, not just requested.
  EXPECT_EQ(gate.httpVersion, CURL_HTTP_VERSION_2_0);
  const Json::Value answer = ParseJson(gate.body);
  ASSERT_TRUE(answer["DlcAddr"].isArray());
  EXPECT_EQ(answer["DlcAddr"][0].asString(), Base() + "game/1_0_1/");
  // "Others" is JSON carried as a string inside the answer, so it is parsed a second time.
  const Json::Value others = ParseJson(answer["Others"].asString());
  EXPECT_EQ(others["DlcAddr"][0].asString(), Base() + "launcher/1_0_1/");
  EXPECT_EQ(others["PreDlcAddr"][0].asString(), Base() + "game/1_0_2/");
  EXPECT_EQ(others["ActivityAddr"].asString(), Base() + "activity/");

  // The addresses lead to the published maps.
  const Response map = Fetch(answer["DlcAddr"][0].asString() + "version_map.txt", CaFile());
  EXPECT_EQ(map.status, 200);
  EXPECT_EQ(map.body, work_->ReadFile("demo/root/game/1_0_1/version_map.txt"));
  const Response page = Fetch(others["ActivityAddr"].asString(), CaFile());
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("Version 1.0.1"), std::string::npos);
  EXPECT_NE(page.body.find("Coming next: version 1.0.2"), std::string::npos);
}

TEST_F(DemoPublisher, ServerIsNotTrustedWithoutTheDemoAuthority) {
  // An empty caFile leaves only the system store. The demo authority is not in it, so verification
  // fails before any response arrives.
  const Response gate = Fetch(Base() + "gate/get/urls?key=x", "");
  EXPECT_EQ(gate.result, CURLE_PEER_FAILED_VERIFICATION) << curl_easy_strerror(gate.result);
}

TEST_F(DemoPublisher, EveryReleaseVerifiesAndLaterGameReleasesCarryPatches) {
  const std::vector<std::pair<std::string, std::string>> releases{
      {"game", "1_0_0"}, {"game", "1_0_1"}, {"game", "1_0_2"}, {"launcher", "1.0.0"}, {"launcher", "1.0.1"}};
  for (const auto& [kind, version] : releases) {
    // Each published release is checked by zrn-publish itself. Its report must say "all sound" as
    // well as exit with 0.
    const ProgramRun verify = RunProgram({BinDir() + "/zrn-publish", "verify", "--root", Demo() + "/root", "--kind", kind,
                                   "--version", version},
                                  *work_);
    EXPECT_EQ(verify.status, 0) << kind << " " << version << ": " << verify.output;
    EXPECT_NE(verify.output.find("all sound"), std::string::npos) << verify.output;
  }
  for (const char* list : {"game/1_0_1/patchs/1_0_0/patch_list.txt", "game/1_0_2/patchs/1_0_1/patch_list.txt",
                           "launcher/1_0_1/patchs/1_0_0/patch_list.txt"}) {
    const Json::Value patches = ParseJson(work_->ReadFile(std::string("demo/root/") + list));
    // At least two members: one patch plus the list's version entry.
    EXPECT_GE(patches.size(), 2u) << list << " lists its patches and version";
  }
}

TEST_F(DemoPublisher, CollectorAndAttributionLogWhatTheyReceive) {
  const std::string record = R"({"action":"install","game_id":"10064","log_type":"tkrolepcstarteruiclick"})";
  // The collector takes the record as a JSON POST and answers 204 with no body.
  const Response track = Fetch(Base() + "track?token=t0k3n", CaFile(), record, true);
  ASSERT_EQ(track.result, CURLE_OK);
  EXPECT_EQ(track.status, 204);
  const std::string query = "activity_kind=pc_starter&event_name=click_launch_start_open&cpu_type=CPU%20x";
  // The attribution endpoint takes its event as a GET query. The space in cpu_type arrives
  // percent-encoded, and the log must keep it exactly as sent.
  const Response adjust = Fetch(Base() + "v1/adjust?" + query, CaFile());
  EXPECT_EQ(adjust.status, 204);

  // Each log line is one JSON object. The last line must be the request just made, which holds
  // only while no other test writes to the endpoints at the same time.
  const std::vector<std::string> collected = Lines(work_->ReadFile("demo/server/collector.log"));
  ASSERT_FALSE(collected.empty());
  const Json::Value entry = ParseJson(collected.back());
  EXPECT_EQ(entry["body"].asString(), record);
  EXPECT_EQ(entry["uri"].asString(), "/track?token=t0k3n");
  const std::vector<std::string> attributed = Lines(work_->ReadFile("demo/server/attribution.log"));
  ASSERT_FALSE(attributed.empty());
  EXPECT_EQ(ParseJson(attributed.back())["query"].asString(), query);
}

TEST_F(DemoPublisher, LauncherFolderPointsAtTheDemo) {
  const ProgramRun folder = Publisher("launcher-folder", {"--out", work_->Join("launcher")});
  ASSERT_EQ(folder.status, 0) << folder.output;
  GateSettings settings;
  ASSERT_TRUE(settings.Load(work_->Join("launcher/save/setting.json")));
  EXPECT_EQ(settings.GateURLs, std::vector<std::string>{Base() + "gate/"});
  // rfind with position 0 is a prefix test; a token follows the prefix.
  EXPECT_EQ(settings.TrackURL.rfind(Base() + "track?token=", 0), 0u) << settings.TrackURL;
  EXPECT_EQ(settings.ActivityURL, Base() + "activity/");
  EXPECT_EQ(settings.CaFile, CaFile());
  EXPECT_EQ(work_->ReadFile("launcher/launcher.exe"), work_->ReadFile("install/launcher.exe"));
  // A new launcher folder starts from the oldest launcher release, so it has something to update.
  EXPECT_EQ(work_->ReadFile("launcher/launcher_version_map.txt"),
            work_->ReadFile("demo/root/launcher/1_0_0/launcher_version_map.txt"));

  // A folder that is not a launcher folder is never replaced.
  work_->WriteFile("precious/notes.txt", "keep");
  // Without this refusal, the script could overwrite a folder that is not a launcher folder.
  EXPECT_NE(Publisher("launcher-folder", {"--out", work_->Join("precious")}).status, 0);
  EXPECT_EQ(work_->ReadFile("precious/notes.txt"), "keep");
}

TEST_F(DemoPublisher, RunningAgainReusesTheReleasesAndRestartsTheServer) {
  // Runs "make" again without "--port". The two "up to date" messages show that nothing was
  // generated or published again. The fetch at Base() then shows the restarted server is back on
  // the port of the first "make".
  const ProgramRun again = Publisher("make", {"--bin", BinDir(), "--launcher-files", work_->Join("install"), "--size", "3M",
                               "--files", "24", "--seed", "7"});
  ASSERT_EQ(again.status, 0) << again.output;
  EXPECT_NE(again.output.find("game data up to date"), std::string::npos) << again.output;
  EXPECT_NE(again.output.find("published releases up to date"), std::string::npos) << again.output;
  const ProgramRun restarted = Publisher("start");
  ASSERT_EQ(restarted.status, 0) << restarted.output;
  EXPECT_EQ(Fetch(Base() + "gate/get/urls?key=x", CaFile()).status, 200);
}

TEST_F(DemoPublisher, GateCanBePointedAtAnotherRelease) {
  ASSERT_EQ(Publisher("gate", {"--game", "1_0_0"}).status, 0);
  const Json::Value answer = ParseJson(Fetch(Base() + "gate/get/urls?key=x", CaFile()).body);
  EXPECT_EQ(answer["DlcAddr"][0].asString(), Base() + "game/1_0_0/");
  // With no "--next", the gate offers no pre-download address.
  EXPECT_FALSE(ParseJson(answer["Others"].asString()).isMember("PreDlcAddr"));
  EXPECT_NE(Publisher("gate", {"--game", "9_9_9"}).status, 0) << "an unpublished release is refused";
  // Restores the gate the other tests expect: 1_0_1 offered and 1_0_2 as the next release.
  ASSERT_EQ(Publisher("gate", {"--game", "1_0_1", "--next", "1_0_2"}).status, 0);
}

// The generator: the same seed gives the same bytes; the next step changes
// some files, keeps most, and adds and drops a few.
TEST(DemoData, SeededStepsAreReproducibleAndChangeLikeUpdates) {
  TempFolder work;
  // Seed, size and count are fixed, so only the output folder and the step change between calls.
  auto generate = [&](const std::string& out, int step) {
    return RunProgram({BinDir() + "/zrn-demo-data", "--out", work.Join(out), "--step", std::to_string(step),
                       "--seed", "11", "--size", "2M", "--files", "60"},
                      work);
  };
  ASSERT_EQ(generate("a", 1).status, 0);
  ASSERT_EQ(generate("b", 1).status, 0);
  ASSERT_EQ(generate("c", 2).status, 0);
  // "diff -rq" exits with 0 only when the two trees are identical.
  const ProgramRun same = RunProgram({"/usr/bin/diff", "-rq", work.Join("a"), work.Join("b")}, work);
  EXPECT_EQ(same.status, 0) << same.output;
  const std::vector<std::string> changes = Lines(RunProgram({"/usr/bin/diff", "-rq", work.Join("a"), work.Join("c")}, work).output);
  int differ = 0, only = 0;
  // diff reports either "Files ... differ" or "Only in ...". The conditional chooses which counter
  // to increment. For example, 12 changed files and 3 added ones give differ 12 and only 3.
  for (const std::string& line : changes) (line.find(" differ") != std::string::npos ? differ : only)++;
  EXPECT_GT(differ, 5);
  EXPECT_LT(differ, 50) << "most files stay as they were";
  EXPECT_GT(only, 0) << "files are added or removed";

  // "a" already exists from the first call, so even a valid step must fail.
  EXPECT_NE(generate("a", 0).status, 0) << "an existing folder is not written over";
  // A negative step is rejected with exit status 2, which the test expects exactly.
  EXPECT_EQ(RunProgram({BinDir() + "/zrn-demo-data", "--out", work.Join("d"), "--step", "-1"}, work).status, 2);
}

}  // namespace
}  // namespace zrn::test
