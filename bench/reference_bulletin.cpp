// vespholo-refbulletin: the bulletin a plain one-line-at-a-time reading of
// the log gives, for the benchmark to compare the program's bulletin with.
//
//   vespholo-refbulletin LOG "BBS NAME" MM/DD/YY HIDE-LIST > bulletin
//
// The log goes through a reader that hands out one byte per read, so the
// scanner never has a whole line in its block and reads every line by the
// line reader's rules; the rows go to the same bulletin writer.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/display/backend.h"
#include "platform/dos/clock.h"
#include "platform/dos/files.h"
#include "platform/dos/text_reader.h"
#include "platform/kit/kit.h"
#include "platform/text/run_error.h"
#include "vespholo/bulletin_writer.h"
#include "vespholo/hide_list.h"
#include "vespholo/scanner.h"

namespace {

// Large reads from the file, one byte at a time to the reader.
class ByteAtATime : public vh::dos::ByteSource {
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
  vh::dos::FdSource file_;
  char chunk_[1 << 16];
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
};

class StdoutSink : public vh::dos::ByteSink {
 public:
  void Write(std::string_view bytes) override {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  }
  void Commit() override { std::fflush(stdout); }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: vespholo-refbulletin LOG \"BBS NAME\" MM/DD/YY HIDE-LIST\n");
    return 2;
  }
  const std::string date = argv[3];
  const vh::dos::Date today{2000 + std::stoi(date.substr(6, 2)), std::stoi(date.substr(0, 2)),
                            std::stoi(date.substr(3, 2))};
  const int fd = ::open(argv[1], O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    std::perror(argv[1]);
    return 1;
  }
  vh::dos::TextReader log(std::make_unique<ByteAtATime>(fd), 1);
  std::string hide_bytes;
  if (FILE* hide_file = std::fopen(argv[4], "rb")) {
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, hide_file)) > 0;) {
      hide_bytes.append(chunk, n);
    }
    std::fclose(hide_file);
  }
  vh::app::HideList hide = vh::app::HideList::FromBytes(hide_bytes);
  vh::display::HeadlessBackend backend;
  vh::kit::Kit kit(backend);
  vh::app::BulletinWriter writer(kit, argv[2], [] { return std::make_unique<StdoutSink>(); });
  try {
    vh::app::ScanActivityLog(
        log, vh::dos::FixedClock(today), hide,
        [&writer](const vh::app::CallRecord& record) { writer.WriteCallRow(record); });
    if (writer.rows_written()) {
      writer.WriteBulletinFooter();
    }
  } catch (const vh::RunError& error) {
    std::fprintf(stderr, "vespholo-refbulletin: %s\n", error.what());
    return 1;
  }
  return 0;
}
