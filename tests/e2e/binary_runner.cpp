/*
 * Starts programs as child processes, keeps their output in files and gathers their exit status
 * and peak memory. The BinaryProcess constructor spawns the child, Wait reaps it and reads the
 * files, and the destructor kills a child nobody waited for. The Run functions are built on that
 * sequence, with RunMeasuringPeak putting /usr/bin/time in between. Because output goes to files
 * and not to pipes, a child can write a lot without blocking while nobody reads.
 */
#include "e2e/binary_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string_view>

#include "support/target_program.h"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace vh::testing {

std::string VespholoBinary() {
  const char* binary = std::getenv("VESPHOLO_BINARY");
  // A variable that is set but empty counts as unset, and the path fixed at build time is used.
  return binary != nullptr && *binary != '\0' ? binary : VESPHOLO_BINARY_PATH;
}

std::map<std::string, std::string> ClockAt(const std::string& when) {
  return {{"LD_PRELOAD", FIXED_CLOCK_PATH}, {"VESPHOLO_FIXED_CLOCK", when}, {"TZ", "UTC"}};
}

namespace {

// This process's environment with `env` laid over it (an empty value
// removes the variable), as NAME=VALUE strings.
std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& env) {
  // Keyed by name, so that an entry of `env` replaces the inherited one instead of standing beside
  // it.
  std::map<std::string, std::string> vars;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const auto eq = entry.find('=');
    // An entry without "=" is taken whole as a name with an empty value.
    vars[entry.substr(0, eq)] = eq == std::string::npos ? "" : entry.substr(eq + 1);
  }
  for (const auto& [key, value] : env) {
    // Only an empty value in `env` removes a variable; one inherited with an empty value is passed
    // on as "NAME=".
    if (value.empty()) {
      vars.erase(key);
    } else {
      vars[key] = value;
    }
  }
  std::vector<std::string> strings;
  for (const auto& [key, value] : vars) {
    strings.push_back(key + "=" + value);
  }
  return strings;
}

// The strings as an exec call takes them, ended by a null.
std::vector<char*> NullEnded(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) {
    pointers.push_back(s.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

BinaryProcess::BinaryProcess(const std::string& program,
                             const std::vector<std::string>& args,
                             const std::string& dir,
                             const std::map<std::string, std::string>& env,
                             const RunLimits& limits) {
  const std::string out_path = capture_ / "out";
  const std::string err_path = capture_ / "err";
  std::vector<std::string> env_strings = EnvironmentWith(env);
  const std::vector<char*> envp = NullEnded(env_strings);
  // A program may stand for several words, the first being the file to execute. The arguments are
  // added before NullEnded takes its pointers.
  std::vector<std::string> argv_strings = ProgramWords(program);
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  const std::vector<char*> argv = NullEnded(argv_strings);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  // The actions run in the child in the order they were added, so the output files are opened
  // before the directory changes. A relative program path is looked up from `dir`.
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  // The child inherits the limit; this process writes nothing while it is
  // lowered and puts it back at once.
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  if (limits.file_size >= 0) {
    rlimit lowered = saved;
    // Only the soft limit is lowered. The hard one stays, which is what allows the saved value to
    // be restored. The limit also covers the files that capture the child's output.
    lowered.rlim_cur = static_cast<rlim_t>(limits.file_size);
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  pid_t pid = 0;
  const int rc =
      posix_spawn(&pid, argv_strings.front().c_str(), &actions, nullptr, argv.data(), envp.data());
  // Restored before rc is looked at, so a failed start does not leave this process limited.
  if (limits.file_size >= 0) {
    setrlimit(RLIMIT_FSIZE, &saved);
  }
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error instead of setting errno. After a throw here the destructor does
  // not run, and there is no child to reap.
  if (rc != 0) {
    throw std::runtime_error("cannot start " + program);
  }
  pid_ = pid;
}

BinaryResult RunMeasuringPeak(const std::string& program,
                              const std::vector<std::string>& args,
                              const std::string& dir,
                              const std::map<std::string, std::string>& env) {
  const TempDir report;
  // The figure goes to a file of its own, so it does not mix with the program's captured errors.
  std::vector<std::string> timed = {"-f", "%M", "-o", report / "peak"};
  const std::vector<std::string> words = ProgramWords(program);
  timed.insert(timed.end(), words.begin(), words.end());
  timed.insert(timed.end(), args.begin(), args.end());
  BinaryResult result = RunBinary("/usr/bin/time", timed, dir, env);
  const std::string peak = ReadFile(report / "peak");
  // GNU time's last line is the figure; a line before it tells how the
  // program ended, when a signal did.
  const std::size_t last = peak.find_last_of('\n', peak.size() >= 2 ? peak.size() - 2 : 0);
  const std::string figure = peak.substr(last == std::string::npos ? 0 : last + 1);
  if (figure.empty() || figure.find_first_not_of("0123456789\n") != std::string::npos) {
    throw std::runtime_error("GNU time (/usr/bin/time) reports no peak: \"" + peak + "\"");
  }
  // Replaces the figure Wait took for the spawned child, which here is the time program.
  result.peak_rss_kb = std::stol(figure);
  return result;
}

BinaryProcess::~BinaryProcess() {
  // A pid of -1 must not reach kill, which would take it as every process this one may signal.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

void BinaryProcess::Signal(int signal_number) const {
  if (pid_ > 0) {
    kill(pid_, signal_number);
  }
}

BinaryResult BinaryProcess::Wait() {
  int wstatus = 0;
  struct rusage usage {};
  // A signal arriving in this process may interrupt the wait, which is then simply repeated.
  while (wait4(pid_, &wstatus, 0, &usage) < 0 && errno == EINTR) {
  }
  // Once reaped, the number may be given to another process, so Signal and the destructor must no
  // longer use it.
  pid_ = -1;
  BinaryResult result;
  result.peak_rss_kb = usage.ru_maxrss;
  // An exit status of 1 stays 1, while death by SIGKILL, signal 9, gives 137.
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  result.out = ReadFile(capture_ / "out");
  result.err = ReadFile(capture_ / "err");
  return result;
}

VespholoProcess::VespholoProcess(const std::vector<std::string>& args,
                                 const std::string& dir,
                                 const std::map<std::string, std::string>& env,
                                 const RunLimits& limits)
    : BinaryProcess(VespholoBinary(), args, dir, env, limits) {}

BinaryResult RunBinary(const std::string& program,
                       const std::vector<std::string>& args,
                       const std::string& dir,
                       const std::map<std::string, std::string>& env,
                       const RunLimits& limits) {
  // The temporary process object lives to the end of this statement, so its capture directory is
  // still there while Wait reads from it.
  return BinaryProcess(program, args, dir, env, limits).Wait();
}

BinaryResult RunVespholo(const std::vector<std::string>& args,
                         const std::string& dir,
                         const std::map<std::string, std::string>& env,
                         const RunLimits& limits) {
  return RunBinary(VespholoBinary(), args, dir, env, limits);
}

std::string FindOnPath(const std::string& name) {
  auto runnable = [](const std::string& path) {
    // Directories usually pass the X_OK test as well, since for them it means permission to
    // search.
    return access(path.c_str(), X_OK) == 0 && !std::filesystem::is_directory(path);
  };
  if (name.find('/') != std::string::npos) {
    return runnable(name) ? name : "";
  }
  const char* path = std::getenv("PATH");
  std::string_view dirs = path != nullptr ? path : "";
  while (!dirs.empty()) {
    // Takes one directory off the front each time; without a colon the rest is the last one. With
    // "/bin::/usr/bin" the empty middle entry stands for the current directory and is tried as
    // "./name".
    const std::size_t colon = dirs.find(':');
    const std::string dir(dirs.substr(0, colon));
    dirs.remove_prefix(colon == std::string_view::npos ? dirs.size() : colon + 1);
    const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
    if (runnable(candidate)) {
      return candidate;
    }
  }
  return {};
}

}  // namespace vh::testing
