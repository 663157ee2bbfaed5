/*
 * Turns a path into an open descriptor or a TextReader, or throws a RunError whose cause names the
 * role and the path. The path is located first, and the outcome is checked for a refusal, an error
 * and a missing file before anything is opened. The opened descriptor is then examined again,
 * since the file may have been replaced in between.
 */
#include "platform/files/reading/open_for_reading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files/place/dos_path.h"
#include "platform/files/place/file_names.h"
#include "platform/files/place/file_place.h"
#include "platform/files/place/unique_fd.h"

namespace vh::files {
namespace {

// Throws the error of a file that cannot be opened as asked.
class OpenFailure {
 public:
  OpenFailure(const std::string& path, std::string_view role) : path_(path), role_(role) {}

  [[noreturn]] void Throw(ErrorKind kind, std::string_view reason) const {
    throw RunError(kind, Cause(reason));
  }
  // ENOENT alone becomes kFileNotFound; EACCES or EISDIR, for example, gives kCannotAccess.
  [[noreturn]] void ThrowErrno(int error) const {
    if (error == EMFILE || error == ENFILE) {
      throw NoDescriptorLeft(ErrorKind::kCannotAccess, Cause(std::strerror(error)));
    }
    Throw(error == ENOENT ? ErrorKind::kFileNotFound : ErrorKind::kCannotAccess,
          std::strerror(error));
  }
  // The refusal goes in twice: inside the full message, and bare for refusal().
  [[noreturn]] void ThrowRefusal(std::string_view refusal) const {
    throw LinkNotFollowed(Cause(refusal), std::string(refusal));
  }

 private:
  std::string Cause(std::string_view reason) const {
    std::string cause = "cannot open " + QuotedFileName(role_, path_) + ": " + std::string(reason);
    if (const auto hint = DosPathHint(path_)) {
      cause += " (this " + std::string(*hint) + ")";
    }
    return cause;
  }

  // A reference, not a copy: the path must outlive this object.
  const std::string& path_;
  std::string_view role_;
};

}  // namespace

std::unique_ptr<TextReader> OpenForReading(const std::string& path, std::string_view role) {
  const int fd = OpenReadableFile(path, role);
  // `true` hands the descriptor to the FdSource, which closes it when destroyed.
  return std::make_unique<TextReader>(
      std::make_unique<FdSource>(fd, true, QuotedFileName(role, path)));
}

int OpenReadableFile(const std::string& path, std::string_view role, FileKinds kinds) {
  const OpenFailure failure(path, role);
  if (path.empty()) {
    failure.Throw(ErrorKind::kFileNotFound, "no file name given");
  }
  const FilePlaceResult located = LocateFile(path);
  if (!located.refusal.empty()) {
    failure.ThrowRefusal(located.refusal);
  }
  if (!located.place) {
    failure.ThrowErrno(located.error);
  }
  const FilePlace& place = *located.place;
  // A missing file arrives as a place without an error number, so ENOENT is supplied here.
  if (!place.exists) {
    failure.ThrowErrno(ENOENT);
  }
  const bool regular_only = kinds == FileKinds::kRegularOnly;
  if (regular_only && !S_ISREG(place.info.st_mode)) {
    failure.Throw(
        ErrorKind::kCannotAccess,
        "it is " + std::string(SpecialFileKind(place.info.st_mode)) + ", not a regular file");
  }
  // A file that must be regular is opened without waiting: a FIFO swapped
  // in since opens at once then, and is refused below.
  UniqueFd fd(
      OpenFoundPlace(place, O_RDONLY | O_CLOEXEC | O_NOCTTY | (regular_only ? O_NONBLOCK : 0)));
  if (!fd.valid()) {
    failure.ThrowErrno(errno);
  }
  struct stat info {};
  // Asks the descriptor, not the path, so the answer is about the file really opened.
  if (fstat(fd.get(), &info) != 0) {
    failure.ThrowErrno(errno);
  }
  // Opening a directory with O_RDONLY succeeds on Linux; without this test only a later read would
  // fail.
  if (S_ISDIR(info.st_mode)) {
    failure.ThrowErrno(EISDIR);
  }
  if (regular_only) {
    if (!S_ISREG(info.st_mode)) {
      failure.Throw(ErrorKind::kCannotAccess,
                    "it is " + std::string(SpecialFileKind(info.st_mode)) + ", not a regular file");
    }
    // F_SETFL replaces the status flags as a whole, so the current ones are fetched and only
    // O_NONBLOCK is cleared.
    fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  }
  // Only a hint: its result is ignored, as a pipe refuses it.
  posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  return fd.Release();
}

}  // namespace vh::files
