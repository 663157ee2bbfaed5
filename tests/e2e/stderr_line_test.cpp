// The line vespholo and vespholo-view print on stderr, on the built binaries: data in it
// (paths, log text) never acts on the terminal, and never runs to pages.
#include <gtest/gtest.h>

#include "e2e/binary_runner.h"
#include "support/sample_log.h"

namespace vh::testing {
namespace {

const std::map<std::string, std::string> kUtf8Locale = {{"LC_ALL", "C.UTF-8"}};
const std::map<std::string, std::string> kEightBitLocale = {{"LC_ALL", "C"}};

// True when the text holds a C0 control but LF, DEL, or a C1 control as a
// raw byte or in its UTF-8 form.
bool HoldsControl(const std::string& text, bool eight_bit) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const bool c1_utf8 = byte == 0xC2 && i + 1 < text.size() &&
                         static_cast<unsigned char>(text[i + 1]) <= 0x9F &&
                         static_cast<unsigned char>(text[i + 1]) >= 0x80;
    const bool c1_raw = byte >= 0x80 && byte <= 0x9F &&
                        (eight_bit || i == 0 || static_cast<unsigned char>(text[i - 1]) < 0xC2);
    if ((byte < 0x20 && byte != '\n') || byte == 0x7F || c1_utf8 || c1_raw) {
      return true;
    }
  }
  return false;
}

TEST(StderrLineTest, PathsWithControlsAreShownEscaped) {
  TempDir dir;
  // An xterm title set through OSC (raw and as UTF-8), a CSI status
  // request, and readable UTF-8 that must stay readable.
  const std::string log_path =
      "ACT\x9d"
      "2;pwned\x07 \xc2\x9b"
      "6n Jos\xc3\xa9";
  dir.Write("vespholo.cfg", PaddedConfig("HELLO1.BBS", log_path, "Gullmere"));
  const struct {
    const char* name;
    std::map<std::string, std::string> env;
    std::string line;
  } kCases[] = {
      {"UTF-8 locale", kUtf8Locale,
       "vespholo: cannot open activity log \"ACT\\x9D2;pwned\\x07 \\xC2\\x9B6n Jos\xc3\xa9\": "
       "No such file or directory\n"},
      {"8-bit locale", kEightBitLocale,
       "vespholo: cannot open activity log \"ACT\\x9D2;pwned\\x07 \xc2\\x9B6n Jos\xc3\xa9\": "
       "No such file or directory\n"},
  };
  for (const auto& c : kCases) {
    const BinaryResult result = RunVespholo({"vespholo.cfg"}, dir.path(), c.env);
    EXPECT_EQ(result.status, 1) << c.name;
    EXPECT_EQ(result.err, c.line) << c.name;
    EXPECT_FALSE(HoldsControl(result.err, c.env.at("LC_ALL") == "C")) << c.name;
  }
}

TEST(StderrLineTest, ViewerShowsItsArgumentsEscaped) {
  TempDir dir;
  const std::string name =
      "no\x9b"
      "6n\xc2\x9d"
      "0;x\x07.bbs";
  const BinaryResult result = RunBinary(VESPHOLO_VIEW_BINARY_PATH, {name}, dir.path(), kUtf8Locale);
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err,
            "vespholo-view: cannot open display file \"no\\x9B6n\\xC2\\x9D0;x\\x07.bbs\": No such "
            "file or directory\n");
}

TEST(StderrLineTest, RunawayMinutesTextIsCutToAFewHundredBytes) {
  TempDir dir;
  const std::string minutes(10000, '9');
  dir.Write("ACTIVITY.001", CallRecordText("08:15", "MARY JONES", "SPRINGFIELD, IL", "14400",
                                           TodayText(), "", "08:31", minutes));
  dir.Write("vespholo.cfg", PaddedConfig("HELLO1.BBS", "ACTIVITY.001", "Gullmere"));
  dir.Write("noshow.lst", "");
  const BinaryResult result = RunVespholo({"vespholo.cfg"}, dir.path(), kUtf8Locale);
  EXPECT_EQ(result.status, 1);
  EXPECT_LT(result.err.size(), 500u) << result.err.substr(0, 200);
  EXPECT_EQ(result.err.rfind("vespholo: number too large: 999", 0), 0u) << result.err;
  EXPECT_NE(result.err.find(" bytes left out...]"), std::string::npos) << result.err;
  EXPECT_EQ(result.err.substr(result.err.size() - 5), "9999\n");
}

}  // namespace
}  // namespace vh::testing
