#include "board/hide_list.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/failure/run_error.h"
#include "platform/files/place/file_names.h"
#include "platform/files/place/find_any_case.h"
#include "platform/files/reading/bounded_file.h"
#include "platform/files/reading/open_for_reading.h"
#include "platform/files/reading/text_reader.h"

namespace vh::board {

namespace {

// The mark some editors put at the start of a UTF-8 file.
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// The first line of the hide list, cut at CR or LF (a file written by a
// Linux editor or echo ends its line with a lone LF), without a byte-order
// mark before it (no caller's name starts with one).
str::Text FirstLine(files::TextReader& reader) {
  if (reader.AtEnd()) {
    return {};
  }
  str::Text line = reader.ReadLine();
  const auto lf = line.find('\n');
  if (lf != str::Text::npos) {
    line.resize(lf);
  }
  if (line.starts_with(kUtf8ByteOrderMark)) {
    line.erase(0, kUtf8ByteOrderMark.size());
  }
  return str::UpperCaseAscii(line);
}

// The bounds of a hide list. Only its first line counts, so a real one is
// a line; a sysop who keeps a list of names below it (a board's users,
// say) still has room for tens of thousands of them, and a name is a few
// dozen bytes, far below a line's bound.
constexpr files::FileBounds kHideListBounds = {.most_bytes = 1024 * 1024, .longest_line = 4 * 1024};

// The hide list's first line: only a regular file, opened without waiting
// (a FIFO put there would hold every run until someone wrote to it), read
// within its bounds.
str::Text ReadHideList(const std::string& path) {
  std::string bytes;
  try {
    bytes = files::ReadBoundedFile(path, "hide list", kHideListBounds);
  } catch (const files::LinkNotFollowed&) {
    throw;
  } catch (const files::NoDescriptorLeft&) {
    throw;
  } catch (const RunError& error) {
    if (error.kind() == ErrorKind::kInterrupted) {
      throw;
    }
    throw RunError(error.kind(), std::string(error.what()) + " (an empty noshow.lst hides nobody)");
  }
  files::TextReader reader(std::make_unique<files::MemorySource>(bytes));
  return FirstLine(reader);
}

}  // namespace

HideList::HideList(std::string dir, UnreadableHideList unreadable)
    : dir_(std::move(dir)), unreadable_(unreadable) {}

HideList::HideList(std::string dir, str::Text entry)
    : dir_(std::move(dir)), entry_(std::move(entry)) {}

HideList HideList::FromBytes(std::string_view bytes) {
  files::TextReader reader(std::make_unique<files::MemorySource>(bytes));
  return HideList("", FirstLine(reader));
}

void HideList::Load() {
  try {
    entry_ = ReadHideList(files::FindFileAnyCase(dir_, kHideListName));
  } catch (const files::NoDescriptorLeft&) {
    throw;  // the file is there: it opens once another file is closed
  } catch (const RunError& error) {
    if (error.kind() == ErrorKind::kInterrupted) {
      throw;
    }
    unread_cause_ = error.what();
    if (unreadable_ == UnreadableHideList::kEndsTheRun) {
      throw;
    }
    entry_ = str::Text();
  }
}

std::optional<std::string> HideList::unread_cause() const {
  const std::lock_guard<std::mutex> lock(load_mutex_);
  return unread_cause_;
}

std::optional<std::string> CreateEmptyHideList(const std::string& dir) {
  const std::string found = files::FindFileAnyCase(dir, kHideListName);
  struct stat info {};
  if (lstat(found.c_str(), &info) == 0) {
    return std::nullopt;
  }
  const std::string path = (std::filesystem::path(dir) / kHideListName).string();
  // O_EXCL: one made meanwhile, or a link planted there, is left as it is.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == EEXIST) {
      return std::nullopt;
    }
    const int error = errno;
    throw RunError(
        ErrorKind::kCannotAccess,
        "cannot create " + files::QuotedFileName("hide list", path) + ": " + std::strerror(error));
  }
  close(fd);
  return path;
}

const str::Text& HideList::Entry() {
  // Once loaded, the entry is only read.
  const std::lock_guard<std::mutex> lock(load_mutex_);
  if (!entry_) {
    Load();
  }
  return *entry_;
}

bool HideList::IsHiddenCaller(std::string_view name) {
  const str::Text& entry = Entry();
  if (entry.empty()) {
    return false;
  }
  const bool hidden =
      str::UpperCaseAscii(str::LeftBytes(name, static_cast<long>(entry.size()))) == entry;
  hidden_ += hidden ? 1 : 0;
  return hidden;
}

}  // namespace vh::board
