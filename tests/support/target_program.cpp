/*
 * Builds the command that starts a program, as a list of words or as one quoted shell line. The
 * emulator's words go in front only when there are some and the program's ELF header names the
 * processor this code was compiled for. ProgramCommand quotes what ProgramWords returns, so both
 * forms follow the same choice. A separate probe, run at most once, finds out whether mapped file
 * offsets past 4 GiB hold.
 */
#include "support/target_program.h"

#include <elf.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include "support/target_emulator.h"  // generated: kEmulatorWords

namespace vh::testing {
namespace {

// The ELF machine this file was compiled for.
#if defined(__aarch64__)
constexpr unsigned kOwnMachine = EM_AARCH64;
#elif defined(__arm__)
constexpr unsigned kOwnMachine = EM_ARM;
#elif defined(__x86_64__)
constexpr unsigned kOwnMachine = EM_X86_64;
#elif defined(__i386__)
constexpr unsigned kOwnMachine = EM_386;
#else
constexpr unsigned kOwnMachine = EM_NONE;
#endif

// Whether the file at path is an ELF program for kOwnMachine.
bool BuiltForThisProcessor(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  Elf32_Ehdr header{};  // e_ident and e_machine stand alike in both classes
  // A file shorter than the 52-byte header, such as a tiny script, fails the read and counts as
  // not ELF.
  if (!file.read(reinterpret_cast<char*>(&header), sizeof header) ||
      std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) {
    return false;
  }
  return header.e_machine == kOwnMachine;
}

}  // namespace

const std::vector<std::string>& Emulator() {
  // The array's last element is left out, so an array of one gives an empty list, which Emulated()
  // takes for a native build.
  static const std::vector<std::string> words(std::begin(kEmulatorWords),
                                              std::end(kEmulatorWords) - 1);
  return words;
}

bool EmulatorMapsPastFourGiB() {
  if (!Emulated()) {
    return true;
  }
  static const bool maps = [] {
    // A sparse file of one page past 4 GiB, marked there, mapped there.
    char name[] = "/tmp/vespholo-map-probe-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) {
      return false;
    }
    // The open descriptor keeps the file alive, so no later return has a name to clean up.
    unlink(name);
    constexpr off_t kFourGiB = off_t{1} << 32;
    constexpr char kMark[] = "past 4 GiB";
    bool right = pwrite(fd, kMark, sizeof kMark, kFourGiB) == sizeof kMark;
    void* map = right ? mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE, fd, kFourGiB) : MAP_FAILED;
    // An offset cut to its low 32 bits becomes 0, where the sparse file holds zeros, so the
    // compare fails.
    right = map != MAP_FAILED && std::memcmp(map, kMark, sizeof kMark) == 0;
    if (map != MAP_FAILED) {
      munmap(map, 4096);
    }
    close(fd);
    return right;
  }();
  return maps;
}

std::vector<std::string> ProgramWords(const std::string& program) {
  std::vector<std::string> words;
  if (Emulated() && BuiltForThisProcessor(program)) {
    words = Emulator();
  }
  words.push_back(program);
  return words;
}

std::string ShellQuote(std::string_view text) {
  std::string out = "'";
  for (const char c : text) {
    if (c == '\'') {
      // Closes the quote, adds an escaped one and opens it again: it's becomes 'it'\''s'.
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

std::string ProgramCommand(const std::string& program) {
  std::string command;
  for (const std::string& word : ProgramWords(program)) {
    command += (command.empty() ? "" : " ") + ShellQuote(word);
  }
  return command;
}

}  // namespace vh::testing
