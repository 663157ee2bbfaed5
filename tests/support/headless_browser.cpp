/*
 * Runs Chromium as a child process and drives it by the DevTools protocol over two pipes, with
 * each message a JSON text ended by a NUL. Call() sends a numbered request and takes messages from
 * Receive() until the answer with that number comes, keeping the others in events_. Open() makes a
 * tab and stores its session, which later calls carry, so it must come before Evaluate() and
 * Screenshot(). Answers are searched as text, not parsed, and failures are thrown as
 * std::runtime_error.
 */
#include "support/headless_browser.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace vh::testing {
namespace {

// The limit for one message, not for a whole Call(): each Receive() starts it anew.
constexpr int kAnswerSeconds = 30;

// A JSON string literal of `text`.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(c));
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Appends one code point as one to four bytes. For 0xE9, 0xC0 | 3 gives C3 and 0x80 | 0x29 gives
// A9; the shifts bind tighter than the "|".
void AppendUtf8(std::string& out, unsigned code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | code >> 18);
    out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Gathers six bits a character and gives out a byte once eight are there; `count` is the number of
// bits still waiting. "TQ==" gives 19 << 6 | 16 = 1232 with 12 bits, so 1232 >> 4 = 77, "M", and
// the last 4 bits are dropped.
std::string Base64Decoded(const std::string& text) {
  std::string out;
  unsigned bits = 0;
  int count = 0;
  for (const char c : text) {
    const char* at =
        std::strchr("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/", c);
    // strchr() also finds the string's closing NUL, so a NUL byte needs its own test.
    if (c == '\0' || at == nullptr) {
      continue;  // "=" and anything else
    }
    bits = bits << 6 | static_cast<unsigned>(at -
                                             "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrs"
                                             "tuvwxyz0123456789+/");
    if ((count += 6) >= 8) {
      count -= 8;
      out += static_cast<char>(bits >> count & 0xFF);
    }
  }
  return out;
}

}  // namespace

// Takes the first match at any depth of the JSON, written without a space after the colon. A
// missing key, or a value that is not a string, gives an empty string.
std::string JsonStringField(const std::string& json, const std::string& key) {
  const std::string marker = "\"" + key + "\":\"";
  std::size_t at = json.find(marker);
  if (at == std::string::npos) {
    return {};
  }
  std::string out;
  for (at += marker.size(); at < json.size() && json[at] != '"'; ++at) {
    if (json[at] != '\\') {
      out += json[at];
      continue;
    }
    const char e = json[++at];
    if (e == 'u') {
      unsigned code = static_cast<unsigned>(std::stoul(json.substr(at + 1, 4), nullptr, 16));
      // Leaves `at` on the last hex digit; the loop's own step moves past it.
      at += 4;
      if (code >= 0xD800 && code < 0xDC00 && json.compare(at + 1, 2, "\\u") == 0) {
        const auto low = static_cast<unsigned>(std::stoul(json.substr(at + 3, 4), nullptr, 16));
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        at += 6;
      }
      AppendUtf8(out, code);
    } else {
      // The two strings match place by place: "n" is at index 5 in the first, and a line feed at
      // index 5 in the second.
      const std::string simple = "\"\\/bfnrt";
      const std::string means = "\"\\/\b\f\n\r\t";
      const std::size_t k = simple.find(e);
      out += k == std::string::npos ? e : means[k];
    }
  }
  return out;
}

std::vector<std::string> HeadlessChromiumArgs(const std::string& profile_dir) {
  std::vector<std::string> args = {"--headless",
                                   "--disable-gpu",
                                   "--disable-quic",
                                   "--no-first-run",
                                   "--disable-background-networking",
                                   "--disable-component-update",
                                   "--disable-sync",
                                   "--hide-scrollbars",
                                   "--user-data-dir=" + profile_dir};
  if (::geteuid() == 0) {
    args.insert(args.begin(), "--no-sandbox");  // Chromium's sandbox refuses root
  }
  return args;
}

// `chromium` must be a path, since execv() does not search PATH. Whatever `profile_dir` held is
// deleted, the log of an earlier browser included.
HeadlessBrowser::HeadlessBrowser(const std::string& chromium, const std::string& profile_dir) {
  std::filesystem::remove_all(profile_dir);
  std::filesystem::create_directories(profile_dir);
  int to[2];
  int from[2];
  // Close-on-exec keeps the original pipe ends out of the browser, so it sees the end of its input
  // once this process closes its side.
  if (::pipe2(to, O_CLOEXEC) != 0 || ::pipe2(from, O_CLOEXEC) != 0) {
    throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  }
  std::vector<std::string> args = HeadlessChromiumArgs(profile_dir);
  args.insert(args.begin(), chromium);
  args.insert(args.end(), {"--remote-debugging-pipe", "about:blank"});
  const std::string log = profile_dir + "/browser.log";
  std::vector<char*> argv;
  // argv points into the strings of `args`, which must not change from here to the exec.
  for (std::string& arg : args) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);
  pid_ = ::fork();
  if (pid_ < 0) {
    throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  }
  if (pid_ == 0) {
    // The pipes at 3 (what the browser reads) and 4 (what it writes).
    const int read_end = ::fcntl(to[0], F_DUPFD_CLOEXEC, 10);
    // Both ends first move to 10 or above, because one of them may already be 3 or 4 and the first
    // dup2() would close it. The copies that dup2() makes lose close-on-exec, so 3 and 4 stay open
    // in the browser.
    const int write_end = ::fcntl(from[1], F_DUPFD_CLOEXEC, 10);
    ::dup2(read_end, 3);
    ::dup2(write_end, 4);
    const int null = ::open("/dev/null", O_RDONLY);
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(null, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(to[0]);
  ::close(from[1]);
  to_browser_ = to[1];
  from_browser_ = from[0];
  Call("Browser.getVersion", "{}");  // it answers: it has started
}

HeadlessBrowser::~HeadlessBrowser() {
  if (pid_ > 0) {
    try {
      // The size plus one sends the string's own NUL, which ends the message. The answer is not
      // read.
      const std::string close = "{\"id\":0,\"method\":\"Browser.close\"}";
      (void)::write(to_browser_, close.c_str(), close.size() + 1);
    } catch (...) {
    }
    int status = 0;
    // Polls every 100 ms for about 10 seconds, so the browser can finish by itself; on the last
    // turn it is killed and then waited for, so no zombie is left.
    for (int tenth = 0; tenth < 100 && ::waitpid(pid_, &status, WNOHANG) == 0; ++tenth) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (tenth == 99) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
      }
    }
  }
  ::close(to_browser_);
  ::close(from_browser_);
}

std::string HeadlessBrowser::Receive() {
  // One deadline for the whole message, however many reads it takes; the time left is worked out
  // again before each poll.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kAnswerSeconds);
  for (;;) {
    const std::size_t end = pending_.find('\0');
    if (end != std::string::npos) {
      std::string message = pending_.substr(0, end);
      // One read may bring several messages; what follows the NUL stays for the next call.
      pending_.erase(0, end + 1);
      return message;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd fd{from_browser_, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&fd, 1, static_cast<int>(left.count())) <= 0) {
      throw std::runtime_error("the browser did not answer in " + std::to_string(kAnswerSeconds) +
                               " s");
    }
    char buffer[65536];
    const ssize_t got = ::read(from_browser_, buffer, sizeof buffer);
    // A read of 0 bytes means the browser's end of the pipe is closed.
    if (got <= 0) {
      throw std::runtime_error("the browser has gone (see its log)");
    }
    pending_.append(buffer, static_cast<std::size_t>(got));
  }
}

std::string HeadlessBrowser::Call(const std::string& method, const std::string& params) {
  const int id = next_id_++;
  // Without a session the request goes to the browser itself, with one to the tab.
  std::string message = "{\"id\":" + std::to_string(id) + ",\"method\":\"" + method +
                        "\",\"params\":" + params +
                        (session_.empty() ? "" : ",\"sessionId\":\"" + session_ + "\"") + "}";
  message += '\0';
  // A pipe may take only part of a long message.
  for (std::size_t sent = 0; sent < message.size();) {
    const ssize_t n = ::write(to_browser_, message.data() + sent, message.size() - sent);
    if (n <= 0) {
      throw std::runtime_error("cannot write to the browser: " + std::string(std::strerror(errno)));
    }
    sent += static_cast<std::size_t>(n);
  }
  // Counts on "id" being the first field of an answer. The comma keeps request 1 from taking the
  // answer to request 12.
  const std::string answer_start = "{\"id\":" + std::to_string(id) + ",";
  for (;;) {
    std::string answer = Receive();
    if (!answer.starts_with(answer_start)) {
      events_ += answer + "\n";
      continue;
    }
    // An "error" object may also occur inside a good result, so it counts only when there is no
    // result.
    if (answer.find("\"error\":{") != std::string::npos &&
        answer.find("\"result\":") == std::string::npos) {
      throw std::runtime_error(method + ": " + JsonStringField(answer, "message"));
    }
    return answer;
  }
}

void HeadlessBrowser::Open(const std::string& url, const BrowserWindow& window) {
  // A new tab is asked of the browser, so the session of an earlier tab must not go along.
  session_.clear();
  const std::string target =
      JsonStringField(Call("Target.createTarget", "{\"url\":\"about:blank\"}"), "targetId");
  session_ = JsonStringField(
      Call("Target.attachToTarget", "{\"targetId\":\"" + target + "\",\"flatten\":true}"),
      "sessionId");
  if (session_.empty()) {
    throw std::runtime_error("no session with the browser's tab");
  }
  Call("Page.enable", "{}");
  Call("Emulation.setDeviceMetricsOverride",
       "{\"width\":" + std::to_string(window.width) +
           ",\"height\":" + std::to_string(window.height) +
           ",\"deviceScaleFactor\":1,\"mobile\":" + (window.phone ? "true" : "false") + "}");
  Call("Emulation.setEmulatedMedia",
       std::string("{\"features\":[{\"name\":\"prefers-color-scheme\",\"value\":\"") +
           (window.dark ? "dark" : "light") + "\"}]}");
  // Drops what came before, so that a load event of the blank page is not taken for this one.
  events_.clear();
  const std::string navigated = Call("Page.navigate", "{\"url\":" + Quoted(url) + "}");
  const std::string failed = JsonStringField(navigated, "errorText");
  if (!failed.empty()) {
    throw std::runtime_error("cannot load " + url + ": " + failed);
  }
  const std::string loaded = "\"method\":\"Page.loadEventFired\"";
  // The load event may have come while Call() waited for its answer, so events_ is searched before
  // anything more is read.
  while (events_.find(loaded) == std::string::npos) {
    events_ += Receive() + "\n";
  }
}

// The expression should give a string: a number comes without quotes, which JsonStringField() does
// not match.
std::string HeadlessBrowser::Evaluate(const std::string& expression) {
  const std::string answer = Call(
      "Runtime.evaluate", "{\"expression\":" + Quoted(expression) + ",\"returnByValue\":true}");
  if (answer.find("\"exceptionDetails\"") != std::string::npos) {
    throw std::runtime_error("the page's script failed: " + JsonStringField(answer, "description"));
  }
  return JsonStringField(answer, "value");
}

void HeadlessBrowser::Screenshot(const std::string& path) {
  // The picture comes as base64 text inside the JSON answer.
  const std::string png = Base64Decoded(
      JsonStringField(Call("Page.captureScreenshot", "{\"format\":\"png\"}"), "data"));
  std::ofstream(path, std::ios::binary) << png;
}

}  // namespace vh::testing
