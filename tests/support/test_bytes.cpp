/*
 * Makes bytes readable in messages and leaves socket files on disk for tests that need one.
 */
#include "support/test_bytes.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace vh::testing {

std::string ShownBytes(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : bytes) {
    // A plain char may be negative and would index kHex out of range; as unsigned, 0xE9 splits
    // into 14 and 9 and shows as \xE9.
    const auto b = static_cast<unsigned char>(c);
    if (b == '\r') {
      out += "\\r";
    } else if (b == '\n') {
      out += "\\n";
    } else if (b < 0x20 || b >= 0x7F) {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else {
      out += c;
    }
  }
  return out;
}

void MakeSocketFile(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // A path that exactly fills sun_path is refused too, which leaves room for the ending zero that
  // the zeroed address supplies.
  if (path.size() >= sizeof address.sun_path) {
    throw std::runtime_error("a socket's path is too long: " + path);
  }
  path.copy(address.sun_path, path.size());
  const int sock = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (sock < 0) {
    throw std::runtime_error(std::string("cannot make a socket: ") + std::strerror(errno));
  }
  const int bound = ::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  // Saved first because close may change errno.
  const int error = errno;
  ::close(sock);
  if (bound != 0) {
    throw std::runtime_error("cannot bind a socket to " + path + ": " + std::strerror(error));
  }
}

}  // namespace vh::testing
