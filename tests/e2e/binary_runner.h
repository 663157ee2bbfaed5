#pragma once

#include <map>
#include <string>
#include <vector>

namespace vh::testing {

/// The result of running the built program.
struct BinaryResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
};

/// Limits the program runs under.
struct RunLimits {
  /// RLIMIT_FSIZE in bytes for the program (no file it writes may grow
  /// past it), or -1 for none.
  long long file_size = -1;
};

/// Runs the built vespholo binary (or the one VESPHOLO_BINARY names) with `args` in `dir`, with no terminal: standard
/// input from /dev/null, output and errors captured. `env` adds or replaces
/// environment variables (an empty value removes one). A `binary` path runs
/// that program instead (vespholo-view, say).
BinaryResult RunVespholo(const std::vector<std::string>& args, const std::string& dir,
                         const std::map<std::string, std::string>& env = {},
                         const RunLimits& limits = {}, const std::string& binary = {});

/// A fresh temporary directory, removed with everything in it at destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  /// Writes bytes to a file in the directory and returns its path.
  std::string Write(const std::string& name, const std::string& bytes) const;

 private:
  std::string path_;
};

/// The built program started without waiting for it (to signal it).
class VespholoProcess {
 public:
  /// Starts the program as RunVespholo does.
  VespholoProcess(const std::vector<std::string>& args, const std::string& dir,
                  const std::map<std::string, std::string>& env = {}, const RunLimits& limits = {},
                  const std::string& binary = {});
  /// Kills a program still running and reaps it.
  ~VespholoProcess();
  VespholoProcess(const VespholoProcess&) = delete;
  VespholoProcess& operator=(const VespholoProcess&) = delete;
  int pid() const { return pid_; }
  /// Sends a signal to the program.
  void Signal(int signal_number) const;
  /// Waits for the program to end and returns what it gave.
  BinaryResult Wait();

 private:
  TempDir capture_;
  int pid_ = -1;
};

/// The whole content of a file ("" when it cannot be read).
std::string ReadFile(const std::string& path);
/// True when a file (or anything) exists at path.
bool Exists(const std::string& path);
/// The names in a directory, sorted.
std::vector<std::string> ListDir(const std::string& path);
/// Today's date in the log's form (MM/DD/YY), from the local clock.
std::string TodayText();
/// The date n days before today in the log's form.
std::string DaysAgoText(int days);

}  // namespace vh::testing
