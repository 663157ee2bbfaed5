/*
 * Builds the last-callers bulletin as code page 437 text with @-codes and feeds it to a sink row
 * by row, while the caller's name and a meter show on the sysop's screen. Free functions make the
 * header, a row and the footer as plain text; the writer class decides when each is sent and keeps
 * the totals that the footer prints. The first row opens the sink, so rows must come before the
 * footer, and the footer ends the writer's use: a later row or second footer throws.
 */
#include "vespholo/bulletin_writer.h"

#include <utility>

#include "board/display_text.h"
#include "platform/failure/run_error.h"
#include "platform/text/number_text.h"

namespace vh::app {

using str::FormatNumber;
using str::LeftBytes;
using str::Repeat;
using str::Single;
using str::Text;

// The credit goes between the box's side borders without padding, and the top and bottom borders
// repeat their line byte 57 times, so another length would push the right border out of line.
static_assert(kFooterCredit.size() == 57, "the footer box holds exactly 57 columns");

namespace {

using board::CleanCallerText;
using board::Cp437;
using board::DisplayLine;
using board::PadRight;

Text CountText(Single count) {
  return PadRight(FormatNumber(count), 2);
}

// Empty minutes come back without padding, so they add no columns to the row.
Text MinutesText(const Text& minutes) {
  return minutes.empty() ? minutes : PadRight(minutes, 3);
}

constexpr std::string_view kMeterText = "Workin....";
constexpr int kMeterAttr = 6;
// Each caller's name shows in the caller window (screens.h), cyan on black,
// in the cells from column 10 to the window's right border at column 31:
// a long name is cut there, a short one blanks what a longer one left.
constexpr kit::Place kCallerNamePlace{.row = 20, .col = 10};
// From column 10 up to the border at column 31 there are 31 - 10 = 21 cells, columns 10 to 30.
constexpr int kCallerNameCols = 21;
constexpr int kCallerNameAttr = 3;

}  // namespace

Text BulletinHeader(std::string_view bbs_name) {
  Text header = DisplayLine("@NOPAUSE@@CLS@");
  header += DisplayLine(
      "@07@@78@▌@40@▌-▐@10@         @1F@Brackenholmeworks presents Vesperhollow v2.00        "
      "            @78@▐");
  header += DisplayLine(
      "@07@@78@▌        @7F@.@70@·@78@·@07@████████@7F@.@07@█@70@'@07@█@70@.@07@██@7F@∙ @78@: "
      "@70@·..@07@█@70@·@07@█.@07@█"
      "@70@·@07@█@70@..·@07@█@70@·:@07@██@70@·@07@█@70@..·@07@█@70@·:.@07@█@7F@:@07@█@70@.@07@█"
      "@70@·@07@█@70@.."
      "·@07@█@70@·:@07@█@77@ @78@: @7F@.@70@·@78@·@07@█@70@·@78@·@07@██@78@·@07@██@78@▐");
  header += board::TitleBar(bbs_name);
  header += DisplayLine(
      "▌@3B@▌  @30@Caller's Name      @33@T@30@Location        Baud  UPs DNs Msg Mins  On   Off  "
      "DC@3B@▐@08@ @78@▐");
  return header;
}

// Name and location are cut, then padded, to a fixed width: a name of 20 bytes loses 3, one of 5
// gains 12 blanks. Cleaning blanks each "@" in the caller's texts, which could otherwise act as a
// display code.
Text BulletinRow(const board::CallRecord& record) {
  Text row = Cp437("@78@▌@3B@▌ @3F@");
  row += CleanCallerText(PadRight(LeftBytes(record.name, 17), 17));
  row += "  ";
  row += CleanCallerText(PadRight(LeftBytes(record.location, 16), 16));
  row += "  ";
  row += CleanCallerText(PadRight(record.speed, 5));
  row += " ";
  row += CountText(record.uploads);
  row += " ";
  row += CountText(record.downloads);
  row += "  ";
  row += CountText(record.messages);
  row += "  ";
  row += CleanCallerText(MinutesText(record.minutes));
  row += "  ";
  row += CleanCallerText(record.on_time);
  row += " ";
  row += CleanCallerText(record.off_time);
  row += " ";
  row += CleanCallerText(record.how_ended);
  row += DisplayLine(" @3B@▐@08@ @78@▐");
  return row;
}

Text BulletinFooter(const DayTotals& totals) {
  Text footer = DisplayLine("@78@▌  @70@.@08@" + Repeat(74, ' ') + "@78@▐");
  footer += DisplayLine(
      "@78@▌· @7F@.@07@█@78@ @70@·@78@ @7F@  @78@·@70@·@7F@. @70@·.    ·.@07@█@7F@ @07@█@70@.@07@█"
      "@70@· ·@7F@.@70@·"
      "@07@█@7F@     .  @07@███@7F@∙  .  @07@█@7F@ @07@█@70@.   .       · · @7F@. @70@·    · "
      "@78@▐");
  // The repeated border byte is already code page 437, so it is joined on outside the calls that
  // convert the literals.
  footer += Cp437("@78@▌.     · @3B@┌") + Repeat(57, '\xC4') + DisplayLine("┐@70@ @78@   ·    .▐");
  // The fields fill the box's 57 columns: 8 + 3 for calls, 18 + 4 for minutes, 14 + 2 for new
  // users, then 4 blanks and 4 closing characters.
  footer += DisplayLine("@78@▌    .   @3B@│@30@ Calls: " + PadRight(FormatNumber(totals.calls), 3) +
                        "    Minutes Used: " + PadRight(FormatNumber(totals.minutes), 4) +
                        "    Newusers: " + PadRight(FormatNumber(totals.new_users), 2) +
                        "    @33@5 d5@3B@│@08@ @78@ .    ·  ▐");
  footer += Cp437("@78@▌· @7F@.@07@█@78@ @70@·@78@ @7F@ @3B@│@30@");
  footer += kFooterCredit;
  footer += DisplayLine("@3B@│@08@ @7F@. @70@     · @78@▐");
  footer += Cp437("@78@▌  @7F@.@07@█@78@ @70@·@78@ @7F@ @3B@└") + Repeat(57, '\xC4') +
            DisplayLine("┘@08@ @7F@. @70@·      @78@▐");
  footer += Cp437("@78@▌· @7F@.@07@█@78@ @70@·@78@ @7F@  @70@ ") + Repeat(58, '\xDF') +
            DisplayLine("@7F@. @70@·    · @78@▐");
  footer += DisplayLine("@0F@");
  footer += DisplayLine("@PAUSE@");
  return footer;
}

MeteredBulletinWriter::MeteredBulletinWriter(kit::Kit& kit, Text bbs_name, SinkOpener open_bulletin)
    : kit_(kit), bbs_name_(std::move(bbs_name)), open_bulletin_(std::move(open_bulletin)) {}

void MeteredBulletinWriter::WriteCallRow(const board::CallRecord& record) {
  kit_.PrintAt(kCallerNamePlace, PadRight(LeftBytes(record.name, kCallerNameCols), kCallerNameCols),
               kCallerNameAttr);
  kit_.OpenProgress(kMeterText, kMeterAttr);
  // Every row sets the value back to 10 and shows 20; the footer's loop goes on from this 10.
  progress_ = 10;
  kit_.SetProgress(static_cast<int>(progress_) + 10);
  // The sysop watches the callers go by, not just the last one at the end.
  kit_.Flush();
  // The flag, not the sink, tells whether the bulletin was ever opened, because the sink is null
  // again after the footer. Without it a late row would open the bulletin a second time.
  if (!rows_written_) {
    sink_ = open_bulletin_();
    sink_->Write(BulletinHeader(bbs_name_));
    rows_written_ = true;
  }
  if (!sink_) {
    throw RunError(ErrorKind::kNotOpenForWriting, "the bulletin is already finished");
  }
  sink_->Write(BulletinRow(record));
  // Totals grow only after the row's write returns, so a row whose write throws is not counted.
  totals_.minutes = str::CheckedAdd(totals_.minutes, str::ParseLeadingNumber(record.minutes));
  totals_.calls = str::CheckedAdd(totals_.calls, 1);
  totals_.new_users = str::CheckedAdd(totals_.new_users, record.new_users);
}

void MeteredBulletinWriter::WriteBulletinFooter() {
  if (!sink_) {
    throw RunError(ErrorKind::kNotOpenForWriting,
                   rows_written_ ? "the bulletin is already finished"
                                 : "no call was written, so the bulletin was never opened");
  }
  sink_->Write(BulletinFooter(totals_));
  sink_->Commit();
  sink_.reset();
  // Set after the commit and before the meter moves, so that FinishBulletin can still report the
  // new bulletin if a meter call throws.
  finished_ = true;
  // Starting from 10, the loop shows 20, 30 and so on to 100 in nine steps.
  while (progress_ < 100) {
    kit_.SetProgress(static_cast<int>(progress_) + 10);
    progress_ += 10;
  }
  kit_.CloseProgress();
}

}  // namespace vh::app
