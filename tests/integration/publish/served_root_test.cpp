// A published root served by a real nginx with the tool's locations: the
// gate answer for any query, maps and files with byte ranges over HTTP/2,
// staging folders never served; and the operator's template passes nginx -t.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <memory>

#include "files/file_io.h"
#include "tests/support/nginx_server.h"
#include "tests/support/temp_folder.h"
#include "tools/publish/publish_commands.h"

// environ is handed to posix_spawnp in the run helper below, so openssl and nginx inherit the
// test's environment.
extern char** environ;

namespace zrn::test {
namespace {

// status and http_version are filled by curl_easy_getinfo after the transfer; they stay 0 when
// curl never got that far.
struct Response {
  long status = 0;
  long http_version = 0;
  std::string body;
};

// curl write callback: it appends each chunk to the std::string passed as CURLOPT_WRITEDATA.
// Returning size * count tells curl every byte was taken; any other count would end the transfer
// with a write error.
size_t Collect(char* data, size_t size, size_t count, void* body) {
  static_cast<std::string*>(body)->append(data, size * count);
  return size * count;
}

// One GET per call on a fresh handle, freed by the unique_ptr on return. The server's own CA file
// is trusted, and CURL_HTTP_VERSION_2TLS asks for HTTP/2 over TLS. curl may still settle on
// HTTP/1.1, which is why callers check http_version. An empty range fetches the whole body.
Response Get(const NginxServer& server, const std::string& path, const std::string& range = "") {
  Response response;
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  const std::string url = server.BaseUrl() + path;
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_CAINFO, server.caFile().c_str());
  curl_easy_setopt(curl.get(), CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_2TLS);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &response.body);
  // curl ranges are inclusive, so "10-14" asks for five bytes.
  if (!range.empty()) curl_easy_setopt(curl.get(), CURLOPT_RANGE, range.c_str());
  EXPECT_EQ(curl_easy_perform(curl.get()), CURLE_OK) << url;
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &response.status);
  curl_easy_getinfo(curl.get(), CURLINFO_HTTP_VERSION, &response.http_version);
  return response;
}

// Output is discarded; the error text is shown only when the command fails. The code is returned
// so callers can ASSERT on it.
int Publish(const std::vector<std::string>& words) {
  std::ostringstream out, err;
  const int code = publish::RunPublishCommand(words, out, err);
  EXPECT_EQ(code, 0) << err.str();
  return code;
}

std::string ToolFile(const std::string& name) { return std::string(ZRN_PUBLISH_TOOL_DIR) + "/" + name; }

// Yields an empty string when the file cannot be read, which is why callers assert non-empty.
std::string ReadToolFile(const std::string& name) {
  std::string text;
  EXPECT_TRUE(ReadWholeFile(ToolFile(name), &text)) << name;
  return text;
}

TEST(ServedRootTest, NginxServesGateAndContentOfAPublishedRoot) {
  TempFolder work;
  // nginx's workers run as an unprivileged user when the tests run as root.
  ASSERT_EQ(::chmod(work.path().c_str(), 0755), 0);
  work.WriteFile("v1/ZERATHYN.exe", std::string(100000, 'g'));
  work.WriteFile("v1/ZERATHYN_Data/level0", "0123456789abcdefghij");
  const std::string root = work.Join("root");
  ASSERT_EQ(Publish({"release", "--root", root, "--kind", "game", "--version", "1_0_0", "--files", work.Join("v1")}), 0);
  // Written after publishing so a staging folder really lies under the served root; the request
  // below must still get 404.
  work.WriteFile("root/game/.staging-1_0_1-1/version_map.txt", "{}");

  NginxOptions options;
  options.documentRoot = root;
  options.extraLocations = ReadToolFile("nginx_locations.conf");
  ASSERT_FALSE(options.extraLocations.empty());
  NginxServer server(options);
  // The gate is written only once the server runs, because it embeds BaseUrl.
  ASSERT_EQ(Publish({"gate", "--root", root, "--base", server.BaseUrl(), "--game", "1_0_0", "--cdn"}), 0);

  // The body must equal the static file, so the query string plays no part in the answer.
  const Response gate = Get(server, "gate/get/urls?key=WIN10_&udid=0123&is_qa=true");
  EXPECT_EQ(gate.status, 200);
  EXPECT_EQ(gate.http_version, CURL_HTTP_VERSION_2_0);
  EXPECT_EQ(gate.body, work.ReadFile("root/gate/get/urls"));
  EXPECT_NE(gate.body.find(server.BaseUrl() + "game/1_0_0/"), std::string::npos);

  const Response map = Get(server, "game/1_0_0/version_map.txt?t=4711");
  EXPECT_EQ(map.status, 200);
  EXPECT_EQ(map.body, work.ReadFile("root/game/1_0_0/version_map.txt"));

  // Bytes 10 to 14 of "0123456789abcdefghij" are "abcde", answered with 206 Partial Content.
  const Response part = Get(server, "game/1_0_0/ZERATHYN_Data/level0", "10-14");
  EXPECT_EQ(part.status, 206);
  EXPECT_EQ(part.body, "abcde");

  EXPECT_EQ(Get(server, "game/.staging-1_0_1-1/version_map.txt").status, 404);
  // No 0_9_0 release exists, so this patch list is absent.
  EXPECT_EQ(Get(server, "game/1_0_0/patchs/0_9_0/patch_list.txt").status, 404);
}

TEST(ServedRootTest, OperatorTemplateIsAValidConfiguration) {
  TempFolder work;
  std::string config = ReadToolFile("nginx.conf.template");
  ASSERT_FALSE(config.empty());
  // A throw-away certificate so nginx -t can load the TLS files.
  const std::vector<std::string> openssl = {"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-subj",
                                            "/CN=localhost", "-days", "1", "-keyout", work.Join("key.pem"),
                                            "-out", work.Join("cert.pem")};
  const std::vector<std::pair<std::string, std::string>> fills = {
      {"@PREFIX@", work.path()},         {"@PORT@", "8443"},
      {"@SERVER_NAME@", "localhost"},    {"@CERT@", work.Join("cert.pem")},
      {"@KEY@", work.Join("key.pem")},   {"@ROOT@", work.Join("root")},
      {"@LOCATIONS@", ToolFile("nginx_locations.conf")}};
  for (const auto& [placeholder, value] : fills) {
    // Each search restarts at the front, so every occurrence is replaced, as long as no value
    // contains its own placeholder.
    for (size_t at = config.find(placeholder); at != std::string::npos; at = config.find(placeholder)) {
      config.replace(at, placeholder.size(), value);
    }
  }
  // Any '@' left over would be a placeholder with no entry in fills.
  EXPECT_EQ(config.find('@'), std::string::npos);
  work.WriteFile("nginx.conf", config);
  // Writing .keep makes the tmp folder exist under the prefix before nginx runs.
  work.WriteFile("tmp/.keep", "");
  // Spawns the command through a PATH search and waits for it. It returns the exit status, or -1
  // when the spawn fails or the child does not exit normally. words is taken by value so data()
  // yields mutable char* for argv.
  auto run = [&](std::vector<std::string> words) {
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  // The certificate and key must exist before nginx -t reads the config that names them.
  ASSERT_EQ(run(openssl), 0);
  // -t only checks the configuration, -p sets the prefix and -e the early error log, whose text is
  // shown on failure.
  EXPECT_EQ(run({"nginx", "-t", "-q", "-p", work.path(), "-e", work.Join("error.log"), "-c", work.Join("nginx.conf")}),
            0)
      << work.ReadFile("error.log");
}

}  // namespace
}  // namespace zrn::test
