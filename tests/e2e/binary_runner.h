#pragma once

#include <map>
#include <string>
#include <vector>

#include "support/target_program.h"
#include "support/temp_dir.h"

namespace vh::testing {

/// True when the programs are built with AddressSanitizer, whose memory
/// comes first: a limit on theirs means nothing then.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

/// Whether a program's peak memory (BinaryResult::peak_rss_kb) is its own,
/// to be held to a bound: not with AddressSanitizer, nor under an emulator,
/// whose own memory and translated code count with the program's.
inline bool PeakIsTheProgramsOwn() {
  return !kSanitized && !Emulated();
}

/// The result of running the built program.
struct BinaryResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
  // The program's peak resident memory, in KiB. The child is spawned
  // sharing this process's memory until it runs the program, and that
  // counts too: only RunMeasuringPeak gives the program's own on a test
  // that holds much.
  long peak_rss_kb = 0;
};

/// Limits the program runs under.
struct RunLimits {
  /// RLIMIT_FSIZE in bytes for the program (no file it writes may grow
  /// past it), or -1 for none.
  long long file_size = -1;
};

/// Runs the program at path `program` with `args` in `dir`, with no
/// terminal: standard input from /dev/null, output and errors captured.
/// `env` adds or replaces environment variables (an empty value removes
/// one). Throws std::runtime_error when the program cannot be started.
BinaryResult RunBinary(const std::string& program,
                       const std::vector<std::string>& args,
                       const std::string& dir,
                       const std::map<std::string, std::string>& env = {},
                       const RunLimits& limits = {});

/// Runs the program as RunBinary does, under GNU time (/usr/bin/time),
/// which starts it from a small process of its own: `peak_rss_kb` is then
/// the program's alone, whatever this process holds. Throws
/// std::runtime_error when GNU time cannot be run or reports nothing.
BinaryResult RunMeasuringPeak(const std::string& program,
                              const std::vector<std::string>& args,
                              const std::string& dir,
                              const std::map<std::string, std::string>& env = {});

/// The environment that stops the clock of a program a test runs at
/// `when` ("YYYY-MM-DD HH:MM:SS", UTC), with local time UTC: the fixed_clock
/// library preloaded.
std::map<std::string, std::string> ClockAt(const std::string& when);

/// The vespholo the tests run: the built one, or the one VESPHOLO_BINARY
/// names (an installed program).
std::string VespholoBinary();

/// Runs the built vespholo binary (or the one VESPHOLO_BINARY names) as
/// RunBinary does.
BinaryResult RunVespholo(const std::vector<std::string>& args,
                         const std::string& dir,
                         const std::map<std::string, std::string>& env = {},
                         const RunLimits& limits = {});

/// The path of the program `name` in a directory of PATH, or "" when none
/// there is executable; a name with a "/" is a path and stands as it is
/// (or "" when it is not an executable file).
std::string FindOnPath(const std::string& name);

/// A program started without waiting for it (to signal it).
class BinaryProcess {
 public:
  /// Starts `program` as RunBinary does.
  BinaryProcess(const std::string& program,
                const std::vector<std::string>& args,
                const std::string& dir,
                const std::map<std::string, std::string>& env = {},
                const RunLimits& limits = {});
  /// Kills a program still running and reaps it.
  ~BinaryProcess();
  BinaryProcess(const BinaryProcess&) = delete;
  BinaryProcess& operator=(const BinaryProcess&) = delete;
  int pid() const { return pid_; }
  /// Sends a signal to the program.
  void Signal(int signal_number) const;
  /// Waits for the program to end and returns what it gave.
  BinaryResult Wait();

 private:
  TempDir capture_;
  int pid_ = -1;
};

/// The built vespholo started without waiting for it, as RunVespholo starts it.
class VespholoProcess : public BinaryProcess {
 public:
  VespholoProcess(const std::vector<std::string>& args,
                  const std::string& dir,
                  const std::map<std::string, std::string>& env = {},
                  const RunLimits& limits = {});
};

}  // namespace vh::testing
