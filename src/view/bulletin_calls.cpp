#include "view/bulletin_calls.h"

#include <string_view>
#include <vector>

namespace vh::view {
namespace {

// The bulletin's colours and glyphs that mark what a row holds.
constexpr std::uint8_t kNameAttr = 0x1F;     // the board's name: bright white on blue
constexpr std::uint8_t kRuleAttr = 0x19;     // the title bar's rule: bright blue on blue
constexpr std::uint8_t kCallAttr = 0x3F;     // a call: bright white on cyan
constexpr std::uint8_t kFrameAttr = 0x3B;    // the frame: bright cyan on cyan
constexpr std::uint8_t kHeadingAttr = 0x30;  // the headings and totals: black on cyan
constexpr std::uint8_t kNameMark = 0xFE;     // ■
constexpr std::uint8_t kLeftHalf = 0xDD;     // ▌
constexpr std::uint8_t kRightHalf = 0xDE;    // ▐

// The columns of a call's row: the name, two blanks, the place, two blanks.
constexpr std::size_t kNameWidth = 17;
constexpr std::size_t kPlaceAt = kNameWidth + 2;
constexpr std::size_t kPlaceWidth = 16;
constexpr std::size_t kRestAt = kPlaceAt + kPlaceWidth + 2;
// After the speed: uploads, downloads, messages, minutes, on, off, ended.
constexpr std::size_t kFieldsAfterSpeed = 7;

std::string Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) {
    return {};
  }
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  for (std::size_t at = 0; (at = text.find_first_not_of(' ', at)) != std::string_view::npos;) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    words.emplace_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

std::string RowBytes(const Row& row) {
  std::string bytes(kScreenCols, ' ');
  for (int col = 0; col < kScreenCols; ++col) {
    bytes[col] = static_cast<char>(row[col].glyph);
  }
  return bytes;
}

// The call in the bytes of its row between the frame, or none when they
// are too few to be one.
std::optional<ShownCall> ParseCall(std::string_view row) {
  if (row.size() <= kRestAt) {
    return std::nullopt;
  }
  ShownCall call;
  call.name = Trimmed(row.substr(0, kNameWidth));
  call.location = Trimmed(row.substr(kPlaceAt, kPlaceWidth));
  std::vector<std::string> words = Words(row.substr(kRestAt));
  // A row without minutes has one word less; a speed of several words
  // has more.
  if (words.size() == kFieldsAfterSpeed) {
    words.insert(words.begin() + 4, std::string());
  }
  if (words.size() < kFieldsAfterSpeed + 1) {
    return std::nullopt;
  }
  const std::size_t speed_words = words.size() - kFieldsAfterSpeed;
  for (std::size_t k = 0; k < speed_words; ++k) {
    call.speed += (k == 0 ? "" : " ") + words[k];
  }
  std::string* const fields[] = {&call.uploads, &call.downloads, &call.messages, &call.minutes,
                                 &call.on,      &call.off,       &call.ended};
  for (std::size_t k = 0; k < kFieldsAfterSpeed; ++k) {
    *fields[k] = words[speed_words + k];
  }
  return call;
}

// The digits after `label` in the row, blanks before them aside.
std::optional<std::string> NumberAfter(std::string_view row, std::string_view label) {
  const std::size_t at = row.find(label);
  if (at == std::string_view::npos) {
    return std::nullopt;
  }
  std::size_t from = row.find_first_not_of(' ', at + label.size());
  std::size_t to = from;
  while (to < row.size() && row[to] >= '0' && row[to] <= '9') {
    ++to;
  }
  if (from == std::string_view::npos || to == from) {
    return std::nullopt;
  }
  return std::string(row.substr(from, to - from));
}

}  // namespace

std::string HowEndedWords(const std::string& ended) {
  if (ended == "N") {
    return "signed off";
  }
  if (ended == "C") {
    return "dropped carrier";
  }
  return ended;
}

std::optional<ShownCall> BulletinReader::Read(const Row& row) {
  if (!board_name_) {
    ReadTitleBar(row);
  }
  if (!headings_seen_) {
    const std::size_t at = RowBytes(row).find("Caller's Name");
    headings_seen_ = at != std::string::npos && row[at].attr == kHeadingAttr;
    return std::nullopt;
  }
  if (totals_) {
    return std::nullopt;
  }
  std::optional<ShownCall> call = ReadCallRow(row);
  if (!call) {
    ReadTotals(row);
  }
  return call;
}

void BulletinReader::ReadTitleBar(const Row& row) {
  int col = 0;
  if (!title_pending_) {
    for (col = 1; col < kScreenCols; ++col) {
      if (row[col].glyph == kNameMark && row[col].attr == kNameAttr &&
          row[col - 1].attr == kRuleAttr) {
        break;
      }
    }
    if (col == kScreenCols) {
      return;
    }
    title_pending_.emplace();
    ++col;
  }
  for (; col < kScreenCols && row[col].attr == kNameAttr; ++col) {
    *title_pending_ += static_cast<char>(row[col].glyph);
  }
  if (col == kScreenCols) {
    return;  // the name goes on in the next row
  }
  const std::size_t mark = title_pending_->rfind(static_cast<char>(kNameMark));
  if (mark != std::string::npos) {
    board_name_ = Trimmed(std::string_view(*title_pending_).substr(0, mark));
  }
  title_pending_.reset();
}

std::optional<ShownCall> BulletinReader::ReadCallRow(const Row& row) {
  int col = 0;
  if (!call_pending_) {
    const bool starts = row[0].glyph == kLeftHalf && row[1].glyph == kLeftHalf &&
                        row[1].attr == kFrameAttr && row[2].attr == kFrameAttr &&
                        row[3].attr == kCallAttr;
    if (!starts) {
      return std::nullopt;
    }
    call_pending_.emplace();
    col = 3;
  }
  for (; col < kScreenCols && row[col].attr == kCallAttr; ++col) {
    *call_pending_ += static_cast<char>(row[col].glyph);
  }
  if (col == kScreenCols) {
    return std::nullopt;  // the row goes on in the next one
  }
  const std::string bytes = std::move(*call_pending_);
  call_pending_.reset();
  if (row[col].glyph != kRightHalf || row[col].attr != kFrameAttr) {
    return std::nullopt;
  }
  return ParseCall(bytes);
}

void BulletinReader::ReadTotals(const Row& row) {
  const std::string bytes = RowBytes(row);
  const std::optional<std::string> calls = NumberAfter(bytes, "Calls:");
  const std::optional<std::string> minutes = NumberAfter(bytes, "Minutes Used:");
  const std::optional<std::string> new_users = NumberAfter(bytes, "Newusers:");
  if (calls && minutes && new_users) {
    totals_ = ShownTotals{*calls, *minutes, *new_users};
  }
}

}  // namespace vh::view
