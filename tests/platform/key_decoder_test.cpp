/*
 * Feeds terminal bytes to a KeyDecoder and compares the key codes and mouse states that come out.
 * Feed adds bytes, Next hands out finished events until it has none, and TimedOut settles a
 * sequence that was left open, so the order is feed, time out if the input has ended, then drain.
 * Tables cover the known sequences, and a random test checks properties that must hold for
 * whatever bytes arrive. A fresh decoder for each case keeps unfinished input and held buttons
 * from leaking into the next.
 */
#include "platform/display/key_decoder.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/display/keys.h"
#include "support/test_bytes.h"

namespace vh::display {
namespace {

using namespace std::string_view_literals;
using vh::testing::ShownBytes;

// What the decoder makes of bytes, as text: key codes, and mouse states as
// "L"/"R" (held) and the position.
std::string Decoded(KeyDecoder& decoder) {
  // Draining with Next empties the decoder, so a second call on the same decoder gives only what
  // was fed since.
  std::string out;
  while (const auto event = decoder.Next()) {
    if (!out.empty()) {
      out += ' ';
    }
    if (event->is_mouse) {
      out += "mouse";
      out += event->mouse.left ? "L" : "";
      out += event->mouse.right ? "R" : "";
      out += "@" + std::to_string(event->mouse.x) + "," + std::to_string(event->mouse.y);
    } else {
      out += std::to_string(event->key);
    }
  }
  return out;
}

TEST(KeyDecoderTest, BytesBecomeKeyCodes) {
  struct Case {
    // A view made from a plain literal stops at its first NUL, which is why the case with a zero
    // byte needs the sv suffix to hold any byte at all.
    std::string_view bytes;
    std::string keys;  // after the escape timeout
  };
  const std::string u = std::to_string(keys::kUnknown);
  // Keys without a character come out as 65536 less their PC scan code: Up is 72 and gives 65464,
  // End is 79 and gives 65457. Characters come out as their code page 437 byte, so é gives 130.
  const Case kCases[] = {
      {"a", "97"},
      {"\x7F", "8"},
      {"\x08", "8"},
      {"\r", "13"},
      {"\n", "10"},  // Ctrl-J is no Enter
      {"\t", "9"},
      {"\x04", "4"},          // Ctrl+D
      {"\x13\x11", "19 17"},  // Ctrl+S and Ctrl+Q are keys
      {"\0"sv, u},            // never a 0
      {"\x1B", "27"},         // a lone Escape
      {"\x1B\x1B", "27 27"},
      {"\x1B[A\x1B[B\x1B[C\x1B[D", "65464 65456 65459 65461"},
      {"\x1BOA\x1BOB\x1BOC\x1BOD", "65464 65456 65459 65461"},
      {"\x1B[H\x1B[1~\x1B[7~\x1BOH", "65465 65465 65465 65465"},
      {"\x1B[F\x1B[4~\x1B[8~\x1BOF", "65457 65457 65457 65457"},
      {"\x1B[2~\x1B[3~\x1B[5~\x1B[6~", "65454 65453 65463 65455"},
      {"\x1BOP\x1B[11~\x1B[[A", "65477 65477 65477"},
      {"\x1BOQ\x1B[12~\x1B[[B", "65476 65476 65476"},
      {"\x1B[Z", "65521"},
      {"\x1B[1;5F\x1B[4;5~\x1B[8^", "65419 65419 65419"},
      {"\x1B[1;2A", u},  // Shift+Up: no use
      {"\x1B[15~", u},   // F5
      {"\x1B[2$", u},    // rxvt Shift+Ins
      {"\x1BOR", u},     // F3
      {"\x1B[200~", u},
      {"\x1Bx", u},  // Alt+x
      {"\x1BX", u},
      {"\x1B\x7F", u},      // Alt+Backspace
      {"\x1B\xC3\xA9", u},  // Alt+é
      {"\x1B[", u},         // cut short
      {"\x1BO", u},
      {"\xC3\xA9", "130"},                      // é
      {"\xC3\x87\xC3\xBC", "128 129"},          // Çü
      {"\xE2\x96\x93\xE2\x96\x88", "178 219"},  // ▓█
      {"\xE2\x82\xAC", u},                      // € is not in code page 437
      {"\xE4\xB8\xAD", u},
      {"\xE2\x98\xBA", u},      // ☺ is byte 1, a control key
      {"\xE2\x99\xAA", u},      // ♪ must not act as Enter
      {"\xE2\x8C\x82", "127"},  // ⌂
      {"\xC2\xA0", "255"},
      {"\xC3", u},           // cut short
      {"\xC3(", u + " 40"},  // a broken character, then what follows
      {"\x80", u},
      {"\xC0\x80", u + " " + u},  // overlong NUL
      {"\xE0\x80\xAF", u},        // overlong
      {"\xED\xA0\x80", u},        // surrogate
      {"\xFF", u},
  };
  for (const Case& c : kCases) {
    KeyDecoder decoder;
    decoder.Feed(c.bytes);
    // Without this the cases cut short would still be waiting: a lone ESC becomes key 27 only
    // here, and ESC [ becomes one unknown key.
    decoder.TimedOut();
    EXPECT_EQ(Decoded(decoder), c.keys) << "bytes " << ShownBytes(c.bytes);
    EXPECT_FALSE(decoder.Pending());
  }
}

TEST(KeyDecoderTest, CompleteInputNeedsNoTimeout) {
  static constexpr std::string_view kCases[] = {"a",     "\x1B[A",       "\x1BOP",  "\xC3\xA9",
                                                "\x1Bx", "\x1B[<0;5;3M", "\x1B\x1B"};
  for (const std::string_view bytes : kCases) {
    KeyDecoder decoder;
    decoder.Feed(bytes);
    // TimedOut is deliberately not called, since a key that is already complete must not cost the
    // user the wait. Of two ESC bytes, at least the first must come out at once.
    EXPECT_FALSE(decoder.Next() == std::nullopt) << "bytes " << ShownBytes(bytes);
  }
}

TEST(KeyDecoderTest, ALoneEscapeWaitsForTheTimeout) {
  KeyDecoder decoder;
  decoder.Feed("\x1B");
  // ESC may be the start of an arrow key, so nothing may be reported until more bytes or the
  // timeout decide it.
  EXPECT_EQ(decoder.Next(), std::nullopt);
  EXPECT_TRUE(decoder.Pending());
  decoder.TimedOut();
  EXPECT_EQ(Decoded(decoder), "27");
}

TEST(KeyDecoderTest, SequenceSplitAcrossReadsIsOneKey) {
  struct Case {
    std::string_view first, second;
    const char* keys;
  };
  // The cuts fall at awkward places: after ESC, inside a UTF-8 character and between the digits of
  // a number. In the mouse report 1 and 0 must join to column 10, which gives x = (10 - 1) * 8 =
  // 72.
  static constexpr Case kCases[] = {
      {"\x1B", "[A", "65464"},
      {"\x1B[", "3~", "65453"},
      {"\x1B[1;", "5F", "65419"},
      {"\xE2\x96", "\x93", "178"},
      {"\x1B[<0;1", "0;5M", "mouseL@72,32"},
      {"\x1B[M", " !!", "mouseL@0,0"},
  };
  for (const Case& c : kCases) {
    KeyDecoder decoder;
    decoder.Feed(c.first);
    // An event here would mean that the first part had been taken for keys of its own.
    EXPECT_EQ(decoder.Next(), std::nullopt) << ShownBytes(c.first);
    decoder.Feed(c.second);
    EXPECT_EQ(Decoded(decoder), c.keys) << ShownBytes(c.first) << " + " << ShownBytes(c.second);
  }
}

TEST(KeyDecoderTest, ArbitraryBytesNeverGiveANulOrAStuckSequence) {
  // The fixed seed gives the same inputs on each run, so a failure can be repeated.
  std::mt19937 random(1993);
  for (int round = 0; round < 2000; ++round) {
    std::string bytes;
    const int length = static_cast<int>(random() % 12);
    for (int i = 0; i < length; ++i) {
      // Mostly the bytes that start and continue sequences.
      static constexpr char kBytes[] = "\x1B[O<;0123456789~MmAZ\x80\xC3\xE2\xF0\x7F\x00a";
      // One byte in four is drawn from the full range, the others from the list; the - 1 leaves
      // out the literal's closing NUL.
      bytes +=
          random() % 4 == 0 ? static_cast<char>(random()) : kBytes[random() % (sizeof kBytes - 1)];
    }
    KeyDecoder whole;
    whole.Feed(bytes);
    whole.TimedOut();
    EXPECT_FALSE(whole.Pending());
    std::string keys;
    while (const auto event = whole.Next()) {
      if (!event->is_mouse) {
        // A key is a byte from 1 to 255 or a code from 65281 up; 0 and the range between must not
        // occur.
        EXPECT_TRUE((event->key >= 1 && event->key <= 255) || event->key >= 65281)
            << "key " << event->key << " from " << ShownBytes(bytes);
        keys += std::to_string(event->key) + " ";
      }
    }
    // Read in two parts, before the timeout, the keys are the same.
    const std::size_t cut = bytes.empty() ? 0 : random() % bytes.size();
    // The cut may be 0, which makes the first feed empty. No TimedOut comes between the two feeds,
    // because it would end a sequence that the second part continues.
    KeyDecoder split;
    split.Feed(std::string_view(bytes).substr(0, cut));
    split.Feed(std::string_view(bytes).substr(cut));
    split.TimedOut();
    std::string split_keys;
    while (const auto event = split.Next()) {
      if (!event->is_mouse) {
        split_keys += std::to_string(event->key) + " ";
      }
    }
    EXPECT_EQ(split_keys, keys) << ShownBytes(bytes) << " cut at " << cut;
  }
}

TEST(KeyDecoderTest, MouseReportsKeepTheButtonsHeld) {
  struct Case {
    std::string_view bytes;
    const char* events;
  };
  // Positions are pixels of cells 8 by 8, counted from 0: column 20, row 10 gives 19 * 8 = 152 and
  // 9 * 8 = 72. A final M is a press and m a release; 32 added to the button marks movement. The
  // X10 form sends each value plus 32, so a blank is button 0 and "!" is position 1, and its "#"
  // is code 3, a release that names no button.
  static constexpr Case kCases[] = {
      {"\x1B[<0;20;10M\x1B[<0;20;10m", "mouseL@152,72 mouse@152,72"},
      {"\x1B[<0;1;1M\x1B[<32;2;1M\x1B[<32;3;1M\x1B[<0;3;1m",
       "mouseL@0,0 mouseL@8,0 mouseL@16,0 mouse@16,0"},
      {"\x1B[<2;5;5M\x1B[<2;5;5m", "mouseR@32,32 mouse@32,32"},
      {"\x1B[<64;5;5M", "mouse@32,32"},   // the wheel
      {"\x1B[<35;9;9M", "mouse@64,64"},   // moving with nothing held
      {"\x1B[<16;4;4M", "mouseL@24,24"},  // Ctrl held: still the left button
      {"\x1B[<0;90;30M", "mouseL@712,232"},
      {"\x1B[M !!\x1B[M#!!", "mouseL@0,0 mouse@0,0"},  // X10 press and release
      {"\x1B[<0;5x", "65281"},                         // a broken report is one unknown key
  };
  for (const Case& c : kCases) {
    KeyDecoder decoder;
    decoder.Feed(c.bytes);
    decoder.TimedOut();
    EXPECT_EQ(Decoded(decoder), c.events) << "bytes " << ShownBytes(c.bytes);
  }
}

}  // namespace
}  // namespace vh::display
