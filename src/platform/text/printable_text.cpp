#include "platform/text/printable_text.h"

#include <langinfo.h>
#include <locale.h>

#include "platform/text/utf8.h"

namespace vh {

namespace {

constexpr std::size_t kHeadBytes = 280;
constexpr std::size_t kTailBytes = 120;

void AppendEscaped(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 0xF];
}

// Where the character at text[pos] ends: a valid UTF-8 sequence is one
// character on a UTF-8 terminal, every other byte is one on its own.
std::size_t CharacterEnd(std::string_view text, std::size_t pos, TerminalCharset charset) {
  if (charset == TerminalCharset::kUtf8) {
    const Utf8Char c = DecodeUtf8(text.substr(pos));
    if (c.status == Utf8Status::kCharacter) {
      return pos + c.length;
    }
  }
  return pos + 1;
}

// Appends the characters of text from pos to end (a character boundary) as
// they may be shown.
void AppendShown(std::string& out,
                 std::string_view text,
                 std::size_t pos,
                 std::size_t end,
                 TerminalCharset charset) {
  while (pos < end) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    const std::size_t next = CharacterEnd(text, pos, charset);
    const bool control = byte < 0x20 || byte == 0x7F ||
                         (charset == TerminalCharset::kEightBit && byte >= 0x80 && byte <= 0x9F);
    // U+0080 to U+009F are the C1 controls, C2 80 to C2 9F in UTF-8; a
    // byte that is no part of valid UTF-8 is shown as its value.
    const bool c1 =
        next - pos == 2 && byte == 0xC2 && static_cast<unsigned char>(text[pos + 1]) <= 0x9F;
    const bool stray = charset == TerminalCharset::kUtf8 && byte >= 0x80 && next - pos == 1;
    if (control || c1 || stray) {
      for (; pos < next; ++pos) {
        AppendEscaped(out, static_cast<unsigned char>(text[pos]));
      }
    } else {
      out.append(text.substr(pos, next - pos));
      pos = next;
    }
  }
}

}  // namespace

TerminalCharset LocaleCharset() {
  // A locale object of its own, so the program's locale stays as it is.
  const locale_t locale = newlocale(LC_CTYPE_MASK, "", nullptr);
  if (locale == nullptr) {
    return TerminalCharset::kEightBit;
  }
  const std::string_view codeset = nl_langinfo_l(CODESET, locale);
  const bool utf8 = codeset == "UTF-8";
  freelocale(locale);
  return utf8 ? TerminalCharset::kUtf8 : TerminalCharset::kEightBit;
}

std::string PrintableCause(std::string_view cause, TerminalCharset charset) {
  std::string shown;
  if (cause.size() <= kMaxShownBytes) {
    AppendShown(shown, cause, 0, cause.size(), charset);
    return shown;
  }
  // A line that long holds a path or a text from the log that ran away:
  // its start says what failed and its end says why.
  std::size_t head_end = 0;
  for (std::size_t next = 0; next <= kHeadBytes; next = CharacterEnd(cause, next, charset)) {
    head_end = next;
  }
  std::size_t tail_start = cause.size() - kTailBytes;
  if (charset == TerminalCharset::kUtf8) {
    // Start at a character: past the continuation bytes of one cut in two.
    for (int i = 0; i < 3 && IsUtf8Continuation(static_cast<unsigned char>(cause[tail_start]));
         ++i) {
      ++tail_start;
    }
  }
  AppendShown(shown, cause, 0, head_end, charset);
  shown += "[..." + std::to_string(tail_start - head_end) + " bytes left out...]";
  AppendShown(shown, cause, tail_start, cause.size(), charset);
  return shown;
}

}  // namespace vh
