#pragma once

// What a last callers bulletin says, read back from the rows the caller's
// screen shows of it: the board's name in its title bar, a call on each row
// below the column headings, the day's totals in the box under them. The
// web page gives these to a screen reader, which the block glyphs of the
// picture tell nothing.

#include <optional>
#include <string>

#include "view/caller_screen.h"

namespace vh::view {

/// A call as its bulletin row shows it: each field the row's code page 437
/// bytes, without the blanks around them.
struct ShownCall {
  std::string name;
  std::string location;
  std::string speed;
  std::string uploads;
  std::string downloads;
  std::string messages;
  std::string minutes;  // empty when the log gave none
  std::string on;
  std::string off;
  std::string ended;  // "N" signed off, "C" dropped carrier, as the row has it
};

/// The totals of the bulletin's box: calls, minutes and new users as
/// written there (digits).
struct ShownTotals {
  std::string calls;
  std::string minutes;
  std::string new_users;
};

/// How a call ended, in words: "signed off" for "N", "dropped carrier" for
/// "C", any other text as it stands.
std::string HowEndedWords(const std::string& ended);

/// Reads the rows of a display file as the caller's screen shows them, one
/// at a time. The title bar is the board's name in bright white on blue
/// between two "■", after a rule in bright blue on blue; the call rows are
/// those below the headings (bright white on cyan: the name in 17 columns,
/// two blanks, the place in 16, two blanks, then the speed, uploads,
/// downloads, messages, minutes, log-on and log-off times and how the call
/// ended, apart by blanks), a row wider than the screen going on in the
/// next; the totals are the words "Calls:", "Minutes Used:" and
/// "Newusers:" with a number after each. Rows of any other display file
/// find nothing.
class BulletinReader {
 public:
  /// Reads the next row. Returns the call whose row it ends, if any.
  std::optional<ShownCall> Read(const Row& row);

  /// The board's name from the first title bar (code page 437, without the
  /// blanks around it), once read.
  const std::optional<std::string>& board_name() const { return board_name_; }
  /// True once the column headings of the calls are read: a bulletin.
  bool is_bulletin() const { return headings_seen_; }
  /// The totals, once read.
  const std::optional<ShownTotals>& totals() const { return totals_; }

 private:
  void ReadTitleBar(const Row& row);
  std::optional<ShownCall> ReadCallRow(const Row& row);
  void ReadTotals(const Row& row);

  std::optional<std::string> board_name_;
  std::optional<std::string> title_pending_;  // a name that runs on into the next row
  bool headings_seen_ = false;
  std::optional<std::string> call_pending_;  // a call row that runs on into the next row
  std::optional<ShownTotals> totals_;
};

}  // namespace vh::view
