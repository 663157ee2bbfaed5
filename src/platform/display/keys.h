#pragma once

namespace vh::keys {

// Key codes as ReadKey delivers them: a character key gives its code
// (1..255), an extended key 65536 minus its scan code.
inline constexpr int kBackspace = 8;
inline constexpr int kTab = 9;
inline constexpr int kEnter = 13;
inline constexpr int kEscape = 27;
inline constexpr int kShiftTab = 65521;
inline constexpr int kF1 = 65477;
inline constexpr int kF2 = 65476;
inline constexpr int kHome = 65465;
inline constexpr int kUp = 65464;
inline constexpr int kPgUp = 65463;
inline constexpr int kLeft = 65461;
inline constexpr int kRight = 65459;
inline constexpr int kEnd = 65457;
inline constexpr int kDown = 65456;
inline constexpr int kPgDn = 65455;
inline constexpr int kIns = 65454;
inline constexpr int kDel = 65453;
inline constexpr int kCtrlEnd = 65419;
/// A key the program has no use for: an unknown escape sequence, an
/// Alt+letter, a character code page 437 cannot hold (scan code 0FFh).
inline constexpr int kUnknown = 65536 - 0xFF;
/// No key: the terminal changed its size. Only a program that asks for it
/// is given it, to lay its screen out again.
inline constexpr int kResize = 65536 - 0xFE;

}  // namespace vh::keys
