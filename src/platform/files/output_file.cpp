/*
 * Chooses how output reaches a path. A character device or FIFO that already exists is opened in
 * place and written through a StreamWriter; everything else, a failed lookup included, is handed
 * to a ReplacingWriter. The place LocateFile found decides this, and its descriptors then serve to
 * open the entry.
 */
#include "platform/files/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/files/stream_writer.h"
#include "platform/system/process.h"
#include "platform/text/run_error.h"

namespace vh::files {
namespace {

bool WrittenInto(const struct stat& info) {
  return S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode);
}

// Opens the located device or FIFO for writing, without creating or
// truncating anything; returns the descriptor or -1 with errno set.
int OpenInPlace(const FilePlace& place) {
  const int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC;
  int fd = -1;
  // Opening a FIFO for writing waits for a reader. A signal can end that wait with EINTR, and the
  // loop then gives ThrowIfInterrupted its say before trying again.
  do {
    system::ThrowIfInterrupted();
    // A place with its own object descriptor is reopened through /proc/self/fd; any other is
    // opened by name in the directory held open, where O_NOFOLLOW makes a link fail.
    fd = place.object.valid()
             ? open(("/proc/self/fd/" + std::to_string(place.object.get())).c_str(), flags)
             : openat(place.dir.get(), place.name.c_str(), flags | O_NOFOLLOW);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

std::unique_ptr<ByteSink> OpenOutputFile(const std::string& path,
                                         std::string_view role,
                                         const ReplaceOptions& options) {
  FilePlaceResult located = LocateFile(path);
  if (path.empty() || !located.place || !located.place->exists ||
      !WrittenInto(located.place->info)) {
    return std::make_unique<ReplacingWriter>(std::move(located), path, role, options);
  }
  const std::string what = "cannot write " + std::string(role) + " \"" + path + "\": ";
  const FilePlace& place = *located.place;
  UniqueFd fd(OpenInPlace(place));
  if (!fd.valid()) {
    const int error = errno;
    throw RunError(ErrorKind::kCannotAccess, what + std::strerror(error));
  }
  // What was opened must be what was looked at: not a file swapped in since.
  struct stat opened {};
  if (fstat(fd.get(), &opened) != 0 || opened.st_dev != place.info.st_dev ||
      opened.st_ino != place.info.st_ino || !WrittenInto(opened)) {
    throw RunError(ErrorKind::kCannotAccess, what + "it changed while it was being opened");
  }
  return std::make_unique<StreamWriter>(std::move(fd), std::string(role) + " \"" + path + "\"");
}

}  // namespace vh::files
