/*
 * Writes one call as a line of JSON, appending every piece to a single string. Two encoders serve
 * two kinds of input: call fields are code page 437 and are translated byte by byte, while the
 * log's file name is decoded as UTF-8 and repaired where it is malformed. Both share the same
 * escaping rules. AppendText and AppendCount begin with a comma, so they may only follow a first
 * member, which CallJson writes itself.
 */
#include "stats/call_json.h"

#include "platform/display/cp437.h"
#include "platform/text/utf8.h"
#include "stats/stats_window.h"

namespace vh::stats {
namespace {

void AppendEscape(std::string& out, unsigned char c) {
  static constexpr char kHex[] = "0123456789abcdef";
  switch (c) {
    case '"':
      out += "\\\"";
      return;
    case '\\':
      out += "\\\\";
      return;
    case '\t':
      out += "\\t";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    default:
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
  }
}

bool NeedsEscape(unsigned char c) {
  return c < 0x20 || c == 0x7F || c == '"' || c == '\\';
}

// The cast drops any fraction, so 2.5 is written as 2. The key goes out unescaped and must need no
// escaping.
void AppendCount(std::string& out, const char* key, str::Single count) {
  out += ",\"";
  out += key;
  out += "\":";
  out += std::to_string(static_cast<long long>(count));
}

void AppendText(std::string& out, const char* key, std::string_view cp437) {
  out += ",\"";
  out += key;
  out += "\":";
  AppendJsonCp437(out, cp437);
}

}  // namespace

void AppendJsonCp437(std::string& out, std::string_view cp437) {
  out += '"';
  for (const char byte : cp437) {
    // Where char is signed, a byte from 80h on would be negative and pass for a control below 20h.
    const auto c = static_cast<unsigned char>(byte);
    if (NeedsEscape(c)) {
      AppendEscape(out, c);
    } else if (c < 0x80) {
      out += byte;
    } else {
      out += Utf8(display::Cp437ToUnicode(c));
    }
  }
  out += '"';
}

void AppendJsonFileName(std::string& out, std::string_view name) {
  out += '"';
  while (!name.empty()) {
    const Utf8Char next = DecodeUtf8(name);
    if (next.status != Utf8Status::kCharacter) {
      // One U+FFFD stands for all the bytes DecodeUtf8 rejects at once: a name ending in the
      // cut-off sequence E2 82 gets one mark, not two.
      out += Utf8(0xFFFD);
    } else if ((next.code_point < 0x80 &&
                NeedsEscape(static_cast<unsigned char>(next.code_point))) ||
               (next.code_point >= 0x80 && next.code_point < 0xA0)) {  // or a C1 control
      AppendEscape(out, static_cast<unsigned char>(next.code_point));
    } else {
      out += name.substr(0, next.length);
    }
    name.remove_prefix(next.length);
  }
  out += '"';
}

std::string CallJson(const board::CallRecord& call,
                     const system::Date& date,
                     std::string_view log_name) {
  std::string out;
  out.reserve(256);
  out += "{\"date\":\"" + IsoDate(date) + "\",\"log\":";
  AppendJsonFileName(out, log_name);
  AppendText(out, "on", call.on_time);
  AppendText(out, "off", call.off_time);
  AppendText(out, "name", TrimmedField(call.name));
  AppendText(out, "location", TrimmedField(call.location));
  AppendText(out, "speed", call.speed);
  AppendCount(out, "uploads", call.uploads);
  AppendCount(out, "downloads", call.downloads);
  AppendCount(out, "messages", call.messages);
  AppendCount(out, "new_users", call.new_users);
  // null keeps minutes that are not a number apart from a real 0.
  const std::optional<long long> minutes = CallMinutes(call.minutes);
  out += ",\"minutes\":" + (minutes ? std::to_string(*minutes) : std::string("null"));
  out += call.how_ended == "C" ? ",\"ended\":\"carrier\"}" : ",\"ended\":\"normal\"}";
  return out;
}

}  // namespace vh::stats
