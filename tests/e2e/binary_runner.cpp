#include "e2e/binary_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace vh::testing {

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string DateText(std::time_t when) {
  std::tm tm{};
  localtime_r(&when, &tm);
  char buffer[16];
  std::strftime(buffer, sizeof buffer, "%m/%d/%y", &tm);
  return buffer;
}

}  // namespace

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vespholo-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("mkdtemp failed");
  }
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::Write(const std::string& name, const std::string& bytes) const {
  const std::string path = *this / name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

std::string ReadFile(const std::string& path) {
  return Slurp(path);
}

bool Exists(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

std::vector<std::string> ListDir(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string TodayText() {
  return DateText(std::time(nullptr));
}

std::string DaysAgoText(int days) {
  return DateText(std::time(nullptr) - static_cast<std::time_t>(days) * 86400);
}

VespholoProcess::VespholoProcess(const std::vector<std::string>& args, const std::string& dir,
                                 const std::map<std::string, std::string>& env,
                                 const RunLimits& limits, const std::string& binary_path) {
  // VESPHOLO_BINARY can point the tests at an installed program.
  const char* binary = std::getenv("VESPHOLO_BINARY");
  if (!binary_path.empty()) {
    binary = binary_path.c_str();
  } else if (binary == nullptr || *binary == '\0') {
    binary = VESPHOLO_BINARY_PATH;
  }
  const std::string out_path = capture_ / "out";
  const std::string err_path = capture_ / "err";

  std::map<std::string, std::string> vars;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const auto eq = entry.find('=');
    vars[entry.substr(0, eq)] = eq == std::string::npos ? "" : entry.substr(eq + 1);
  }
  for (const auto& [key, value] : env) {
    if (value.empty()) {
      vars.erase(key);
    } else {
      vars[key] = value;
    }
  }
  std::vector<std::string> env_strings;
  for (const auto& [key, value] : vars) {
    env_strings.push_back(key + "=" + value);
  }
  std::vector<char*> envp;
  for (auto& s : env_strings) {
    envp.push_back(s.data());
  }
  envp.push_back(nullptr);

  std::vector<std::string> argv_strings{binary};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& s : argv_strings) {
    argv.push_back(s.data());
  }
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  // The child inherits the limit; this process writes nothing while it is
  // lowered and puts it back at once.
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  if (limits.file_size >= 0) {
    rlimit lowered = saved;
    lowered.rlim_cur = static_cast<rlim_t>(limits.file_size);
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, binary, &actions, nullptr, argv.data(), envp.data());
  if (limits.file_size >= 0) {
    setrlimit(RLIMIT_FSIZE, &saved);
  }
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    throw std::runtime_error("cannot start " + std::string(binary));
  }
  pid_ = pid;
}

VespholoProcess::~VespholoProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

void VespholoProcess::Signal(int signal_number) const {
  if (pid_ > 0) {
    kill(pid_, signal_number);
  }
}

BinaryResult VespholoProcess::Wait() {
  int wstatus = 0;
  while (waitpid(pid_, &wstatus, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  BinaryResult result;
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  result.out = Slurp(capture_ / "out");
  result.err = Slurp(capture_ / "err");
  return result;
}

BinaryResult RunVespholo(const std::vector<std::string>& args, const std::string& dir,
                         const std::map<std::string, std::string>& env, const RunLimits& limits,
                         const std::string& binary) {
  return VespholoProcess(args, dir, env, limits, binary).Wait();
}

}  // namespace vh::testing
