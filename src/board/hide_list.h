#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text/byte_text.h"

namespace vh::board {

/// What asking a hide list that cannot be read does.
enum class UnreadableHideList {
  kEndsTheRun,   // IsHiddenCaller throws the error
  kHidesNobody,  // IsHiddenCaller hides nobody (unread_cause() says why)
};

/// The hide list "noshow.lst": its first line names one caller (a prefix,
/// any case) whose calls never appear in the bulletin. The file is read once,
/// the first time a caller is checked, so a board without calls today needs
/// no hide list. The scans of several node logs may ask it at once.
class HideList {
 public:
  /// Looks for noshow.lst in `dir` (an exact name first, else any case).
  explicit HideList(std::string dir = ".",
                    UnreadableHideList unreadable = UnreadableHideList::kEndsTheRun);
  /// A hide list whose file holds `bytes` (tests, fuzzing).
  static HideList FromBytes(std::string_view bytes);

  /// True when the upper-cased first line equals as many first characters
  /// of the upper-cased name as the line is long. An empty file or an empty
  /// first line hides nobody. The first line ends at CR or at LF; a UTF-8
  /// byte-order mark at its start is no part of it.
  /// Throws RunError when the file cannot be opened, is not a regular
  /// file or passes its bounds (1 MB, lines of 4 KB: files::ReadBoundedFile),
  /// files::LinkNotFollowed when it is reached through a link that
  /// is not followed (under kHidesNobody, only an interruption).
  bool IsHiddenCaller(std::string_view name);

  /// The upper-cased entry callers are compared with (empty: nobody is
  /// hidden); reads the file as IsHiddenCaller does, with its errors.
  const str::Text& Entry();
  /// How many callers IsHiddenCaller has hidden so far.
  long hidden() const { return hidden_.load(); }
  /// The error that reading the file met once a caller was asked about
  /// (under kEndsTheRun the cause the run ended with); else empty.
  std::optional<std::string> unread_cause() const;

 private:
  HideList(std::string dir, str::Text entry);
  void Load();
  std::string dir_;
  UnreadableHideList unreadable_ = UnreadableHideList::kEndsTheRun;
  mutable std::mutex load_mutex_;            // held while entry_ is tested or loaded
  std::optional<str::Text> entry_;           // upper-cased first line, once loaded
  std::optional<std::string> unread_cause_;  // why the file could not be read
  std::atomic<long> hidden_ = 0;
};

/// The file name of the hide list.
inline constexpr const char* kHideListName = "noshow.lst";

/// Creates an empty noshow.lst (it hides nobody) in `dir` when no file of
/// that name in any case is there. Returns the path created, or nothing
/// when the directory already holds one, which stays untouched: nothing is
/// replaced and no link is followed. Throws RunError(kCannotAccess) when
/// the file cannot be created.
std::optional<std::string> CreateEmptyHideList(const std::string& dir);

}  // namespace vh::board
