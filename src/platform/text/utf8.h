#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8, the one place the program reads and writes it: what the terminal
// sends and shows, titles and names given on the command line, the
// glyphs written in the source.
namespace vh {

/// How the bytes at the start of a text read as UTF-8.
enum class Utf8Status {
  kCharacter,  // a well-formed character
  kTruncated,  // the start of a well-formed character that the text ends inside
  kMalformed,  // no well-formed character starts here
};

/// The character at the start of a text.
struct Utf8Char {
  Utf8Status status = Utf8Status::kMalformed;
  char32_t code_point = 0;  // for kCharacter
  std::size_t length = 0;   // the bytes it takes, at least 1
};

/// Reads the character at the start of `bytes`, which is not empty. Well
/// formed is an ASCII byte, or a lead byte C2h to F4h followed by the
/// continuation bytes (80h to BFh) it calls for, with no overlong form, no
/// surrogate (D800h to DFFFh) and nothing past 10FFFFh. A kTruncated start
/// takes all the bytes. A kMalformed one takes its lead byte when that can
/// begin no character, the bytes up to the first that cannot continue it,
/// or the whole sequence when its bytes are all there but its value is one
/// of those not allowed.
Utf8Char DecodeUtf8(std::string_view bytes);

/// True for a byte that can only continue a character (80h to BFh).
constexpr bool IsUtf8Continuation(unsigned char byte) {
  return byte >= 0x80 && byte <= 0xBF;
}

/// How many bytes a sequence that starts with `lead` takes by its bit
/// pattern alone (2 for C0h to DFh, 3 for E0h to EFh, 4 for F0h to F7h),
/// whether or not it turns out well formed; 1 for any other byte.
constexpr std::size_t Utf8SequenceLength(unsigned char lead) {
  return lead >= 0xF8 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

/// The UTF-8 bytes of a code point (up to 10FFFFh).
std::string Utf8(char32_t code_point);

}  // namespace vh
