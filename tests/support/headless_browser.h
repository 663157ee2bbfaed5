#pragma once

#include <sys/types.h>
#include <string>
#include <vector>

namespace vh::testing {

/// How a page is shown: the window's size in CSS pixels, a phone (the
/// page's viewport meta honoured, as a phone's browser does) or a desktop,
/// and the colour scheme the reader's system prefers.
struct BrowserWindow {
  int width = 1280;
  int height = 800;
  bool phone = false;
  bool dark = false;
};

/// Debian's Chromium without a screen, driven through its DevTools pipe
/// (--remote-debugging-pipe: JSON messages ended by a NUL byte on
/// descriptors 3 and 4), for tests that read a page as a browser lays it
/// out. It runs with a new empty profile, no network of its own (no
/// updates, no sync) and, as root, without its sandbox, which refuses root.
class HeadlessBrowser {
 public:
  /// Starts the browser at `chromium` with its profile in `profile_dir`
  /// (made empty, its log there too). Throws std::runtime_error when it
  /// cannot be started or does not answer.
  HeadlessBrowser(const std::string& chromium, const std::string& profile_dir);
  /// Closes the browser and waits for it (killing it after a while).
  ~HeadlessBrowser();
  HeadlessBrowser(const HeadlessBrowser&) = delete;
  HeadlessBrowser& operator=(const HeadlessBrowser&) = delete;

  /// Shows `url` in a new tab of `window` and waits for it to load.
  /// Throws std::runtime_error with the browser's words when it fails.
  void Open(const std::string& url, const BrowserWindow& window);
  /// The value of a JavaScript expression run in the page, which must give
  /// a string. Throws std::runtime_error with the exception it raised.
  std::string Evaluate(const std::string& expression);
  /// Writes a PNG of what the window shows of the page to `path`.
  void Screenshot(const std::string& path);

 private:
  // Sends a method with its parameters (a JSON object) to the tab (or to
  // the browser when there is none yet) and returns its answer's text.
  std::string Call(const std::string& method, const std::string& params);
  std::string Receive();

  pid_t pid_ = -1;
  int to_browser_ = -1;
  int from_browser_ = -1;
  std::string pending_;  // what was read after the last message
  std::string events_;   // the events read while waiting for answers
  std::string session_;  // the tab's session, once one is open
  int next_id_ = 1;
};

/// What headless Chromium is started with here, before what it is to do:
/// no GPU, no QUIC, no first-run, no network of its own (no background
/// requests, no component updates, no sync), scroll bars hidden, the
/// profile `profile_dir` (a new empty directory) and, as root, no sandbox,
/// which refuses root.
std::vector<std::string> HeadlessChromiumArgs(const std::string& profile_dir);

/// The string a JSON text gives for the first `"key":` in it, its escapes
/// decoded to UTF-8; empty when there is none.
std::string JsonStringField(const std::string& json, const std::string& key);

}  // namespace vh::testing
