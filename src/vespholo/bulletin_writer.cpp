#include "vespholo/bulletin_writer.h"

#include <cmath>
#include <optional>
#include <stdexcept>
#include <utility>

#include "platform/display/cp437.h"
#include "platform/text/number_text.h"
#include "platform/text/run_error.h"

namespace vh::app {

using str::FormatNumber;
using str::LeftBytes;
using str::Repeat;
using str::Single;
using str::Text;

static_assert(kFooterCredit.size() == 57, "the footer box holds exactly 57 columns");

namespace {

// A literal of the bulletin, written in this file in UTF-8, as the code
// page 437 bytes the BBS shows it from.
Text Cp437(std::string_view literal) {
  std::optional<Text> bytes = display::Cp437FromUtf8(literal);
  if (!bytes) {
    throw std::logic_error("bulletin literal holds a glyph without a code page 437 byte");
  }
  return *std::move(bytes);
}

Text Line(std::string_view literal) {
  return Cp437(literal) + "\r\n";
}

Text PadRight(Text text, std::size_t width) {
  if (text.size() < width) {
    text.append(width - text.size(), ' ');
  }
  return text;
}

// A caller's text as the bulletin may show it: an "@" would start a display
// code and a control byte a terminal sequence on every caller's screen.
Text Clean(Text text) {
  for (char& c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '@' || byte < 0x20 || byte == 0x7F) {
      c = ' ';
    }
  }
  return text;
}

// How often a counted loop from 1 to limit runs (whole numbers up to limit).
long WholeSteps(Single limit) {
  return limit < 1 ? 0 : static_cast<long>(std::floor(limit));
}

Text CountText(Single count) {
  return PadRight(FormatNumber(count), 2);
}

Text MinutesText(const Text& minutes) {
  return minutes.empty() ? minutes : PadRight(minutes, 3);
}

constexpr std::string_view kMeterText = "Workin....";
constexpr int kMeterAttr = 6;
// Each caller's name shows in the caller window (screens.h), cyan on black.
constexpr kit::Place kCallerNamePlace{.row = 20, .col = 10};
constexpr int kCallerNameAttr = 3;

}  // namespace

Text BulletinHeader(std::string_view bbs_name) {
  const Single pad = (Single{70} - static_cast<Single>(bbs_name.size())) / 2;
  Text header = Line("@NOPAUSE@@CLS@");
  header += Line(
      "@07@@78@▌@40@▌-▐@10@         @1F@Brackenholmeworks presents Vesperhollow v2.00        "
      "            @78@▐");
  header += Line(
      "@07@@78@▌        @7F@.@70@·@78@·@07@████████@7F@.@07@█@70@'@07@█@70@.@07@██@7F@∙ @78@: "
      "@70@·..@07@█@70@·@07@█.@07@█"
      "@70@·@07@█@70@..·@07@█@70@·:@07@██@70@·@07@█@70@..·@07@█@70@·:.@07@█@7F@:@07@█@70@.@07@█"
      "@70@·@07@█@70@.."
      "·@07@█@70@·:@07@█@77@ @78@: @7F@.@70@·@78@·@07@█@70@·@78@·@07@██@78@·@07@██@78@▐");
  header += Cp437("▌@3B@▌@40@▌-▐@19@├");
  header += Repeat(WholeSteps(pad - 5), '\xC5');
  header += Cp437("@1F@■");
  header += bbs_name;
  header += Cp437("■@19@");
  header += Repeat(WholeSteps(pad + 2), '\xC5');
  header += Line("@19@┤@3B@▐@07@█@78@▐");
  header += Line(
      "▌@3B@▌  @30@Caller's Name      @33@T@30@Location        Baud  UPs DNs Msg Mins  On   Off  "
      "DC@3B@▐@08@ @78@▐");
  return header;
}

Text BulletinRow(const CallRecord& record) {
  Text row = Cp437("@78@▌@3B@▌ @3F@");
  row += Clean(PadRight(LeftBytes(record.name, 17), 17));
  row += "  ";
  row += Clean(PadRight(LeftBytes(record.location, 16), 16));
  row += "  ";
  row += Clean(PadRight(record.speed, 5));
  row += " ";
  row += CountText(record.uploads);
  row += " ";
  row += CountText(record.downloads);
  row += "  ";
  row += CountText(record.messages);
  row += "  ";
  row += Clean(MinutesText(record.minutes));
  row += "  ";
  row += Clean(record.on_time);
  row += " ";
  row += Clean(record.off_time);
  row += " ";
  row += Clean(record.how_ended);
  row += Line(" @3B@▐@08@ @78@▐");
  return row;
}

Text BulletinFooter(const DayTotals& totals) {
  Text footer = Line("@78@▌  @70@.@08@" + Repeat(74, ' ') + "@78@▐");
  footer += Line(
      "@78@▌· @7F@.@07@█@78@ @70@·@78@ @7F@  @78@·@70@·@7F@. @70@·.    ·.@07@█@7F@ @07@█@70@.@07@█"
      "@70@· ·@7F@.@70@·"
      "@07@█@7F@     .  @07@███@7F@∙  .  @07@█@7F@ @07@█@70@.   .       · · @7F@. @70@·    · "
      "@78@▐");
  footer += Cp437("@78@▌.     · @3B@┌") + Repeat(57, '\xC4') + Line("┐@70@ @78@   ·    .▐");
  footer += Line("@78@▌    .   @3B@│@30@ Calls: " + PadRight(FormatNumber(totals.calls), 3) +
                 "    Minutes Used: " + PadRight(FormatNumber(totals.minutes), 4) +
                 "    Newusers: " + PadRight(FormatNumber(totals.new_users), 2) +
                 "    @33@5 d5@3B@│@08@ @78@ .    ·  ▐");
  footer += Cp437("@78@▌· @7F@.@07@█@78@ @70@·@78@ @7F@ @3B@│@30@");
  footer += kFooterCredit;
  footer += Line("@3B@│@08@ @7F@. @70@     · @78@▐");
  footer += Cp437("@78@▌  @7F@.@07@█@78@ @70@·@78@ @7F@ @3B@└") + Repeat(57, '\xC4') +
            Line("┘@08@ @7F@. @70@·      @78@▐");
  footer += Cp437("@78@▌· @7F@.@07@█@78@ @70@·@78@ @7F@  @70@ ") + Repeat(58, '\xDF') +
            Line("@7F@. @70@·    · @78@▐");
  footer += Line("@0F@");
  footer += Line("@PAUSE@");
  return footer;
}

BulletinWriter::BulletinWriter(kit::Kit& kit, Text bbs_name, SinkOpener open_bulletin)
    : kit_(kit), bbs_name_(std::move(bbs_name)), open_bulletin_(std::move(open_bulletin)) {}

void BulletinWriter::WriteCallRow(const CallRecord& record) {
  kit_.PrintAt(kCallerNamePlace, record.name, kCallerNameAttr);
  kit_.OpenProgress(kMeterText, kMeterAttr);
  progress_ = 10;
  kit_.SetProgress(static_cast<int>(progress_) + 10);
  // The sysop watches the callers go by, not just the last one at the end.
  kit_.Flush();
  if (!rows_written_) {
    sink_ = open_bulletin_();
    sink_->Write(BulletinHeader(bbs_name_));
    rows_written_ = true;
  }
  if (!sink_) {
    throw RunError(ErrorKind::kNotOpenForWriting, "the bulletin is already finished");
  }
  sink_->Write(BulletinRow(record));
  totals_.minutes = str::CheckedAdd(totals_.minutes, str::ParseLeadingNumber(record.minutes));
  totals_.calls = str::CheckedAdd(totals_.calls, 1);
  totals_.new_users = str::CheckedAdd(totals_.new_users, record.new_users);
}

void BulletinWriter::WriteBulletinFooter() {
  if (!sink_) {
    throw RunError(ErrorKind::kNotOpenForWriting,
                   rows_written_ ? "the bulletin is already finished"
                                 : "no call was written, so the bulletin was never opened");
  }
  sink_->Write(BulletinFooter(totals_));
  sink_->Commit();
  sink_.reset();
  finished_ = true;
  while (progress_ < 100) {
    kit_.SetProgress(static_cast<int>(progress_) + 10);
    progress_ += 10;
  }
  kit_.CloseProgress();
}

}  // namespace vh::app
