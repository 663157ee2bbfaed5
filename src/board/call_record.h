#pragma once

#include <string>
#include <string_view>

#include "platform/text/byte_text.h"
#include "platform/text/single.h"

namespace vh::board {

/// The fields of one call, as the scanner cuts them from the activity log.
/// Every text is the caller's own bytes (code page 437), not yet cut,
/// padded or cleaned for the bulletin.
struct CallRecord {
  str::Text name;       // header: from column 7 up to before the last "["
  str::Text location;   // header: from 4 after the last "]" up to the last " at " / " on "
  str::Text speed;      // "LOCAL", or the word right before the last " bps "
  str::Text on_time;    // first 5 characters of the header
  str::Text off_time;   // first 5 characters of the sign-off line
  str::Text how_ended;  // "N" signed off normally, "C" dropped carrier
  str::Text minutes;    // between " Time Logged: " and the last " with "
  str::Single uploads = 0;
  str::Single downloads = 0;
  str::Single messages = 0;
  str::Single new_users = 0;
  int day = 0;  // the header's day: its index among the scan's days (0 for today)

  bool operator==(const CallRecord&) const = default;
};

/// The call as bytes, for a call kept on the disk until its row is due:
/// each text with its length, the counters and the day.
std::string EncodeCallRecord(const CallRecord& call);

/// The call EncodeCallRecord made the bytes of. Throws std::length_error
/// for bytes cut short.
CallRecord DecodeCallRecord(std::string_view bytes);

}  // namespace vh::board
