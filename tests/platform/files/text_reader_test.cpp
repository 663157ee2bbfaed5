#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/failure/run_error.h"
#include "platform/files/reading/text_reader.h"
#include "support/copied_source.h"
#include "support/test_bytes.h"

namespace vh::files {
namespace {

using namespace std::string_literals;
using vh::testing::ShownBytes;

constexpr std::size_t kBlockSizes[] = {1, 2, 3, std::size_t{256} * 1024};

std::unique_ptr<TextReader> ReaderOver(std::string bytes, std::size_t block_size) {
  return std::make_unique<TextReader>(std::make_unique<vh::testing::CopiedSource>(std::move(bytes)),
                                      block_size);
}

// Reads every line until the end-of-data test says stop.
std::vector<std::string> AllLines(TextReader& reader) {
  std::vector<std::string> lines;
  while (!reader.AtEnd()) {
    lines.push_back(reader.ReadLine());
  }
  return lines;
}

TEST(ReadLineTest, LineEndsNulsAndCtrlZ) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> want;
  };
  const Case kCases[] = {
      {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
      {"lone CR", "one\rtwo\r", {"one", "two"}},
      {"lone LF stays in the line", "one\ntwo\r\n", {"one\ntwo"}},
      {"LF CR stays, as data", "a\n\rb\r\n", {"a\n\rb"}},
      {"LF CR CR: the second CR ends", "a\n\r\rb", {"a\n\r", "b"}},
      {"CR LF LF", "a\r\n\nb\r\n", {"a", "\nb"}},
      {"CR CR LF is an empty line", "a\r\r\nb", {"a", "", "b"}},
      {"empty lines", "\r\n\r\n", {"", ""}},
      {"last line without CR", "one\r\ntwo", {"one", "two"}},
      {"only a line end", "\r\n", {""}},
      {"empty input", "", {}},
      {"NULs dropped", "o\0n\0e\r\n\0"s, {"one"}},
      {"CR NUL LF is one line end", "one\r\0\nTWO\r\n"s, {"one", "TWO"}},
      {"LF NUL CR stays as data", "a\n\0\rb\r"s, {"a\n\rb"}},
      {"only NULs", "\0\0\0"s, {}},
      {"Ctrl-Z ends the data", "one\r\ntw\x1Ao\r\nthree\r\n", {"one", "tw"}},
      {"Ctrl-Z at the start", "\x1Aone\r\n", {}},
      {"Ctrl-Z after a line end", "one\r\n\x1A", {"one"}},
      {"Ctrl-Z between CR and LF", "one\r\x1A\n", {"one"}},
      {"bytes above 7Fh kept", "\xB0\xDB\xFF\r\n", {"\xB0\xDB\xFF"}},
      {"TABs and blanks kept", " \ta \r\n", {" \ta "}},
  };
  for (const Case& c : kCases) {
    for (std::size_t block : kBlockSizes) {
      auto reader = ReaderOver(c.bytes, block);
      EXPECT_EQ(AllLines(*reader), c.want)
          << c.name << ": " << ShownBytes(c.bytes) << ", block " << block;
    }
  }
}

// The NUL and Ctrl-Z check looks at many bytes a round, then at the rest of
// the block one by one: either byte must be found at every offset of a
// round and of the tail, and a NUL before a Ctrl-Z must still be dropped.
TEST(ReadLineTest, NulAndCtrlZAtEveryOffsetOfABlock) {
  constexpr std::size_t kBlock = 200;  // three rounds of 64 bytes and a tail
  const std::string plain = [] {
    std::string text;
    for (std::size_t i = 0; text.size() < kBlock; ++i) {
      text += static_cast<char>('a' + i % 26);
      if (i % 11 == 10) {
        text += "\r\n";
      }
    }
    return text.substr(0, kBlock);
  }();
  // The reference, byte by byte: Ctrl-Z ends the data, NULs go, a CR ends
  // a line and an LF right after it is skipped (the text has no lone LF
  // before a CR).
  const auto expected_of = [](const std::string& raw) {
    std::string data;
    for (char c : raw) {
      if (c == '\x1A') {
        break;
      }
      if (c != '\0') {
        data += c;
      }
    }
    std::string lines;
    std::string line;
    for (std::size_t i = 0; i < data.size(); ++i) {
      if (data[i] != '\r') {
        line += data[i];
        continue;
      }
      lines += line + "|";
      line.clear();
      if (i + 1 < data.size() && data[i + 1] == '\n') {
        ++i;
      }
    }
    return line.empty() ? lines : lines + line + "|";
  };
  const auto read_all = [](const std::string& raw, std::size_t block) {
    auto reader = ReaderOver(raw, block);
    std::string lines;
    while (!reader->AtEnd()) {
      lines += reader->ReadLine() + "|";
    }
    return lines;
  };
  for (std::size_t at = 0; at < kBlock; ++at) {
    for (const char* what : {"NUL", "Ctrl-Z", "NUL, Ctrl-Z after", "Ctrl-Z, NUL after"}) {
      std::string raw = plain;
      const std::string w = what;
      raw[at] = w.starts_with("NUL") ? '\0' : '\x1A';
      if (w.find(',') != std::string::npos && at + 70 < kBlock) {
        raw[at + 70] = w.starts_with("NUL") ? '\x1A' : '\0';
      }
      const std::string expected = expected_of(raw);
      ASSERT_EQ(read_all(raw, kBlock), expected) << what << " at " << at << ": " << ShownBytes(raw);
      ASSERT_EQ(read_all(raw, 64), expected) << what << " at " << at << ", blocks of 64";
    }
  }
}

// After each line, the reader says where the next stands among the
// source's bytes, NULs and all, read in place or copied in blocks of any
// size; past 64 runs of NULs in one copied block it no longer knows.
TEST(SourceOffsetTest, EachLineStartIsFoundAgain) {
  std::string many_runs;
  for (int k = 0; k < 70; ++k) {
    many_runs += "a\0"s;
  }
  const struct {
    const char* name;
    std::string bytes;
  } kCases[] = {
      {"plain lines", "one\r\ntwo\rthree\r\n"},
      {"NULs before, in and between lines", "\0\0one\r\n\0t\0wo\r\0\nthree\r\0"s},
      {"a long run of NULs, as a crash leaves", "one\r\n" + std::string(5000, '\0') + "two\r\n"},
      {"many runs of NULs", "one\r\n" + many_runs + "\r\ntwo\r\n"},
  };
  for (const auto& c : kCases) {
    // Where each line after the first starts: after its line end, past the
    // NULs that stand around the line end.
    std::vector<std::uint64_t> starts;
    for (std::size_t at = 0; at < c.bytes.size(); ++at) {
      if (c.bytes[at] == '\r') {
        std::size_t next = at + 1;
        while (next < c.bytes.size() && c.bytes[next] == '\0') {
          ++next;
        }
        starts.push_back(next < c.bytes.size() && c.bytes[next] == '\n' ? next + 1 : next);
      }
    }
    for (const std::size_t block : kBlockSizes) {
      for (const bool lent : {false, true}) {
        TextReader reader =
            lent ? TextReader(std::make_unique<MemorySource>(c.bytes), block)
                 : TextReader(std::make_unique<vh::testing::CopiedSource>(c.bytes), block);
        ASSERT_EQ(reader.SourceOffset(), 0U) << c.name;
        for (const std::uint64_t start : starts) {
          reader.ReadLine();
          const std::optional<std::uint64_t> offset = reader.SourceOffset();
          if (!offset) {
            // Only where a block held more runs of NULs than are noted.
            EXPECT_TRUE(block > 64 && c.bytes.find(many_runs) < start) << c.name;
            continue;
          }
          EXPECT_LE(*offset, c.bytes.size()) << c.name;
          // Where NULs stand after the line end, either side of them will do.
          EXPECT_EQ(c.bytes.find_first_not_of('\0', static_cast<std::size_t>(*offset)),
                    c.bytes.find_first_not_of('\0', static_cast<std::size_t>(start)))
              << c.name << ", blocks of " << block << (lent ? ", lent" : "");
        }
      }
    }
  }
}

TEST(ReadLineTest, ReusedLineIsClearedFirst) {
  for (std::size_t block : kBlockSizes) {
    auto reader = ReaderOver("a long first line\r\nb\r\n\r\n", block);
    Text line = "stale";
    reader->ReadLine(line);
    EXPECT_EQ(line, "a long first line");
    reader->ReadLine(line);
    EXPECT_EQ(line, "b");
    reader->ReadLine(line);
    EXPECT_EQ(line, "");
    EXPECT_THROW(reader->ReadLine(line), RunError);
  }
}

TEST(ReadLineTest, ReadingPastTheEndFails) {
  const std::string kCases[] = {""s, "one\r\n"s, "one"s, "one\r\n\x1A more\r\n"s, "\0\0"s};
  for (const std::string& bytes : kCases) {
    for (std::size_t block : kBlockSizes) {
      auto reader = ReaderOver(bytes, block);
      AllLines(*reader);
      try {
        reader->ReadLine();
        ADD_FAILURE() << "no error after " << ShownBytes(bytes);
      } catch (const RunError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::kReadPastEnd) << ShownBytes(bytes);
        EXPECT_STREQ(e.what(), "read past the end of the file");
      }
    }
  }
}

TEST(ReadLineTest, PastEndMessageNamesTheSource) {
  class Named : public MemorySource {
   public:
    Named() : MemorySource("") {}
    std::string Description() const override { return "hide list \"noshow.lst\""; }
  };
  TextReader reader(std::make_unique<Named>());
  try {
    reader.ReadLine();
    FAIL() << "no error";
  } catch (const RunError& e) {
    EXPECT_STREQ(e.what(), "read past the end of hide list \"noshow.lst\"");
  }
}

// A line of any length costs no more than its head: the rest is read past
// to its line end, with the rule that a CR right after an LF is data kept
// past the head too.
TEST(ReadLineTest, LongLinesGiveTheirHeadAcrossManyBlocks) {
  const std::size_t head = TextReader::kLineHeadSize;
  const std::string fits(head, 'x');
  const std::string over = fits + "y\n\r" + std::string(100000, 'z');
  for (std::size_t block : {std::size_t{7}, std::size_t{4096}, head + 1}) {
    auto reader = ReaderOver(fits + "\r\n" + over + "\r\nshort\r\n" + over, block);
    EXPECT_TRUE(reader->ReadLine() == fits) << "block " << block;
    EXPECT_TRUE(reader->ReadLine() == fits) << "block " << block;
    EXPECT_EQ(reader->ReadLine(), "short") << "block " << block;
    EXPECT_TRUE(reader->ReadLine() == fits) << "block " << block;
    EXPECT_TRUE(reader->AtEnd());
  }
}

TEST(ReadItemTest, CommaSeparatedItems) {
  const std::string pad(117, ' ');
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> want;  // then the next read is past the end
  };
  const Case kCases[] = {
      {"lines written by setup",
       "----RESERVED---\r\nC:\\WC30\\DISP\\HELLO1.BBS" + pad + "\r\n/bbs/log" +
           std::string(132, ' ') + "\r\nTHE BBS" + std::string(133, ' ') + "\r\n",
       {"----RESERVED---", "C:\\WC30\\DISP\\HELLO1.BBS", "/bbs/log", "THE BBS"}},
      {"comma cuts the item", "THE BBS, INC\r\n", {"THE BBS", "INC"}},
      {"comma at the end of a line", "a,\r\nb\r\n", {"a", "", "b"}},
      {"lone CR", "a\rb\r", {"a", "b"}},
      {"lone LF ends an item", "a\nb\n", {"a", "b"}},
      {"LF CR is one line end", "a\n\rb\n\r", {"a", "b"}},
      {"CR LF LF gives an empty item", "a\r\n\nb", {"a", "", "b"}},
      {"empty line", "a\r\n\r\nb\r\n", {"a", "", "b"}},
      {"blank line", "   \r\nb", {"", "b"}},
      {"no line end at the end", "a\r\nb", {"a", "b"}},
      {"trimming: blanks, TABs, LFs left; blanks right", "  \t a \t  \r\n", {"a \t"}},
      {"TAB before a quote is no quote", "\t\"a\"\r\n", {"\"a\""}},
      {"quoted with comma and line end", "\"a, b\r\nc\"\r\nd\r\n", {"a, b\r\nc", "d"}},
      {"quoted keeps blanks", "\" a \"\r\n", {" a "}},
      {"blanks before the quote skipped", "   \"a\",b\r\n", {"a", "b"}},
      {"blanks after the closing quote", "\"a\"   ,b\r\n", {"a", "b"}},
      {"closing quote then LF", "\"a\"\nb", {"a", "b"}},
      {"closing quote then other text", "\"a\"xy\r\n", {"a", "xy"}},
      {"closing quote then comma then line end", "\"a\",\r\n", {"a", ""}},
      {"unclosed quote runs to the end", "\"a\r\nb", {"a\r\nb"}},
      {"quote not at the start is data", "a\"b,c\"\r\n", {"a\"b", "c\""}},
      {"empty quoted item", "\"\"\r\n", {""}},
      {"NULs dropped", "a\0b\r\0\nc"s, {"ab", "c"}},
      {"Ctrl-Z ends the data", "a\r\nb\x1A\r\nc\r\n", {"a", "b"}},
      {"Ctrl-Z inside quotes", "\"ab\x1A\"c", {"ab"}},
  };
  for (const Case& c : kCases) {
    for (std::size_t block : kBlockSizes) {
      auto reader = ReaderOver(c.bytes, block);
      std::vector<std::string> got;
      for (std::size_t i = 0; i < c.want.size(); ++i) {
        got.push_back(reader->ReadItem());
      }
      EXPECT_EQ(got, c.want) << c.name << ": " << ShownBytes(c.bytes) << ", block " << block;
      try {
        const std::string extra = reader->ReadItem();
        ADD_FAILURE() << c.name << ": extra item \"" << ShownBytes(extra) << "\", block " << block;
      } catch (const RunError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::kReadPastEnd) << c.name;
      }
    }
  }
}

TEST(ReadItemTest, EmptyOrBlankInputIsPastTheEnd) {
  const std::string kCases[] = {""s, "   "s,
                                "\x1A"
                                "a"s,
                                "\0 \0"s};
  for (const std::string& bytes : kCases) {
    auto reader = ReaderOver(bytes, 2);
    EXPECT_THROW(reader->ReadItem(), RunError) << ShownBytes(bytes);
  }
}

TEST(MixedReadTest, ItemThenLineContinuesAfterTheConsumedLineEnd) {
  auto reader = ReaderOver("a,b\r\nrest of line\r\n", 3);
  EXPECT_EQ(reader->ReadItem(), "a");
  EXPECT_EQ(reader->ReadItem(), "b");
  EXPECT_EQ(reader->ReadLine(), "rest of line");
  EXPECT_TRUE(reader->AtEnd());
}

}  // namespace
}  // namespace vh::files
