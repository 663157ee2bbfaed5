#pragma once

#include <string>
#include <string_view>
#include <vector>

// Starting the programs this tree builds. A build for another processor
// (arm64 or armhf on an x86-64 machine) runs its tests under the emulator
// that CMAKE_CROSSCOMPILING_EMULATOR names; the programs a test starts are
// built for that processor too and run under the same emulator.
namespace vh::testing {

/// The emulator and its options that run this build's programs, or none
/// where they run as they are (a native build).
const std::vector<std::string>& Emulator();

/// True when the tests run under an emulator.
inline bool Emulated() {
  return !Emulator().empty();
}

/// Why a test that needs a program's failure to start skips under the
/// emulator: posix_spawn starts the emulator, which then cannot load the
/// program, and the C library cannot tell (qemu runs its vfork as a fork).
inline constexpr char kSpawnFailureUnseenUnderEmulation[] =
    "under qemu's user-mode emulation posix_spawn cannot see a program fail to start";

/// Why a test that plays a file system without unnamed temporary files
/// (a seccomp filter, tests/e2e/without_tmpfile) skips under the emulator.
inline constexpr char kNoSeccompUnderEmulation[] =
    "qemu's user-mode emulation refuses seccomp filters, which the test's stand-in for a file "
    "system without unnamed temporary files needs";

/// Whether the emulator maps a file's bytes past 4 GiB where they stand: true
/// without one. Debian 12's qemu for 32-bit ARM keeps only the low 32 bits
/// of a 32-bit program's mmap offset, so its mapped windows there show other
/// bytes of the file; the tests of them skip under it (read() and pread()
/// are right).
bool EmulatorMapsPastFourGiB();

/// Why a test of mapped windows past 4 GiB skips where the emulator gets
/// them wrong.
inline constexpr char kNoMapsPastFourGiBUnderEmulation[] =
    "this emulator maps a 32-bit program's file offsets past 4 GiB at the wrong place";

/// The words that start program: under an emulator the emulator's, then
/// program, when program is an ELF file built for this build's processor;
/// otherwise program alone (a script, or one of the machine's own programs).
std::vector<std::string> ProgramWords(const std::string& program);

/// The text quoted for sh.
std::string ShellQuote(std::string_view text);

/// ProgramWords(program) for a shell command line, each word quoted.
std::string ProgramCommand(const std::string& program);

}  // namespace vh::testing
