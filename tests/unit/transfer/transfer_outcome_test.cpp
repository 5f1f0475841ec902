/*
 * Checks how each kind of TransferOutcome becomes the code and message pair reported for a file
 * download and for a request. A table of OutcomeCase rows drives one parameterized test that
 * compares all four accessors against the expected values, and each row's name becomes its test's
 * name. A separate test checks that open-failure and start-failure texts are cut to one less than
 * CURL_ERROR_SIZE characters.
 */
#include "transfer/transfer_outcome.h"

#include <gtest/gtest.h>

#include <string>

#include "transfer/transfer_names.h"

namespace zrn {
namespace {

using namespace transfer;
using Category = TransferOutcome::Category;

// One table row: the outcome under test, the file-side and request-side code and message it must
// give, and the name that labels the generated test.
struct OutcomeCase {
  const char* name;
  TransferOutcome outcome;
  int32_t fileCode;
  std::string fileMessage;
  int32_t requestCode;
  std::string requestMessage;
};

// The outcome is taken by value, so the caller's copy keeps its status; this lets a row use a
// factory that takes no status and still set one.
TransferOutcome WithStatus(TransferOutcome outcome, long status) {
  outcome.httpStatus = status;
  return outcome;
}

class TransferOutcomeTexts : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(TransferOutcomeTexts, BecomeTheRequestersCodesAndMessages) {
  const OutcomeCase& c = GetParam();
  EXPECT_EQ(c.outcome.FileCode(), c.fileCode);
  EXPECT_EQ(c.outcome.FileMessage(), c.fileMessage);
  EXPECT_EQ(c.outcome.RequestCode(), c.requestCode);
  EXPECT_EQ(c.outcome.RequestMessage(), c.requestMessage);
}

// Each row pins one category. E.g. Network expects file code -3 with "7,0,Failed to connect"
// (result 7, status 0, then the text), while the request side gets -2 and libcurl's text for that
// result. RefusedBody has no target text, so its request message falls back to the status "200".
INSTANTIATE_TEST_SUITE_P(
    Cases, TransferOutcomeTexts,
    ::testing::Values(
        OutcomeCase{"Ok", TransferOutcome::Ok(), 0, "", 0, ""},
        OutcomeCase{"NoMirror", TransferOutcome::Of(Category::kNoMirror), -1, kMsgNoFileMirror, -1,
                    kMsgNoMemoryMirror},
        // The file form is "result,status[,error]"; a request shows libcurl's own text.
        OutcomeCase{"Network", TransferOutcome::Transfer(CURLE_COULDNT_CONNECT, 0, "Failed to connect"), -3,
                    "7,0,Failed to connect", -2, curl_easy_strerror(CURLE_COULDNT_CONNECT)},
        OutcomeCase{"HttpWithoutText", TransferOutcome::Transfer(CURLE_OK, 404, ""), -3, "0,404", -2, "404"},
        OutcomeCase{"Short", TransferOutcome::Of(Category::kShort, "5-9"), -1, "incomplete:5-9", -2, "5-9"},
        OutcomeCase{"OpenFailed", TransferOutcome::OpenFailed("a/b.pak", 13), -2, "open:(a/b.pak) failed,errno:13",
                    -2, "a/b.pak"},
        OutcomeCase{"Start", TransferOutcome::Of(Category::kStart, kMsgStartFailed), -2, kMsgStartFailed, -2,
                    kMsgStartFailed},
        OutcomeCase{"RefusedTarget", TransferOutcome::Of(Category::kRefused, "../x"), -2,
                    "DownloadFile bad target:../x", -2, "../x"},
        OutcomeCase{"RefusedBody", WithStatus(TransferOutcome::Of(Category::kRefused), 200), -2,
                    "DownloadFile bad target:", -2, "200"},
        OutcomeCase{"Verify", TransferOutcome::Of(Category::kVerify), -4, kMsgMd5Error, -2, ""},
        OutcomeCase{"Internal", TransferOutcome::Of(Category::kInternal, "std::bad_alloc"), -1, "std::bad_alloc", -1,
                    "std::bad_alloc"}),
    [](const ::testing::TestParamInfo<OutcomeCase>& info) { return std::string(info.param.name); });

// Texts that once went through libcurl's error buffer keep its length.
TEST(TransferOutcome, OpenAndStartTextsStopAtTheErrorBufferLength) {
  // 400 characters is longer than CURL_ERROR_SIZE, so both texts must come out cut rather than
  // whole.
  const std::string longName(400, 'n');
  EXPECT_EQ(TransferOutcome::OpenFailed(longName, 2).FileMessage().size(), size_t{CURL_ERROR_SIZE - 1});
  // The start text keeps its leading characters, so the result must equal the input's prefix of
  // CURL_ERROR_SIZE - 1 characters.
  EXPECT_EQ(TransferOutcome::Of(Category::kStart, longName).FileMessage(), longName.substr(0, CURL_ERROR_SIZE - 1));
}

}  // namespace
}  // namespace zrn
