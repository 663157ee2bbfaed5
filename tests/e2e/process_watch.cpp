#include "e2e/process_watch.h"

#include <sys/stat.h>
#include <sys/syscall.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "support/target_program.h"

namespace vh::testing {
namespace {

namespace fs = std::filesystem;

void Collect(const fs::path& fds, const std::string& prefix, std::vector<long long>& sizes) {
  std::error_code error;
  for (const auto& fd : fs::directory_iterator(fds, error)) {
    const std::string target = fs::read_symlink(fd.path(), error).string();
    const std::string deleted = " (deleted)";
    if (error || target.rfind(prefix, 0) != 0 || target.size() < deleted.size() ||
        target.compare(target.size() - deleted.size(), deleted.size(), deleted) != 0) {
      continue;
    }
    // stat follows the /proc link to the open file itself, so the size is found although no
    // directory entry names the file.
    struct stat info {};
    if (stat(fd.path().c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
      sizes.push_back(static_cast<long long>(info.st_size));
    }
  }
}

}  // namespace

// The directory is made canonical because the links in /proc show resolved paths; one reached
// through a symlink would match nothing.
std::vector<long long> UnnamedFilesOpenIn(const std::string& dir, int pid) {
  std::error_code error;
  // The kernel names such a file "<its directory>/#<inode> (deleted)".
  const std::string prefix = fs::canonical(dir, error).string() + "/#";
  std::vector<long long> sizes;
  if (pid > 0) {
    Collect("/proc/" + std::to_string(pid) + "/fd", prefix, sizes);
    return sizes;
  }
  for (const auto& process : fs::directory_iterator("/proc", error)) {
    const std::string name = process.path().filename().string();
    if (!name.empty() && std::isdigit(static_cast<unsigned char>(name[0]))) {
      Collect(process.path() / "fd", prefix, sizes);
    }
  }
  return sizes;
}

bool BlockedInOpen(int pid) {
  if (Emulated()) {
    // The emulator makes the calls in the numbers of the machine it runs
    // on, not this build's: where the process waits in the kernel tells
    // instead, for the open of a FIFO that has no other end.
    std::ifstream wchan("/proc/" + std::to_string(pid) + "/wchan");
    std::string where;
    return std::getline(wchan, where) && where == "wait_for_partner";
  }
  // /proc/PID/syscall starts with the number of the call the process waits
  // in, or says "running".
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  if (!(in >> number)) {
    return false;
  }
#ifdef SYS_open
  if (number == SYS_open) {
    return true;
  }
#endif
  return number == SYS_openat;
}

}  // namespace vh::testing
