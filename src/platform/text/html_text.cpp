/*
 * Turns characters into HTML text by appending to the caller's string. UTF-8 input is decoded one
 * character at a time, and each goes through AppendHtmlCharacter, where markup characters are
 * escaped.
 */
#include "platform/text/html_text.h"

#include <cstdio>

#include "platform/text/utf8.h"

namespace vh {

void AppendHtmlCharacter(std::string& out, char32_t c, bool ascii_only) {
  // The four markup characters are below 0x80, so this early return never passes them by.
  if (ascii_only && c >= 0x80) {
    char reference[16];
    // Even eight hex digits take 13 bytes with the closing null, so the buffer holds any value.
    std::snprintf(reference, sizeof reference, "&#x%X;", static_cast<unsigned>(c));
    out += reference;
    return;
  }
  switch (c) {
    case U'&':
      out += "&amp;";
      break;
    case U'<':
      out += "&lt;";
      break;
    case U'>':
      out += "&gt;";
      break;
    case U'"':
      out += "&quot;";
      break;
    default:
      out += Utf8(c);
      break;
  }
}

void AppendHtmlUtf8(std::string& out, std::string_view utf8, bool ascii_only) {
  while (!utf8.empty()) {
    const Utf8Char c = DecodeUtf8(utf8);
    if (c.status != Utf8Status::kCharacter) {
      AppendHtmlCharacter(out, U'\uFFFD', ascii_only);
      utf8.remove_prefix(1);  // each byte of it
      continue;
    }
    // TAB, CR and LF are among these too, so line breaks in the text do not survive.
    const bool control = c.code_point < 0x20 || (c.code_point >= 0x7F && c.code_point < 0xA0);
    AppendHtmlCharacter(out, control ? U'\uFFFD' : c.code_point, ascii_only);
    utf8.remove_prefix(c.length);
  }
}

std::string HtmlUtf8(std::string_view utf8) {
  std::string out;
  AppendHtmlUtf8(out, utf8);
  return out;
}

std::string HtmlMadeTime(std::time_t made) {
  std::tm local{};
  localtime_r(&made, &local);
  char shown[32];
  char datetime[32];
  std::strftime(shown, sizeof shown, "%m/%d/%y at %H:%M", &local);
  std::strftime(datetime, sizeof datetime, "%Y-%m-%dT%H:%M", &local);
  return std::string("<time datetime=\"") + datetime + "\">" + shown + "</time>";
}

}  // namespace vh
