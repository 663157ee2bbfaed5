// vespholo-refbulletin: the bulletin a plain one-line-at-a-time reading of
// the log gives, for the benchmark to compare the program's bulletin with.
//
//   vespholo-refbulletin LOG "BBS NAME" MM/DD/YY HIDE-LIST [NODE-LOG...] > bulletin
//
// The log goes through a reader that hands out one byte per read, so the
// scanner never has a whole line in its block and reads every line by the
// line reader's rules; the rows go to the same bulletin writer. With node
// logs after the hide list, LOG is node 1's and each log is read so, one
// after the other; their rows are then sorted by the key (first 5 bytes
// of the log-on time, the log's place among the arguments, the row's place
// in its log) and written in that order.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "board/hide_list.h"
#include "board/scanner.h"
#include "platform/failure/run_error.h"
#include "platform/files/reading/text_reader.h"
#include "platform/files/writing/byte_sink.h"
#include "platform/kit/kit.h"
#include "platform/system/clock.h"
#include "platform/terminal/headless/headless_backend.h"
#include "vespholo/bulletin_writer.h"

namespace {

// Large reads from the file, one byte at a time to the reader.
class ByteAtATime : public vh::files::ByteSource {
 public:
  explicit ByteAtATime(int fd) : file_(fd, true, "activity log") {}
  std::size_t Read(char* buffer, std::size_t) override {
    if (pos_ == end_) {
      pos_ = 0;
      end_ = file_.Read(chunk_, sizeof chunk_);
      if (end_ == 0) {
        return 0;
      }
    }
    *buffer = chunk_[pos_++];
    return 1;
  }

 private:
  vh::files::FdSource file_;
  char chunk_[1 << 16];
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
};

class StdoutSink : public vh::files::ByteSink {
 public:
  void Write(std::string_view bytes) override {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  }
  void Commit() override { std::fflush(stdout); }
};

// The hide list's bytes; none when it cannot be read.
std::string HideListBytes(const char* path) {
  std::string bytes;
  if (FILE* file = std::fopen(path, "rb")) {
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) {
      bytes.append(chunk, n);
    }
    std::fclose(file);
  }
  return bytes;
}

// MM/DD/YY as a date.
vh::system::Date DateOf(const std::string& date) {
  return {2000 + std::stoi(date.substr(6, 2)), std::stoi(date.substr(0, 2)),
          std::stoi(date.substr(3, 2))};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr,
                 "usage: vespholo-refbulletin LOG \"BBS NAME\" MM/DD/YY HIDE-LIST [NODE-LOG...]\n");
    return 2;
  }
  const vh::system::Date today = DateOf(argv[3]);
  std::vector<const char*> logs = {argv[1]};
  for (int i = 5; i < argc; ++i) {
    logs.push_back(argv[i]);
  }
  vh::board::HideList hide = vh::board::HideList::FromBytes(HideListBytes(argv[4]));
  vh::terminal::HeadlessBackend backend;
  vh::kit::Kit kit(backend);
  vh::app::MeteredBulletinWriter writer(kit, argv[2],
                                        [] { return std::make_unique<StdoutSink>(); });
  // (log-on time, log, row in the log) and the row.
  std::vector<std::tuple<std::string, std::size_t, std::size_t, vh::board::CallRecord>> rows;
  try {
    for (std::size_t node = 0; node < logs.size(); ++node) {
      const int fd = ::open(logs[node], O_RDONLY | O_CLOEXEC);
      if (fd < 0) {
        std::perror(logs[node]);
        return 1;
      }
      vh::files::TextReader log(std::make_unique<ByteAtATime>(fd), 1);
      std::size_t in_log = 0;
      vh::board::ScanActivityLog(
          log, vh::system::FixedClock(today), hide, [&](const vh::board::CallRecord& record) {
            if (logs.size() == 1) {
              writer.WriteCallRow(record);
            } else {
              rows.emplace_back(record.on_time.substr(0, 5), node, in_log++, record);
            }
          });
    }
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
      return std::tie(std::get<0>(a), std::get<1>(a), std::get<2>(a)) <
             std::tie(std::get<0>(b), std::get<1>(b), std::get<2>(b));
    });
    for (const auto& row : rows) {
      writer.WriteCallRow(std::get<3>(row));
    }
    if (writer.rows_written()) {
      writer.WriteBulletinFooter();
    }
  } catch (const vh::RunError& error) {
    std::fprintf(stderr, "vespholo-refbulletin: %s\n", error.what());
    return 1;
  }
  return 0;
}
