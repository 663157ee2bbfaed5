// The board's facts as a child hands them to root, and root's reading.
#include "units/facts_text.h"

#include <gtest/gtest.h>

#include "units/unit_texts.h"

namespace vh::units {
namespace {

constexpr const char* kText =
    "vespholo-board-facts 1\n"
    "config 2049 11 1000 1000 0644 /srv/bbs/vespholo.cfg\n"
    "board-dir 2049 10 1000 1000 0755 /srv/bbs\n"
    "bulletin-path /srv/www/hello1.bbs\n"
    "bulletin 2049 21 1000 1000 0644 /srv/www/hello1.bbs\n"
    "bulletin-dir 2049 20 1000 33 2775 /srv/www\n"
    "hide-list 2049 12 1000 1000 0644 /srv/bbs/noshow.lst\n"
    "log-pattern yes\n"
    "log 2049 31 1000 1000 0644 /srv/bbs/wc/activity 001\n"
    "log-dir 2049 30 1000 1000 0755 /srv/bbs/wc\n"
    "log-dir - /srv/bbs/wc2\n"
    "page /var/www/bbs/callers.html\n"
    "page-dir 2049 40 1000 1000 0755 /var/www/bbs\n"
    "page-dir-writable yes\n"
    "made-page-dir /var/www/bbs\n"
    "end\n";

TEST(FactsTextTest, WhatIsWrittenIsReadBack) {
  BoardFacts facts;
  facts.bin_dir = "/usr/bin";  // root's own: left as it was
  ReadFactsText(kText, facts);
  EXPECT_EQ(facts.config.path, "/srv/bbs/vespholo.cfg");
  EXPECT_EQ(facts.config.id.inode, 11u);
  EXPECT_EQ(facts.bulletin_dir.gid, 33u);
  // The leading 2 is the set-group-ID bit: the mode carries more than the nine permission bits.
  EXPECT_EQ(facts.bulletin_dir.mode, 02775u);
  ASSERT_EQ(facts.logs.size(), 1u);
  EXPECT_EQ(facts.logs[0].path, "/srv/bbs/wc/activity 001");
  ASSERT_EQ(facts.log_dirs.size(), 2u);
  EXPECT_FALSE(facts.log_dirs[1].file);
  ASSERT_TRUE(facts.page);
  EXPECT_TRUE(facts.page->dir_writable);
  // The text gives the page's path and its directory's numbers, but none for the page itself.
  EXPECT_FALSE(facts.page->existing);
  EXPECT_EQ(facts.made_page_dir, "/var/www/bbs");
  EXPECT_EQ(facts.bin_dir, "/usr/bin");
  // The text comes back byte for byte, which also fixes the order of the lines and shows that
  // bin_dir is not written.
  EXPECT_EQ(WriteFactsText(facts), kText);
}

// Whatever a child sends, root takes only what holds, and says which line
// does not.
TEST(FactsTextTest, WhatDoesNotHoldIsRefusedByItsLine) {
  const std::string text = kText;
  const auto with = [&](const std::string& from, const std::string& to) {
    std::string changed = text;
    changed.replace(changed.find(from), from.size(), to);
    return changed;
  };
  const std::string start =
      "the board's facts, as its user's reading gave them back, do not hold: ";
  // Each case breaks one thing, and its error names the line as counted after the change: without
  // the page line, page-dir moves up from 13 to 12, and without config the end moves from 16 to
  // 15. The numbers sit at the edges: 4294967295 is the largest 32-bit value, and
  // 18446744073709551616 is one more than 64 bits hold.
  const struct {
    std::string text;
    std::string error;
  } kCases[] = {
      {"", "line 0 is the last, and no end came"},
      {text.substr(0, text.size() - 4), "line 15 is the last, and no end came"},
      {text.substr(0, text.size() - 1), "line 16 has no end"},
      {text + "log - /x\n", "line 17 follows the end"},
      {with("facts 1", "facts 2"), "line 1 is not \"vespholo-board-facts 1\""},
      {with("bulletin-path /srv/www/hello1.bbs", "bulletin-path srv/www/hello1.bbs"),
       "line 4 holds a path that is not absolute"},
      {with("/srv/www/hello1.bbs\n", "/srv/www/../hello1.bbs\n"),
       "line 4 holds a path with an empty, \".\" or \"..\" part"},
      {with("/srv/bbs/wc2", "/srv/bbs//wc2"),
       "line 11 holds a path with an empty, \".\" or \"..\" part"},
      {with("/srv/bbs/wc2", "/srv/bbs/wc2/"),
       "line 11 holds a path with an empty, \".\" or \"..\" part"},
      {with("/srv/bbs/wc2", "/srv/bbs/wc\x1b[2J"), "line 11 holds a path with a control byte"},
      {with("/srv/bbs/wc2", "/srv/bbs/wc\r"), "line 11 holds a path with a control byte"},
      {with("/srv/bbs/wc2", "/" + std::string(4095, 'x')),
       "line 11 holds a path that is not absolute"},
      {with("/srv/bbs/wc2", "/" + std::string(8200, 'x')), "line 11 is over 8192 bytes"},
      {with("2049 11 1000", "2049 11 4294967295"), "line 2 holds a number out of range"},
      {with("2049 11 1000", "2049 11 -1"), "line 2 holds a number out of range"},
      {with("2049 11 1000", "2049 11 18446744073709551616"), "line 2 holds a number out of range"},
      {with("1000 0644 /srv/bbs/vespholo.cfg", "1000 0648 /srv/bbs/vespholo.cfg"),
       "line 2 holds a number out of range"},
      {with("1000 0644 /srv/bbs/vespholo.cfg", "1000 10644 /srv/bbs/vespholo.cfg"),
       "line 2 holds a mode that is not four octal digits"},
      {with("config 2049 11 1000 1000 0644", "config 2049 11"), "line 2 lacks a field"},
      {with("log-pattern yes", "log-pattern maybe"), "line 8 holds neither yes nor no"},
      {with("hide-list", "bulletin"), "line 7 gives bulletin a second time"},
      {with("hide-list", "exec-start"), "line 7 gives a field it does not know"},
      {with("page /var/www/bbs/callers.html\n", ""), "line 12 gives page-dir before the page"},
      {with("config 2049 11 1000 1000 0644 /srv/bbs/vespholo.cfg\n", ""),
       "line 15 ends the text, which gives no config"},
  };
  for (const auto& c : kCases) {
    BoardFacts facts;
    try {
      ReadFactsText(c.text, facts);
      // Reached only when a broken text was read without complaint; the failure is noted and the
      // other cases still run.
      ADD_FAILURE() << "read: " << c.error;
    } catch (const UnitsError& error) {
      EXPECT_EQ(error.what(), start + c.error);
    }
  }
  // Bounds on the whole: the text, and the logs it may name.
  std::string many = text.substr(0, text.find("log-dir"));
  for (std::size_t i = 0; i < kMaxWatchedPlaces; ++i) {
    many += "log - /srv/bbs/wc/activity." + std::to_string(i) + "\n";
  }
  BoardFacts facts;
  EXPECT_THROW(ReadFactsText(many + "end\n", facts), UnitsError);
  // One byte over the bound on the whole text.
  EXPECT_THROW(ReadFactsText(std::string(kMaxFactsText + 1, 'x'), facts), UnitsError);
}

TEST(FactsTextTest, WhomTheRunsRunAsIsOneLineReadBackAsTheFactsAre) {
  // The mode is octal here as in the text: 02775 is written as 2775.
  const FoundFile dir{.path = "/srv/bbs/disp",
                      .id = {.device = 2049, .inode = 20},
                      .uid = 1000,
                      .gid = 33,
                      .mode = 02775};
  const std::string text = WriteRunUserText(dir);
  EXPECT_EQ(text, "bulletin-dir-of-run-user 2049 20 1000 33 2775 /srv/bbs/disp\n");
  const FoundFile read = ReadRunUserText(text);
  EXPECT_EQ(read.path, dir.path);
  EXPECT_EQ(read.uid, 1000u);
  // Refused in turn: no line at all, the line twice, the line without its newline, a relative path
  // and a negative user.
  for (const std::string& bad :
       std::vector<std::string>{std::string(), text + text, text.substr(0, text.size() - 1),
                                "bulletin-dir-of-run-user 2049 20 1000 33 2775 disp\n",
                                "bulletin-dir-of-run-user 2049 20 -1 33 2775 /srv\n"}) {
    EXPECT_THROW(ReadRunUserText(bad), UnitsError) << bad;
  }
}

}  // namespace
}  // namespace vh::units
