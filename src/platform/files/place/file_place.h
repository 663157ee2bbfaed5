#pragma once

// Where a path leads. The entrance is LocateFile: it follows a path link by
// link to a FilePlace, a directory held open and the name of an entry in
// it, and every file a program reads or writes is found by it; OpenFoundPlace
// opens what it found. Beside it: file names (file_names.h), names in any
// case (find_any_case.h), the identity of a file and the one test of two
// names being one file (file_identity.h: SameFile), the DOS-path hint
// (dos_path.h) and the descriptor that closes itself (unique_fd.h).

#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/files/place/unique_fd.h"

namespace vh::files {

/// Where a path leads once its symbolic links are followed: a directory,
/// held open, and the name of an entry in it that is not a link. A reader
/// or writer that works relative to `dir` (openat, renameat) cannot be sent
/// elsewhere by a directory or link swapped in after the path was followed.
struct FilePlace {
  UniqueFd dir;         // the directory (an O_PATH descriptor); invalid when `object` is set
  std::string name;     // the entry's name in `dir`, never a symbolic link
  bool exists = false;  // the entry (or `object`) exists; `info` describes it
  struct stat info {};
  UniqueFd object;  // a pipe, socket or device that a process's descriptor link names
                    // (/dev/stdout on a pipe): it has no name to open or replace
};

/// A place, or why there is none.
struct FilePlaceResult {
  std::optional<FilePlace> place;
  int error = 0;        // the errno of the step that failed (a missing directory, ELOOP)
  std::string refusal;  // a link that is not followed: which, and why
};

/// Follows `path` one entry at a time, each symbolic link in it (in the
/// directories on the way too) as the kernel would, up to 40 links: the one
/// walk that every file a run reads or writes is found by. A link that sits
/// in a sticky, world-writable directory (/tmp, say) is followed only when
/// it belongs to the effective user or to the directory's owner, whatever
/// the kernel itself enforces: anyone may plant a link there, and following
/// it would let them choose which file a run reads or replaces. Such a link
/// gives `refusal`, naming it. A last entry that does not exist is a place
/// that does not exist yet (a dangling link's target, say). A path ending
/// in "/", ".", ".." or naming a directory is EISDIR; an empty path ENOENT.
FilePlaceResult LocateFile(const std::string& path);

/// True when both results are places of one entry: the same directory (by
/// its identity, however the paths spell it) and the same name in it. That
/// holds for an entry that does not exist yet too, which no identity of a
/// file can tell. A pipe or device a descriptor link names is never the
/// same place as another.
bool SamePlace(const FilePlaceResult& a, const FilePlaceResult& b);

/// A directory a walk entered, or a symbolic link it followed, as found.
struct WalkStep {
  std::string path;  // where it is: absolute, with no link and no "." or ".." in it
  struct stat info {};
  bool link = false;  // a link followed (its text is part of the path); else a directory entered
};

/// Where a walk went: what decides where a path leads, for telling who may
/// change that.
struct PathTrace {
  /// Every directory entered (the root first, each again after a link
  /// that starts at the root) and every link followed, in walk order.
  std::vector<WalkStep> steps;
  /// The path of what the walk reached (a place that does not exist yet
  /// too): absolute, with no link and no "." or ".." in it. Empty when it
  /// went through a process's descriptor link, which names no path.
  std::string resolved;
};

/// LocateFile, with where the walk went written to `trace`. A relative
/// path is taken from the working directory, which is entered as the
/// kernel found it (its directories, from the root).
FilePlaceResult LocateFile(const std::string& path, PathTrace& trace);

/// Follows the path of a directory as LocateFile follows a file's (the
/// same links, the same refusal), entering the directory itself as the
/// last step of `trace`. Returns 0, or the errno of the step that failed
/// (ENOTDIR when it leads to something else, ENOENT when it leads
/// nowhere), with the steps up to there in `trace`; a refused link is
/// EPERM with `refusal` saying which.
int TraceDirectory(const std::string& path, PathTrace& trace, std::string* refusal = nullptr);

/// Opens the entry a place names with open(2)'s `flags`, never through a
/// link (one swapped in since gives ELOOP), or the place's object anew.
/// Retries when a signal interrupts the open, so that opening a FIFO waits
/// for its other end unless `flags` hold O_NONBLOCK; a signal that asks
/// the run to stop ends the wait by throwing the interruption. Returns the
/// descriptor, or -1 with errno set.
int OpenFoundPlace(const FilePlace& place, int flags);

}  // namespace vh::files
