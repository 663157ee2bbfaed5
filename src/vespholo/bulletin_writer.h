#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "board/call_record.h"
#include "platform/files/writing/byte_sink.h"
#include "platform/files/writing/replacing_writer.h"
#include "platform/kit/kit.h"
#include "platform/text/byte_text.h"
#include "platform/text/single.h"

namespace vh::app {

/// The day's totals over the rows written to the bulletin.
struct DayTotals {
  str::Single calls = 0;      // rows written
  str::Single minutes = 0;    // sum of the rows' minutes
  str::Single new_users = 0;  // sum of the rows' new-user counts
};

/// The credit text in the bulletin's footer box: exactly 57 columns.
inline constexpr std::string_view kFooterCredit =
    " Bulletin made by Vespholler 2.00 - sysop's last callers ";

/// Writes the last-callers bulletin, a display file of @-code colours in
/// code page 437 with CR LF line ends, while the caller's name and a
/// progress meter show on the sysop's screen.
///
/// Closed until the first row; open (header written, rows being added); and
/// finished once the footer is written and the sink committed. A run with no
/// row never opens the sink, so the old bulletin stays as it was.
class MeteredBulletinWriter {
 public:
  /// Opens the bulletin's sink; called once, at the first row. For the real
  /// file it returns a files::ReplacingWriter on the bulletin path.
  using SinkOpener = std::function<std::unique_ptr<files::ByteSink>()>;

  /// bbs_name is centred in the title bar; nothing is written or drawn yet.
  MeteredBulletinWriter(kit::Kit& kit, str::Text bbs_name, SinkOpener open_bulletin);

  /// Shows the caller's name at row 20, column 10 and the progress meter at
  /// 20 percent; at the first row opens the sink and writes the header; then
  /// writes the call's row and adds it to the totals. Every "@" and control
  /// byte of the caller's texts is written as a blank.
  /// Throws what the sink throws, and RunError(kOverflow) when the minutes
  /// total passes single precision.
  void WriteCallRow(const board::CallRecord& record);

  /// Writes the footer with the day's totals, commits the sink, runs the
  /// meter up to 100 percent and closes it. Throws RunError(kNotOpenForWriting)
  /// when no row was written (the bulletin was never opened); the start-up
  /// shows the no-calls screen in that case instead of calling this.
  void WriteBulletinFooter();

  /// True once a row has been written (the bulletin is open or finished).
  bool rows_written() const { return rows_written_; }
  /// True while the bulletin is open: header written, footer not yet.
  bool open() const { return sink_ != nullptr; }
  /// True once the footer is written and the sink committed: the new
  /// bulletin is in place, whatever the meter does after it.
  bool finished() const { return finished_; }
  /// The totals over the rows written so far.
  const DayTotals& totals() const { return totals_; }
  /// The progress meter's value (0 until the first row, 100 when finished).
  str::Single progress() const { return progress_; }

 private:
  kit::Kit& kit_;
  str::Text bbs_name_;
  SinkOpener open_bulletin_;
  std::unique_ptr<files::ByteSink> sink_;
  bool rows_written_ = false;
  bool finished_ = false;
  DayTotals totals_;
  str::Single progress_ = 0;
};

/// The bulletin's header lines for a BBS name, each ended by CR LF.
str::Text BulletinHeader(std::string_view bbs_name);
/// One call's row of the bulletin, ended by CR LF.
str::Text BulletinRow(const board::CallRecord& record);
/// The footer lines for the day's totals, each ended by CR LF.
str::Text BulletinFooter(const DayTotals& totals);

}  // namespace vh::app
