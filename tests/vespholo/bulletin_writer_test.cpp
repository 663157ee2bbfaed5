/*
 * Checks a bulletin board's daily caller bulletin on three levels: the functions that build a row,
 * header or footer as text, the writer that combines them, and whole runs over real files. In the
 * runs, the log scan hands each call record to WriteCallRow; the first row opens the sink through
 * a factory, and WriteBulletinFooter ends and commits the bulletin. A footer without a row before
 * it is an error, so rows must come first. Expected text is written with box glyphs and passed
 * through Cp437, because the bulletin holds one byte per column and is compared exactly.
 */
#include "vespholo/bulletin_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "board/scanner.h"
#include "platform/failure/run_error.h"
#include "platform/files/reading/text_reader.h"
#include "platform/files/writing/byte_sink.h"
#include "platform/files/writing/replacing_writer.h"
#include "platform/kit/kit.h"
#include "platform/system/clock.h"
#include "platform/terminal/headless/headless_backend.h"
#include "support/cp437_text.h"
#include "support/sample_log.h"
#include "support/temp_dir.h"

namespace vh::app {
namespace {

using testing::Cp437;

// The lines of a bulletin, CR LF removed; fails the test on a line without it.
std::vector<std::string> Lines(const std::string& bytes) {
  // The check on the tail doesn't stop the test: an unfinished last line is reported, left out of
  // the result, and the complete lines are still returned. Empty input passes and gives no lines.
  std::vector<std::string> lines;
  std::size_t start = 0;
  // start stays one past the last CR LF, so two breaks in a row give an empty line: "a\r\n\r\n"
  // becomes "a" and "".
  for (auto end = bytes.find("\r\n"); end != std::string::npos;
       start = end + 2, end = bytes.find("\r\n", start)) {
    lines.push_back(bytes.substr(start, end - start));
  }
  EXPECT_EQ(start, bytes.size()) << "the bulletin's last line has no CR LF";
  return lines;
}

// A line as the caller sees it: colour codes removed, one column a byte.
std::string Shown(const std::string& line) {
  // Upper-case hex digits only, so words such as @CLS@ are left in the text and would count as
  // columns.
  auto is_code_digit = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
  std::string shown;
  for (std::size_t i = 0; i < line.size(); ++i) {
    // The length test comes before the look at line[i + 3], which keeps a lone '@' near the end
    // from reading past the line.
    if (line[i] == '@' && i + 3 < line.size() && is_code_digit(line[i + 1]) &&
        is_code_digit(line[i + 2]) && line[i + 3] == '@') {
      // Three here and one from the loop skip the four bytes of a code: "@78@X" gives "X".
      i += 3;
    } else {
      shown += line[i];
    }
  }
  return shown;
}

// Hands the writer's bytes on to a sink that outlives it.
class ForwardingSink : public files::ByteSink {
 public:
  explicit ForwardingSink(files::MemorySink& target) : target_(target) {}
  void Write(std::string_view bytes) override { target_.Write(bytes); }
  void Commit() override { target_.Commit(); }

 private:
  // Not owned. The writer owns and may destroy the ForwardingSink, while the test still has to
  // read the target's bytes and committed state afterwards.
  files::MemorySink& target_;
};

// A writer on a headless screen that collects the bulletin in memory.
struct Fixture {
  // The factory lambda keeps this, so a Fixture must stay where it was built; a copy's writer
  // would still fill the first one's bulletin.
  explicit Fixture(str::Text bbs_name = "VESPER HOLLOW BBS")
      : kit(backend), writer(kit, std::move(bbs_name), [this] {
          ++opens;
          return std::make_unique<ForwardingSink>(bulletin);
        }) {}
  std::vector<std::string> BulletinLines() const { return Lines(bulletin.bytes()); }

  // The order of the members matters: kit is built on backend, and writer uses kit, bulletin and
  // opens. Declared last, writer is built after them and destroyed before them.
  terminal::HeadlessBackend backend;
  kit::Kit kit;
  files::MemorySink bulletin;
  // Counts the factory's runs, which shows whether the sink was opened late, once or not at all.
  int opens = 0;
  MeteredBulletinWriter writer;
};

// The base record the row cases change. The counts it doesn't set keep their defaults, which show
// as 0 in the expected rows. The blank after the name is part of the field.
board::CallRecord John() {
  board::CallRecord r;
  r.name = "JOHN SMITH ";
  r.location = "ANYTOWN, FL";
  r.speed = "2400";
  r.on_time = "14:22";
  r.off_time = "14:40";
  r.how_ended = "N";
  r.minutes = "18";
  return r;
}

// The rows show the widths: name 17, location 16, speed 5 and minutes 3, each followed by two
// blanks. Longer names and locations are cut, while counts of two digits push the rest of the row
// to the right.
TEST(BulletinRowTest, FieldsAreCutPaddedAndCleaned) {
  struct Case {
    const char* what;
    board::CallRecord record;
    const char* row;
  };
  // Gives each case its own copy of John with a few fields changed, so no case affects another.
  auto with = [](auto change) {
    board::CallRecord r = John();
    change(r);
    return r;
  };
  const Case kCases[] = {
      {"the header example", John(),
       "@78@▌@3B@▌ @3F@JOHN SMITH         ANYTOWN, FL       2400   0  0   0  18   14:22 14:40 N "
       "@3B@▐@08@ @78@▐"},
      {"name cut at 17, location at 16", with([](board::CallRecord& r) {
         // "ALEXANDRA " is 10 bytes, which leaves 7 for "KONSTAN"; the location keeps "NORTH
         // LITTLE ROC", 16 bytes.
         r.name = "ALEXANDRA KONSTANTINOPOULOS ";
         r.location = "NORTH LITTLE ROCK, AR";
       }),
       "@78@▌@3B@▌ @3F@ALEXANDRA KONSTAN  NORTH LITTLE ROC  2400   0  0   0  18   14:22 14:40 N "
       "@3B@▐@08@ @78@▐"},
      {"minutes 5, 14400 bps, a dropped carrier", with([](board::CallRecord& r) {
         r.minutes = "5";
         r.speed = "14400";
         r.how_ended = "C";
       }),
       "@78@▌@3B@▌ @3F@JOHN SMITH         ANYTOWN, FL       14400  0  0   0  5    14:22 14:40 C "
       "@3B@▐@08@ @78@▐"},
      {"minutes 125, local, counts of 10 and more widen the row", with([](board::CallRecord& r) {
         r.minutes = "125";
         r.speed = "LOCAL";
         // Uploads and messages each take one digit more than in the first case, so the right
         // border stands two columns further out.
         r.uploads = 10;
         r.downloads = 3;
         r.messages = 12;
       }),
       "@78@▌@3B@▌ @3F@JOHN SMITH         ANYTOWN, FL       LOCAL  10  3   12  125  14:22 14:40 N "
       "@3B@▐@08@ @78@▐"},
      {"an empty speed is five blanks, empty minutes stay empty", with([](board::CallRecord& r) {
         r.speed = "";
         // Empty minutes get no padding, unlike an empty speed. Only the two separating blanks
         // remain, and the row is three columns shorter than with "18".
         r.minutes = "";
       }),
       "@78@▌@3B@▌ @3F@JOHN SMITH         ANYTOWN, FL              0  0   0    14:22 14:40 N "
       "@3B@▐@08@ @78@▐"},
      {"@ codes and control bytes become blanks; other bytes stay", with([](board::CallRecord& r) {
         // Each replaced byte leaves one blank, so columns hold. The name is cut after "POWER",
         // its 17th byte, and its last "@X" never reaches the row.
         r.name = "MAX @PAUSE@ POWER @X";
         r.location = "@CLS@CITY\x1b[5m\x7f";
         // Left as it is, this would be read as a colour code; as " 1F " it is plain text padded
         // to five columns.
         r.speed = "@1F@";
         r.minutes = "1\x07";
         r.on_time = "\r\n:22";
         r.off_time = "14@40";
         r.uploads = 1;
       }),
       "@78@▌@3B@▌ @3F@MAX  PAUSE  POWER   CLS CITY [5m      1F    1  0   0  1    "
       "  :22 14 40 N @3B@▐@08@ @78@▐"},
      {"code page 437 letters in a name stay",
       with([](board::CallRecord& r) { r.name = "J\x8ERG M\x94LLER"; }),
       "@78@▌@3B@▌ @3F@JÄRG MöLLER        ANYTOWN, FL       2400   0  0   0  18   14:22 14:40 N "
       "@3B@▐@08@ @78@▐"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(BulletinRow(c.record), Cp437(c.row) + "\r\n") << c.what;
  }
}

// The expected counts fit 30 before and 37 after, each less half the name length rounded up and
// never below 0. For 17 that is 30 - 9 = 21 and 37 - 9 = 28. The other glyphs take 12 columns, so
// the width is 12 + 21 + 17 + 28 = 78. From 59 on the left side is used up, and from 62 on the bar
// is wider than 79.
TEST(BulletinHeaderTest, TitleBarCentresTheBbsName) {
  struct Case {
    std::size_t name_length;
    int before;         // "┼" before the name
    int after;          // and after it
    std::size_t width;  // columns of the bar without colour codes
  } const kCases[] = {
      {16, 22, 29, 79}, {17, 21, 28, 78}, {0, 30, 37, 79}, {1, 29, 36, 78},
      {58, 1, 8, 79},   {59, 0, 7, 78},   {60, 0, 7, 79},  {61, 0, 6, 79},
      {62, 0, 6, 80},   {72, 0, 1, 85},   {73, 0, 0, 85},
  };
  for (const auto& c : kCases) {
    const std::string name(c.name_length, 'N');
    const std::vector<std::string> lines = Lines(BulletinHeader(name));
    // Ends the test on a wrong line count, since the index below would otherwise read past the
    // vector.
    ASSERT_EQ(lines.size(), 5u);
    // The filler is given as its code page 437 byte, 0xC5, because the string constructor repeats
    // a single char and "┼" takes several bytes in the source.
    const std::string expected = Cp437("▌@3B@▌@40@▌-▐@19@├") + std::string(c.before, '\xC5') +
                                 Cp437("@1F@■") + name + Cp437("■@19@") +
                                 std::string(c.after, '\xC5') + Cp437("@19@┤@3B@▐@07@█@78@▐");
    EXPECT_EQ(lines[3], expected) << "name length " << c.name_length;
    EXPECT_EQ(Shown(lines[3]).size(), c.width) << "name length " << c.name_length;
  }
}

TEST(BulletinHeaderTest, FixedLinesAre79ColumnsWide) {
  const std::vector<std::string> lines = Lines(BulletinHeader("ANY BBS"));
  ASSERT_EQ(lines.size(), 5u);
  // Compared whole rather than measured: these are not colour codes, so Shown would leave them in.
  EXPECT_EQ(lines[0], "@NOPAUSE@@CLS@");
  EXPECT_EQ(Shown(lines[1]).size(), 79u);
  EXPECT_EQ(Shown(lines[4]).size(), 79u);
}

// Calls are padded to 2 columns and minutes to 3, each with four blanks after; new users are not
// padded. Larger numbers are not cut but move the border: 10 new users widen the line by one
// column, as do 100 calls.
TEST(BulletinFooterTest, TotalsArePaddedToTheirColumns) {
  struct Case {
    DayTotals totals;
    const char* line;
  } const kCases[] = {
      {{3, 148, 1},
       "@78@▌    .   @3B@│@30@ Calls:  3     Minutes Used:  148    Newusers:  1    @33@5 d5@3B@│"
       "@08@ @78@ .    ·  ▐"},
      {{1, 5, 0},
       "@78@▌    .   @3B@│@30@ Calls:  1     Minutes Used:  5      Newusers:  0    @33@5 d5@3B@│"
       "@08@ @78@ .    ·  ▐"},
      {{12, 18, 10},
       "@78@▌    .   @3B@│@30@ Calls:  12    Minutes Used:  18     Newusers:  10    @33@5 d5@3B@│"
       "@08@ @78@ .    ·  ▐"},
      {{100, 1234, 0},
       "@78@▌    .   @3B@│@30@ Calls:  100    Minutes Used:  1234    Newusers:  0    @33@5 d5@3B@│"
       "@08@ @78@ .    ·  ▐"},
  };
  for (const auto& c : kCases) {
    const std::vector<std::string> lines = Lines(BulletinFooter(c.totals));
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[3], Cp437(c.line))
        << c.totals.calls << " calls, " << c.totals.minutes << " minutes";
  }
}

TEST(BulletinFooterTest, CreditLineFillsTheBox) {
  const std::vector<std::string> lines = Lines(BulletinFooter({}));
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[4], Cp437("@78@▌· @7F@.@07@█@78@ @70@·@78@ @7F@ @3B@│@30@") +
                          std::string(kFooterCredit) + Cp437("@3B@│@08@ @7F@. @70@     · @78@▐"));
  // The totals line, the fourth, is among those measured, and it fits because the default totals
  // stay within their columns. The last two of the nine lines are not measured.
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(Shown(lines[i]).size(), 79u) << "footer line " << i + 1;
  }
}

// The minutes add up as 18 + 5 + 125 + 0 + 1 = 149. Text that is not a number adds nothing, yet
// its row still counts as a call.
TEST(MeteredBulletinWriterTest, TotalsSumTheRowsWritten) {
  Fixture f;
  board::CallRecord first = John();
  first.new_users = 1;
  f.writer.WriteCallRow(first);
  // The total reads the minutes as the log has them: "1@5" counts 1, though
  // the bulletin shows "1 5".
  for (const char* minutes : {"5", "125", "not a number", "1@5"}) {
    board::CallRecord r = John();
    r.minutes = minutes;
    f.writer.WriteCallRow(r);
  }
  EXPECT_EQ(f.writer.totals().calls, 5);
  EXPECT_EQ(f.writer.totals().minutes, 149);
  EXPECT_EQ(f.writer.totals().new_users, 1);
  // Five rows, one opening: only the first row runs the factory.
  EXPECT_EQ(f.opens, 1);
  f.writer.WriteBulletinFooter();
  const std::vector<std::string> lines = f.BulletinLines();
  // Five header lines, five rows and nine footer lines. The last row is therefore at index 9, and
  // the footer's totals line at 5 + 5 + 3.
  ASSERT_EQ(lines.size(), 5u + 5u + 9u);
  EXPECT_NE(lines[9].find(" 1 5  14:22"), std::string::npos);
  EXPECT_NE(lines[5 + 5 + 3].find(" Calls:  5     Minutes Used:  149    Newusers:  1    "),
            std::string::npos);
  EXPECT_TRUE(f.bulletin.committed());
}

// 9E99 is a well-formed number but far above the single precision limit of about 3.4E38, so the
// row throws instead of adding it to the total. The error's kind matters here, hence the try block
// in place of EXPECT_THROW.
TEST(MeteredBulletinWriterTest, MinutesBeyondSinglePrecisionOverflow) {
  Fixture f;
  board::CallRecord r = John();
  r.minutes = "9E99";
  try {
    f.writer.WriteCallRow(r);
    ADD_FAILURE() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::kOverflow);
  }
  EXPECT_FALSE(f.bulletin.committed());
}

// The footer doesn't open the sink itself. A caller has to ask rows_written() first, as Run does
// below, or handle this error.
TEST(MeteredBulletinWriterTest, NoRowNeverOpensTheBulletin) {
  Fixture f;
  EXPECT_FALSE(f.writer.rows_written());
  EXPECT_FALSE(f.writer.open());
  try {
    f.writer.WriteBulletinFooter();
    ADD_FAILURE() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::kNotOpenForWriting);
  }
  EXPECT_EQ(f.opens, 0);
}

TEST(MeteredBulletinWriterTest, ShowsTheCallerAndTheMeter) {
  Fixture f;
  // Taken before the first row, so it shows the screen without the writer's box.
  const std::string screen_before = f.kit.screen().TextSnapshot();
  board::CallRecord r = John();
  r.name = "A\x01@CLS@";
  // Rows and columns on the screen count from 1, while substr counts from 0: column 10 is offset
  // 9. The seven bytes are the whole name, control byte and '@' included, which the bulletin row
  // would blank out.
  f.writer.WriteCallRow(r);
  // The name as the log has it, each byte drawn as its glyph.
  EXPECT_EQ(f.kit.screen().RowBytes(20).substr(9, 7), "A\x01@CLS@");
  EXPECT_EQ(f.kit.screen().At(20, 10).attr, 3);
  // 20 percent: 8 of the bar's 40 cells on row 13.
  EXPECT_EQ(f.kit.screen().RowBytes(13).substr(19, 9), std::string(8, '\xB2') + " ");
  EXPECT_EQ(f.writer.progress(), 10);
  EXPECT_TRUE(f.writer.open());

  f.writer.WriteBulletinFooter();
  EXPECT_EQ(f.writer.progress(), 100);
  // After the footer open() goes back to false, but rows_written() stays true, so the two can't
  // stand in for each other.
  EXPECT_FALSE(f.writer.open());
  EXPECT_TRUE(f.writer.rows_written());
  // The box is closed: only the caller's name is left on the screen.
  f.kit.PrintAt({.row = 20, .col = 10}, "       ", 7);
  EXPECT_EQ(f.kit.screen().TextSnapshot(), screen_before);
}

// The whole run of the sample BBS: the bulletin byte for byte as the golden
// file, made from the bulletin's literals, has it.
TEST(MeteredBulletinWriterTest, SampleLogMakesTheGoldenBulletin) {
  const system::Date today{2024, 3, 1};  // the day after a leap day
  const std::string log = testing::SampleLog(today);
  Fixture f;
  files::TextReader reader(std::make_unique<files::MemorySource>(log));
  board::HideList hide = board::HideList::FromBytes(testing::ReadTestData("sample_noshow.lst"));
  // The fixed clock ties the scan to the same date the log was made for, so the result doesn't
  // depend on the day the test runs.
  board::ScanActivityLog(reader, system::FixedClock(today), hide,
                         [&f](const board::CallRecord& record) { f.writer.WriteCallRow(record); });
  f.writer.WriteBulletinFooter();
  const std::vector<std::string> golden = Lines(testing::ReadTestData("sample_bulletin.bbs"));
  const std::vector<std::string> made = f.BulletinLines();
  // Going line by line first makes a failure name the line that differs. The byte comparison at
  // the end also covers what Lines removes or leaves out.
  ASSERT_EQ(made.size(), golden.size());
  for (std::size_t i = 0; i < golden.size(); ++i) {
    EXPECT_EQ(made[i], golden[i]) << "bulletin line " << i + 1;
  }
  EXPECT_EQ(f.bulletin.bytes(), testing::ReadTestData("sample_bulletin.bbs"));
  EXPECT_TRUE(f.bulletin.committed());
}

// The real file: a run that fails leaves the old bulletin as it was.
class BulletinFileTest : public ::testing::Test {
 protected:
  static void Write(const std::filesystem::path& path, const std::string& bytes) {
    // Nothing counts as written until Commit, so each use of this helper must reach it.
    files::ReplacingWriter writer(path.string(), "test file");
    writer.Write(bytes);
    writer.Commit();
  }
  static std::string Read(const std::filesystem::path& path) {
    // Binary mode keeps CR LF as it is. A file that can't be opened reads as an empty string,
    // which the comparisons with known content would catch.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::vector<std::string> DirEntries() const { return testing::ListDir(temp_.path()); }
  // Scans log into a bulletin at path and finishes it; throws what the run throws.
  void Run(const std::string& log, const std::filesystem::path& path) {
    terminal::HeadlessBackend backend;
    kit::Kit kit(backend);
    // The factory runs at the first row, so a log without visible calls never creates a
    // ReplacingWriter for path.
    MeteredBulletinWriter writer(kit, "VESPER HOLLOW BBS", [&path] {
      return std::make_unique<files::ReplacingWriter>(path.string(), "bulletin");
    });
    files::TextReader reader(std::make_unique<files::MemorySource>(log));
    board::HideList hide = board::HideList::FromBytes("nosy\r\n");  // as sample_noshow.lst
    // An exception from the scan leaves Run before the footer, and with it the commit, is reached;
    // the writers are then destroyed uncommitted.
    board::ScanActivityLog(
        reader, system::FixedClock(kToday), hide,
        [&writer](const board::CallRecord& record) { writer.WriteCallRow(record); });
    // Without this check a run with no rows would throw kNotOpenForWriting instead of ending
    // quietly.
    if (writer.rows_written()) {
      writer.WriteBulletinFooter();
    }
  }

  const system::Date kToday{1993, 12, 3};
  // Must stay above dir_, which is initialised from it.
  testing::TempDir temp_;
  const std::filesystem::path dir_ = temp_.path();
};

TEST_F(BulletinFileTest, MalformedHeaderAfterRowsLeavesTheOldBulletin) {
  const auto bulletin = dir_ / "HELLO1.BBS";
  Write(bulletin, "yesterday's bulletin\r\n");
  // The sample's calls come first, so rows are already written when the scan meets the bad header.
  // That header has no bracketed number after the name, unlike the one in the next test.
  const std::string log = testing::DateLog(
      testing::ReadTestData("sample_activity.log.tmpl") +
          "12:00 Off by DROPPING CARRIER. Time Logged: 2 with 58 left\r\n" + std::string(40, '-') +
          "\r\n12:01 BROKEN HEADER x NOWHERE at 2400 bps on @TODAY@\r\n",
      kToday);
  EXPECT_THROW(Run(log, bulletin), RunError);
  EXPECT_EQ(Read(bulletin), "yesterday's bulletin\r\n");
  // The exact list also shows that the failed run left no temporary file beside the bulletin.
  EXPECT_EQ(DirEntries(), std::vector<std::string>{"HELLO1.BBS"});
}

TEST_F(BulletinFileTest, NoRowLeavesTheOldBulletin) {
  const auto bulletin = dir_ / "HELLO1.BBS";
  Write(bulletin, "yesterday's bulletin\r\n");
  // The only caller is on Run's hide list, so the scan delivers no record even though the log
  // itself is well formed.
  Run(testing::DateLog(std::string(40, '-') +
                           "\r\n08:01 NOSY NEIGHBOUR [9] x NEXT DOOR at 9600 bps on @TODAY@\r\n"
                           "08:09 Signed off NORMALLY. Time Logged: 8 with 52 left\r\n",
                       kToday),
      bulletin);
  EXPECT_EQ(Read(bulletin), "yesterday's bulletin\r\n");
  EXPECT_EQ(DirEntries(), std::vector<std::string>{"HELLO1.BBS"});
}

TEST_F(BulletinFileTest, NewBulletinKeepsModeAndLink) {
  const auto target = dir_ / "HELLO1.BBS";
  const auto link = dir_ / "link.bbs";
  Write(target, "yesterday's bulletin\r\n");
  // A set mode of 0640 differs from the 0644 a new file gets under the common umask 022, so a
  // replacement that dropped the old mode would show.
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  // The link is relative and resolves within its own directory. Run is given the link, and the new
  // text is then read from the target, which proves the link was followed and not replaced.
  std::filesystem::create_symlink("HELLO1.BBS", link);
  Run(testing::SampleLog(kToday), link);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(Read(target), testing::ReadTestData("sample_bulletin.bbs"));
  // The word struct is needed because a function named stat hides the type.
  struct stat st {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  // The mask drops the file type bits and keeps the permissions with the setuid, setgid and sticky
  // bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(DirEntries(), (std::vector<std::string>{"HELLO1.BBS", "link.bbs"}));
}

}  // namespace
}  // namespace vh::app
