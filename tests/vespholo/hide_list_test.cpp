#include "vespholo/hide_list.h"

#include <gtest/gtest.h>

#include "platform/text/run_error.h"

namespace vh::app {
namespace {

TEST(HideListTest, FirstLineIsACaseInsensitivePrefix) {
  const struct {
    std::string file;
    std::string name;
    bool hidden;
  } kCases[] = {
      {"john sm\r\n", "JOHN SMITH ", true},
      {"john sm\r\n", "JOHN SMALL ", true},
      {"JOHN SM\r\n", "John Smith ", true},   // a mixed-case name is matched too
      {"john sm\r\n", "JOHN SAMS ", false},
      {"JOHN SMITHSON\r\n", "JOHN SMITH ", false},  // longer than the name
      {"dave\n", "Dave Miller ", true},       // written by echo: ends at LF
      {"\r\nJOHN\r\n", "JOHN SMITH ", false}, // an empty first line hides nobody
      {"", "JOHN SMITH ", false},             // an empty file hides nobody
      {"MARY\r\nJOHN\r\n", "JOHN SMITH ", false},  // only the first line counts
      {"MARY", "MARY JONES ", true},          // no line end at all
      {"\xEF\xBB\xBFmary\r\n", "MARY JONES ", true},  // a UTF-8 byte-order mark is no part of it
  };
  for (const auto& c : kCases) {
    HideList list = HideList::FromBytes(c.file);
    EXPECT_EQ(list.IsHiddenCaller(c.name), c.hidden) << "file '" << c.file << "' name '" << c.name
                                                     << "'";
  }
}

TEST(HideListTest, MissingFileIsAnErrorOnlyWhenAsked) {
  HideList list("/nonexistent-directory-for-vespholo");
  try {
    list.IsHiddenCaller("ANYONE");
    FAIL() << "no error";
  } catch (const RunError& error) {
    EXPECT_EQ(std::string(error.what()),
              "cannot open hide list \"/nonexistent-directory-for-vespholo/noshow.lst\": No "
              "such file or directory (an empty noshow.lst hides nobody)");
  }
}

}  // namespace
}  // namespace vh::app
