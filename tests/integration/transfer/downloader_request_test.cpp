// Requests into memory and telemetry posts against the fault server.
#include <gtest/gtest.h>

#include "tests/integration/transfer/transfer_doubles.h"
#include "tests/support/fault_server.h"
#include "transfer/transfer_names.h"

namespace zrn::test {
namespace {

using namespace zrn::transfer;

// Holds only the last callback delivery, since each delivery overwrites every field. Until a
// callback runs, code stays 99 and calls stays 0, so NoCallbackOnceStopped can tell that nothing
// arrived.
struct MemoryOutcome {
  int32_t id = 0;
  int32_t code = 99;
  std::string address;
  std::string data;
  std::string message;
  int calls = 0;
};

class RequestTest : public DownloaderFixture {
 protected:
  void SetUp() override {
    DownloaderFixture::SetUp();
    // This is set before Initialize, which hands config_ to the downloader.
    // PostToCollectorIsJsonPostAndToAttributionAGetWithQuery expects the attribution GET to reach
    // first_ at "/v1/adjust?...".
    config_.attributionUrl = first_.BaseUrl() + "v1/adjust";
    Initialize();
  }
  // Requests `path` with id 8, as a POST when `body` is non-empty (see BodyMakesItAPost...). The
  // result is DownloadMemory's return value, which the tests expect to be true even when every
  // attempt fails or the engine is stopped.
  bool Fetch(const std::string& path, const std::string& body = "") {
    return downloader_.DownloadMemory(
        path, body,
        [this](int32_t id, int32_t code, const std::string& address, const char* data, size_t length,
               const std::string& message) {
          // The bytes arrive as a pointer and a length, so they are copied into a string the test
          // can compare after the callback returns. calls is carried over from the previous value.
          memory_ = {id, code, address, std::string(data, length), message, memory_.calls + 1};
        },
        8);
  }
  // These are two independent servers. Each test picks which of them serve as mirrors, and in what
  // order, through SetMirrors.
  FaultServer first_;
  FaultServer second_;
  MemoryOutcome memory_;
};

// first_ has no such file and answers 404 each time. The counts show three tries on the first
// mirror before the second mirror answers on its first try, and only one callback reports the
// JSON.
TEST_F(RequestTest, NotFoundOnFirstMirrorThenJsonOnSecond) {
  second_.SetFile("version_map.txt", R"({"version":"1_2_3"})");
  downloader_.SetMirrors({first_.BaseUrl(), second_.BaseUrl()});
  EXPECT_TRUE(Fetch("version_map.txt"));
  EXPECT_EQ(memory_.calls, 1);
  EXPECT_EQ(memory_.code, kCodeOk);
  EXPECT_EQ(memory_.message, "");
  EXPECT_EQ(memory_.id, 8);
  EXPECT_EQ(memory_.data, R"({"version":"1_2_3"})");
  EXPECT_EQ(first_.RequestsFor("version_map.txt").size(), 3u);
  EXPECT_EQ(second_.RequestsFor("version_map.txt").size(), 1u);
  EXPECT_EQ(second_.RequestsFor("version_map.txt")[0].method, "GET");
}

// name becomes the instance's suffix; fault is added to both servers, and message is the text the
// callback must report.
struct BadAnswerCase {
  const char* name;
  Fault fault;
  std::string message;
};

class BadAnswerTest : public RequestTest, public ::testing::WithParamInterface<BadAnswerCase> {};

// Even a 200 counts as a failure here (an HTML page or an empty body), and the message is just the
// status number. Both mirrors take three requests each before the single failing callback.
TEST_P(BadAnswerTest, EveryAttemptFailsWithTheStatusOrCurlText) {
  first_.AddFault("gate", GetParam().fault);
  second_.AddFault("gate", GetParam().fault);
  downloader_.SetMirrors({first_.BaseUrl(), second_.BaseUrl()});
  EXPECT_TRUE(Fetch("gate"));
  EXPECT_EQ(memory_.code, kCodeStartFailed);
  EXPECT_EQ(memory_.message, GetParam().message);
  EXPECT_EQ(memory_.data, GetParam().fault.body);  // what the last attempt received
  EXPECT_EQ(first_.RequestsFor("gate").size(), 3u);
  EXPECT_EQ(second_.RequestsFor("gate").size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadAnswerTest,
    ::testing::Values(
        BadAnswerCase{"HtmlPage", {.kind = Fault::Kind::kStatus, .status = 200, .body = "<html>maintenance</html>"}, "200"},
        BadAnswerCase{"EmptyBody", {.kind = Fault::Kind::kStatus, .status = 200, .body = ""}, "200"},
        BadAnswerCase{"ServerError", {.kind = Fault::Kind::kStatus, .status = 502, .body = "{}"}, "502"}),
    [](const auto& info) { return std::string(info.param.name); });

// With the only mirror unreachable there is no status to report, so the message is libcurl's error
// text instead.
TEST_F(RequestTest, UnreachableMirrorGivesCurlErrorText) {
  downloader_.SetMirrors({"http://127.0.0.1:1/"});
  EXPECT_TRUE(Fetch("gate"));
  EXPECT_EQ(memory_.code, kCodeStartFailed);
  EXPECT_EQ(memory_.message, "Couldn't connect to server");
}

// The label is path + "/" + body, so "api" and "k=v" give "api/k=v", while the server sees a POST
// carrying the body.
TEST_F(RequestTest, BodyMakesItAPostAndTheLabelJoinsPathAndBody) {
  first_.SetFile("api", "{}");
  downloader_.SetMirrors({first_.BaseUrl()});
  EXPECT_TRUE(Fetch("api", "k=v"));
  EXPECT_EQ(memory_.code, kCodeOk);
  EXPECT_EQ(memory_.address, "api/k=v");
  const auto requests = first_.RequestsFor("api");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].body, "k=v");
}

// A collector URL keeps its query and gets the JSON as a POST body. For attributionAddress (first_
// + "v1/adjust") the body becomes the query of a GET. The fault server has no "v1/adjust" file, so
// it answers 404 with its error page, which lastResponse keeps.
TEST_F(RequestTest, PostToCollectorIsJsonPostAndToAttributionAGetWithQuery) {
  downloader_.PostJson(R"({"event":"click"})", first_.BaseUrl() + "track?token=abc");
  downloader_.PostJson("a=1&b=2", downloader_.attributionAddress());
  const auto requests = first_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/track?token=abc");
  EXPECT_EQ(requests[0].contentType, "application/json; charset=UTF-8");
  EXPECT_EQ(requests[0].body, R"({"event":"click"})");
  EXPECT_EQ(requests[1].method, "GET");
  EXPECT_EQ(requests[1].target, "/v1/adjust?a=1&b=2");
  EXPECT_EQ(downloader_.lastResponse(), "<html><body><h1>Error</h1></body></html>");
}

// With false, QueuePost only queues, and each SendQueuedPost sends at most one post. The order
// observed is address "a" before "b", and per address the queueing order. The fourth call sends
// nothing; with true, the post goes out at once.
TEST_F(RequestTest, QueuedPostsGoOneAtATimeAddressesInOrder) {
  const std::string b = first_.BaseUrl() + "b";
  const std::string a = first_.BaseUrl() + "a";
  downloader_.QueuePost("1", b, false);
  downloader_.QueuePost("2", a, false);
  downloader_.QueuePost("3", a, false);
  EXPECT_TRUE(downloader_.IsBusy());
  EXPECT_TRUE(first_.Requests().empty());
  std::vector<std::string> sent;
  for (int i = 0; i < 4; ++i) {
    downloader_.SendQueuedPost();
    const auto requests = first_.Requests();
    // The latest request is recorded after every call, so a repeated entry means that call sent
    // nothing.
    sent.push_back(requests.empty() ? "" : requests.back().path + ":" + requests.back().body);
  }
  EXPECT_EQ(sent, (std::vector<std::string>{"a:2", "a:3", "b:1", "b:1"}));
  EXPECT_FALSE(downloader_.IsBusy());
  downloader_.QueuePost("now", a, true);
  EXPECT_EQ(first_.Requests().back().body, "now");
}

TEST_F(RequestTest, NoCallbackOnceStopped) {
  downloader_.SetMirrors({first_.BaseUrl()});
  downloader_.StopRunning();
  EXPECT_TRUE(Fetch("gate"));
  EXPECT_EQ(memory_.calls, 0);
}

}  // namespace
}  // namespace zrn::test
