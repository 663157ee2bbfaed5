/*
 * Picks the sink for an output path: a character device or FIFO that already stands there is
 * opened and streamed into, and everything else goes to ReplacingWriter. The kind of file is
 * tested twice, on what LocateFile found and again on the open descriptor, since the path may
 * change between the two.
 */
#include "platform/files/writing/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/failure/run_error.h"
#include "platform/files/place/file_identity.h"
#include "platform/files/writing/stream_writer.h"

namespace vh::files {
namespace {

bool WrittenInto(const struct stat& info) {
  return S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode);
}

}  // namespace

std::unique_ptr<ByteSink> OpenOutputFile(const std::string& path,
                                         std::string_view role,
                                         const ReplaceOptions& options) {
  FilePlaceResult located = LocateFile(path);
  // A failed lookup takes this branch too: the result is handed on whole, so ReplacingWriter gets
  // it even without a place.
  if (path.empty() || !located.place || !located.place->exists ||
      !WrittenInto(located.place->info)) {
    return std::make_unique<ReplacingWriter>(std::move(located), path, role, options);
  }
  const std::string what = "cannot write " + std::string(role) + " \"" + path + "\": ";
  const FilePlace& place = *located.place;
  // Written into as it is: nothing is created or truncated.
  UniqueFd fd(OpenFoundPlace(place, O_WRONLY | O_NOCTTY | O_CLOEXEC));
  if (!fd.valid()) {
    // Saved first, because building the message may change errno.
    const int error = errno;
    throw RunError(ErrorKind::kCannotAccess, what + std::strerror(error));
  }
  // What was opened must be what was looked at: not a file swapped in since.
  struct stat opened {};
  if (fstat(fd.get(), &opened) != 0 || !SameFile(IdentityOf(opened), IdentityOf(place.info)) ||
      !WrittenInto(opened)) {
    throw RunError(ErrorKind::kCannotAccess, what + "it changed while it was being opened");
  }
  return std::make_unique<StreamWriter>(std::move(fd), std::string(role) + " \"" + path + "\"");
}

}  // namespace vh::files
