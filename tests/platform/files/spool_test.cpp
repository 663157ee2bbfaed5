#include "platform/files/spool/spool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/failure/run_error.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace vh::files {
namespace {

using testing::ListDir;
using testing::TempDir;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Keys from a few bytes, so that many are equal, some begin others and some
// hold bytes above 7Fh; every record names its place. A few records are
// larger than a run's block.
Pairs Records(std::size_t count) {
  const std::string kBytes = "09:\x80\xFF";
  Pairs records;
  unsigned seed = 7;
  for (std::size_t i = 0; i < count; ++i) {
    seed = seed * 1103515245 + 12345;
    std::string key;
    for (unsigned length = (seed >> 8) % 4; length > 0; --length) {
      key += kBytes[(seed >> (4 * length + 10)) % kBytes.size()];
    }
    std::string record = "record " + std::to_string(i);
    if (i % 997 == 0) {
      record += std::string(100 * 1024, 'x');
    }
    records.emplace_back(key, record);
  }
  return records;
}

// What a spool must give back: by key as unsigned bytes, equal keys in the
// order they came.
Pairs Sorted(Pairs records) {
  std::stable_sort(records.begin(), records.end(), [](const auto& a, const auto& b) {
    return std::string_view(a.first) < std::string_view(b.first);
  });
  return records;
}

// Where two lists of records part, or "" when they are the same.
std::string FirstDifference(const Pairs& got, const Pairs& expected) {
  const auto [a, b] = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end());
  if (a == got.end() && b == expected.end()) {
    return "";
  }
  const auto show = [](const Pairs& pairs, Pairs::const_iterator at) {
    return at == pairs.end() ? std::string("the end")
                             : "\"" + at->first + "\" " + at->second.substr(0, 20);
  };
  return "record " + std::to_string(a - got.begin()) + " is " + show(got, a) + ", not " +
         show(expected, b);
}

Pairs Drain(Spool& spool) {
  Pairs out;
  spool.ForEach([&](std::string_view key, std::string_view record) {
    out.emplace_back(std::string(key), std::string(record));
  });
  return out;
}

// The same records, held in memory, in runs merged at once, and in runs
// merged in several passes.
TEST(SpoolTest, GivesRecordsBackByKeyAndEqualKeysInTheOrderTheyCame) {
  const Pairs records = Records(5000);
  const struct {
    const char* what;
    std::size_t budget;
    std::size_t width;
    bool runs;
    bool passes;
  } kCases[] = {
      {"in memory", 64 * 1024 * 1024, 16, false, false},
      {"runs merged at once", 256 * 1024, 16, true, false},
      {"several passes of two runs each", 16 * 1024, 2, true, true},
  };
  for (const auto& c : kCases) {
    TempDir dir;
    Spool spool({.budget = c.budget, .merge_width = c.width, .directory = dir.path()});
    for (const auto& [key, record] : records) {
      spool.Add(key, record);
    }
    EXPECT_EQ(FirstDifference(Drain(spool), Sorted(records)), "") << c.what;
    EXPECT_EQ(spool.runs_written() > 0, c.runs) << c.what << ": " << spool.runs_written();
    EXPECT_EQ(spool.merge_passes() > 1, c.passes) << c.what << ": " << spool.merge_passes();
    // The runs' file has no name: nothing is there to be left behind.
    EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{}) << c.what;
  }
}

// A quiet day's records never touch a file: a directory that is not there
// is never found out.
TEST(SpoolTest, RecordsWithinTheBudgetTouchNoFile) {
  Spool spool({.directory = "/nonexistent/spool"});
  spool.Add("b", "2");
  spool.Add("a", "1");
  EXPECT_EQ(Drain(spool), (Pairs{{"a", "1"}, {"b", "2"}}));
  EXPECT_EQ(spool.runs_written(), 0u);
}

// Threads that add at once, each its own records, one by one or in
// batches: every record once, in key order.
TEST(SpoolTest, ThreadsAddAtOnce) {
  TempDir dir;
  Spool spool({.budget = 8 * 1024, .merge_width = 4, .directory = dir.path()});
  Pairs expected;
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    for (int i = 0; i < 3000; ++i) {
      expected.emplace_back(
          std::to_string(i % 50) + "/" + std::to_string(t) + "/" + std::to_string(i),
          "from " + std::to_string(t));
    }
    threads.emplace_back([&spool, t] {
      SpoolBatch batch(spool);
      for (int i = 0; i < 3000; ++i) {
        const std::string key =
            std::to_string(i % 50) + "/" + std::to_string(t) + "/" + std::to_string(i);
        if (t % 2 == 0) {
          spool.Add(key, "from " + std::to_string(t));
        } else {
          batch.Add(key, "from " + std::to_string(t));
        }
      }
      batch.Flush();
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(FirstDifference(Drain(spool), Sorted(expected)), "");
}

// A run that cannot go to the disk ends the spool with an error naming the
// directory, for this record and every later one: no record is lost
// without a word.
TEST(SpoolTest, ARunThatCannotBeWrittenIsAnError) {
  TempDir dir;
  const std::string missing = dir / "missing";
  const std::string where = "temporary file in \"" + missing + "\"";
  {
    Spool spool({.budget = 1024, .directory = missing});
    spool.Add("a", std::string(1000, 'a'));
    for (int attempt = 0; attempt < 2; ++attempt) {
      try {
        spool.Add("b", std::string(1000, 'b'));
        ADD_FAILURE() << "no error";
      } catch (const RunError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::kCannotAccess);
        EXPECT_EQ(std::string(error.what()),
                  "cannot make " + where + ": No such file or directory");
      }
    }
    EXPECT_THROW(Drain(spool), RunError);
  }
  // A file that may grow no larger than 100 KB, as a full disk would stop it.
  try {
    const testing::FileSizeLimit limit(100 * 1024);
    Spool spool({.budget = 1024 * 1024, .directory = dir.path()});
    for (int i = 0; i < 3000; ++i) {
      spool.Add(std::to_string(i), std::string(1000, 'r'));
    }
    ADD_FAILURE() << "no error";
  } catch (const RunError& error) {
    EXPECT_EQ(error.kind(), ErrorKind::kIoFailed);
    EXPECT_EQ(std::string(error.what()),
              "cannot write temporary file in \"" + dir.path() + "\": File too large");
  }
}

TEST(SpoolTest, TemporaryDirectoryIsTmpdirElseTmp) {
  const char* old = getenv("TMPDIR");
  const std::string kept = old != nullptr ? old : "";
  setenv("TMPDIR", "/var/spool/board", 1);
  EXPECT_EQ(TemporaryDirectory(), "/var/spool/board");
  setenv("TMPDIR", "", 1);
  EXPECT_EQ(TemporaryDirectory(), "/tmp");
  unsetenv("TMPDIR");
  EXPECT_EQ(TemporaryDirectory(), "/tmp");
  if (old != nullptr) {
    setenv("TMPDIR", kept.c_str(), 1);
  }
}

}  // namespace
}  // namespace vh::files
