// without_tmpfile PROGRAM [ARG...]: runs a program as on a file system that
// has no unnamed temporary files. A seccomp filter makes every open with
// O_TMPFILE fail with EOPNOTSUPP, as such a file system answers; nothing
// else changes.
#include <errno.h>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

namespace {

// The low 32 bits of a syscall argument (open flags fit in them).
constexpr unsigned LowWordOfArg(int index) {
  return static_cast<unsigned>(offsetof(seccomp_data, args) + index * sizeof(__u64) +
                               (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__ ? 4 : 0));
}

// The flag bit that only O_TMPFILE sets (the C library's O_TMPFILE also
// holds O_DIRECTORY).
constexpr unsigned kTmpfileBit = O_TMPFILE & ~O_DIRECTORY;

sock_filter Load(unsigned offset) {
  return BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offset);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: without_tmpfile PROGRAM [ARG...]\n");
    return 2;
  }
  const sock_filter kReturnAllow = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
  const sock_filter kReturnUnsupported =
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EOPNOTSUPP & SECCOMP_RET_DATA));
  std::vector<sock_filter> program = {Load(offsetof(seccomp_data, nr))};
#ifdef SYS_open
  // open(path, flags): flags are argument 1.
  program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_open, 0, 3));
  program.push_back(Load(LowWordOfArg(1)));
  program.push_back(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, kTmpfileBit, 0, 1));
  program.push_back(kReturnUnsupported);
  program.push_back(Load(offsetof(seccomp_data, nr)));
#endif
  // openat(dir, path, flags): flags are argument 2.
  program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 0, 3));
  program.push_back(Load(LowWordOfArg(2)));
  program.push_back(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, kTmpfileBit, 0, 1));
  program.push_back(kReturnUnsupported);
  program.push_back(kReturnAllow);
  const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0) {
    std::perror("without_tmpfile: seccomp");
    return 2;
  }
  execv(argv[1], argv + 1);
  std::perror("without_tmpfile: exec");
  return 127;
}
