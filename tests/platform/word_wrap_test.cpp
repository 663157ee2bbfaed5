/*
 * Checks how a text is broken into lines of a given width, with one table for breaks at blanks,
 * words longer than a line, and the two ways of counting columns.
 */
#include "platform/text/word_wrap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vh::str {
namespace {

TEST(WrapAtBlanksTest, BreaksAtTheLastBlankThatFits) {
  using Lines = std::vector<std::string>;
  // With width 7, "one two three" breaks at the blank in column 8, so the search has to look one
  // column past the width. An empty text still gives one empty line. In the last row six bytes are
  // three characters, so width 2 puts four bytes on the first line and never splits a character.
  const struct {
    const char* name;
    std::string text;
    WrapOptions options;
    Lines want;
  } kCases[] = {
      {"fits", "one two", {.width = 7}, {"one two"}},
      {"empty", "", {.width = 5}, {""}},
      {"at the blank before", "one two three", {.width = 8}, {"one two", "three"}},
      {"a blank right after the width", "one two three", {.width = 7}, {"one two", "three"}},
      {"blanks at a break go", "one   two", {.width = 4}, {"one", "two"}},
      {"leading blanks stay", "  one two", {.width = 6}, {"  one", "two"}},
      {"trailing blanks go", "one two   ", {.width = 7}, {"one two"}},
      {"a long word is cut", "abcdefgh ij", {.width = 3}, {"abc", "def", "gh", "ij"}},
      {"or kept whole",
       "see /a/very/long/path now",
       {.width = 6, .keep_long_words = true},
       {"see", "/a/very/long/path", "now"}},
      {"a long last word kept",
       "see /a/long/path",
       {.width = 6, .keep_long_words = true},
       {"see", "/a/long/path"}},
      // Code page 437 bytes are a column each; UTF-8 characters too.
      {"CP437 bytes", "Caf\x82 au lait", {.width = 7}, {"Caf\x82 au", "lait"}},
      {"UTF-8 characters",
       "Caf\xC3\xA9 au lait",
       {.width = 7, .utf8 = true},
       {"Caf\xC3\xA9 au", "lait"}},
      {"UTF-8 cut at a character",
       "\xC3\xA9\xC3\xA9\xC3\xA9",
       {.width = 2, .utf8 = true},
       {"\xC3\xA9\xC3\xA9", "\xC3\xA9"}},
  };
  for (const auto& c : kCases) {
    // Compares the whole list, so a missing or extra line fails as well as a wrong one.
    EXPECT_EQ(WrapAtBlanks(c.text, c.options), c.want) << c.name;
  }
}

}  // namespace
}  // namespace vh::str
