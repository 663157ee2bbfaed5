#include "platform/terminal/ncursesw/terminal_backend.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/signalfd.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <utility>

#include "platform/display/cp437.h"
#include "platform/display/key_decoder.h"
#include "platform/display/vga_colours.h"
#include "platform/files/writing/write_all.h"
#include "platform/system/process.h"
#include "platform/text/run_error.h"

namespace vh::terminal {
namespace {

using display::kCols;
using display::kRows;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kMouseOn = "\x1B[?1002h\x1B[?1006h";
constexpr std::string_view kMouseOff = "\x1B[?1006l\x1B[?1002l";
// How long a look at the mouse waits for a report when none is waiting: it
// sets how fast holding the button on a scroll arrow repeats.
constexpr int kMouseWaitMs = 40;
// The shortest time between two frames that Present draws. A busy day adds
// callers far faster than anyone can read them, and drawing each one would
// cost more than the whole scan.
constexpr auto kFrameInterval = std::chrono::microseconds(1'000'000 / 60);

static_assert(display::kVgaToAnsi[1] == COLOR_BLUE && display::kVgaToAnsi[4] == COLOR_RED &&
                  display::kVgaToAnsi[3] == COLOR_CYAN && display::kVgaToAnsi[6] == COLOR_YELLOW,
              "curses numbers its colours as ANSI does");

struct Size {
  int cols = 0;
  int rows = 0;
};

Size WindowSize() {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    return {ws.ws_col, ws.ws_row};
  }
  return {};
}

bool Fits(Size size) {
  return size.cols >= kCols && size.rows >= kRows;
}

void WriteAll(std::string_view bytes) {
  // A terminal that went away has nothing more to show: the error is no
  // matter. Mouse reports are switched off on the way out, whatever signal
  // came.
  (void)files::WriteAll(STDOUT_FILENO, bytes, files::OnSignal::kWriteOn);
}

// The signals read from the signal descriptor while the terminal is
// taken: a resize, Ctrl-Z and the going on after it.
sigset_t TerminalSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGWINCH);
  sigaddset(&set, SIGTSTP);
  sigaddset(&set, SIGCONT);
  return set;
}

// A terminfo string capability, or null when the terminal has none.
const char* Capability(const char* name) {
  char* value = tigetstr(name);
  return value == reinterpret_cast<char*>(-1) ? nullptr : value;
}

// Terminals that take DECSCUSR cursor shapes without saying so in terminfo.
bool TakesCursorShapes(std::string_view term) {
  static constexpr std::string_view kFamilies[] = {"xterm", "tmux",  "rxvt-unicode", "alacritty",
                                                   "foot",  "kitty", "wezterm",      "vte"};
  for (const std::string_view family : kFamilies) {
    if (term.starts_with(family)) {
      return true;
    }
  }
  return false;
}

// The CP437 bytes drawn with each character of the terminal's line-drawing
// set (ACS) outside a UTF-8 locale, by the character's letter: ACS_VLINE is
// NCURSES_ACS('x'), and so on.
struct LineDrawing {
  std::string_view bytes;
  char acs;
};
constexpr LineDrawing kLineDrawing[] = {
    {"\xB3\xBA", 'x'},              // vertical line
    {"\xC4\xCD", 'q'},              // horizontal line
    {"\xDA\xC9\xD5\xD6", 'l'},      // upper left corner
    {"\xBF\xBB\xB7\xB8", 'k'},      // upper right corner
    {"\xC0\xC8\xD3\xD4", 'm'},      // lower left corner
    {"\xD9\xBC\xBD\xBE", 'j'},      // lower right corner
    {"\xC3\xC6\xC7\xCC", 't'},      // tee pointing right
    {"\xB4\xB5\xB6\xB9", 'u'},      // tee pointing left
    {"\xC1\xCA\xCF\xD0", 'v'},      // tee pointing up
    {"\xC2\xCB\xD1\xD2", 'w'},      // tee pointing down
    {"\xC5\xCE\xD7\xD8", 'n'},      // crossing
    {"\xB0\xB1\xB2", 'a'},          // shades: the checker board
    {"\xDB\xDC\xDD\xDE\xDF", '0'},  // blocks
    {"\xF8", 'f'},                  // degree
    {"\xF1", 'g'},                  // plus or minus
    {"\x07\xF9\xFA\xFE", '~'},      // bullet
    {"\x18\x1E", '-'},              // arrow up
    {"\x19\x1F", '.'},              // arrow down
    {"\x1A\x10", '+'},              // arrow right
    {"\x1B\x11", ','},              // arrow left
};

// The ACS letter of each byte, 0 for a byte without one.
constexpr auto kAcsLetter = [] {
  std::array<char, 256> letters{};
  for (const LineDrawing& drawing : kLineDrawing) {
    for (const char byte : drawing.bytes) {
      letters[static_cast<unsigned char>(byte)] = drawing.acs;
    }
  }
  return letters;
}();

// What a CP437 byte looks like outside a UTF-8 locale: itself in printable
// ASCII, else a line-drawing character, a blank for the two blank glyphs
// (00h and FFh), and "?" for the rest.
chtype NarrowGlyph(std::uint8_t byte) {
  if (byte >= 0x20 && byte < 0x7F) {
    return byte;
  }
  if (byte == 0x00 || byte == 0xFF) {
    return ' ';
  }
  const char letter = kAcsLetter[byte];
  return letter != 0 ? NCURSES_ACS(letter) : chtype{'?'};
}

}  // namespace

TerminalProbe ProbeTerminal() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    return TerminalProbe::kNotATerminal;
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    return TerminalProbe::kUnknownTerminal;
  }
  int error = 0;
  TERMINAL* saved = cur_term;
  if (setupterm(term, STDOUT_FILENO, &error) != OK) {
    set_curterm(saved);
    return TerminalProbe::kUnknownTerminal;
  }
  // The screens are drawn cell by cell: a terminal that cannot place the
  // cursor or clear the screen (dumb, a printing terminal) would show a
  // stream of escape codes instead.
  const bool can_draw = Capability("cup") != nullptr && Capability("clear") != nullptr;
  del_curterm(set_curterm(saved));
  if (!can_draw) {
    return TerminalProbe::kUnknownTerminal;
  }
  return Fits(WindowSize()) ? TerminalProbe::kReady : TerminalProbe::kTooSmall;
}

struct TerminalBackend::State {
  std::string program;  // named in the message of a too small terminal
  SCREEN* curses_screen = nullptr;
  int signal_fd = -1;
  sigset_t old_mask{};
  struct sigaction old_winch {};
  struct sigaction old_tstp {};
  bool utf8 = true;
  bool colour = true;
  bool sixteen = true;       // sixteen foreground colours; else bright ones are bold
  short black_on_black = 0;  // with eight colours only: the pair of dark grey on black, or 0
  bool mouse_capable = false;
  bool mouse_reporting = false;
  bool shapes = false;
  std::string shape_reset = "\x1B[0 q";
  const char* shape_set = nullptr;  // terminfo Ss, if the terminal has it
  bool very_visible = false;        // terminfo cvvis: the tall cursor without shapes
  int shown_shape = -1;             // the DECSCUSR style last sent
  bool taken = false;               // the terminal is in program mode
  bool gone = false;                // the terminal went away
  bool redraw_all = true;
  Clock::time_point last_frame{};  // when Draw last showed a screen
  Size size;
  display::KeyDecoder decoder;
  Clock::time_point last_byte{};
  std::deque<display::InputEvent> events;
  display::MouseState mouse{};
  display::CellScreen* last_screen = nullptr;

  // Pair 0 is the terminal's own default colours, so black on black takes
  // grey on black's place: a blank looks the same.
  short Pair(int fg, int bg) const {
    const int index = bg * (sixteen ? 16 : 8) + (sixteen ? fg : fg & 7);
    return static_cast<short>(index == 0 ? 7 : index);
  }

  void InitColours() {
    colour = has_colors() && !(std::getenv("NO_COLOR") != nullptr && *std::getenv("NO_COLOR"));
    if (!colour) {
      return;
    }
    start_color();
    sixteen = COLORS >= 16 && COLOR_PAIRS >= 8 * 16;
    if (COLORS < 8 || COLOR_PAIRS < 8 * 8) {
      colour = false;  // too few for the eight backgrounds
      return;
    }
    for (int bg = 0; bg < 8; ++bg) {
      for (int fg = 0; fg < (sixteen ? 16 : 8); ++fg) {
        const auto ansi_fg = static_cast<short>(display::kVgaToAnsi[fg & 7] + (fg >= 8 ? 8 : 0));
        if (fg != 0 || bg != 0) {
          init_pair(Pair(fg, bg), ansi_fg, static_cast<short>(display::kVgaToAnsi[bg]));
        }
      }
    }
    // With eight colours dark grey is bold black, and black on black has
    // no pair in the table: its place is pair 0, the terminal's own
    // colours. ncurses keeps pairs past COLOR_PAIRS - 1 (for default
    // colours), and the first of them holds it where it will.
    if (!sixteen && init_pair(static_cast<short>(COLOR_PAIRS), COLOR_BLACK, COLOR_BLACK) == OK) {
      black_on_black = static_cast<short>(COLOR_PAIRS);
    }
  }

  attr_t Attributes(std::uint8_t attr, short& pair) const {
    const int fg = attr & 15;
    const int bg = (attr >> 4) & 7;
    attr_t a = (attr & 0x80) ? A_BLINK : A_NORMAL;
    if (colour) {
      pair = Pair(fg, bg);
      if (!sixteen && fg >= 8) {
        a |= A_BOLD;
      }
      if (!sixteen && fg == 8 && bg == 0) {
        // Pair(8, 0) is grey on black, bold white: the see-through shadow
        // would brighten what it covers. Bold black, or plain grey where
        // there is no pair for it.
        if (black_on_black != 0) {
          pair = black_on_black;
        } else {
          a &= ~static_cast<attr_t>(A_BOLD);
        }
      }
    } else {
      pair = 0;
      if (bg != 0) {
        a |= A_REVERSE;
      }
      if (fg >= 8) {
        a |= A_BOLD;
      }
    }
    return a;
  }

  void SetProgramMode() {
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    typeahead(-1);
    // Keep the signal keys; let Ctrl-S, Ctrl-Q and Ctrl-V through as keys,
    // and CR and LF as they come: Enter is CR, Ctrl-J is LF.
    termios t{};
    if (tcgetattr(STDIN_FILENO, &t) == 0) {
      t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR);
      t.c_lflag &= ~static_cast<tcflag_t>(IEXTEN);
      t.c_lflag |= ISIG;
      t.c_cc[VMIN] = 1;
      t.c_cc[VTIME] = 0;
      tcsetattr(STDIN_FILENO, TCSANOW, &t);
    }
    def_prog_mode();
  }

  void BlockSignals() {
    const sigset_t set = TerminalSignals();
    sigprocmask(SIG_BLOCK, &set, nullptr);
  }

  void UnblockSignals() {
    // Drop what came meanwhile, then let a shell or a stop have them.
    signalfd_siginfo info{};
    while (signal_fd >= 0 && ::read(signal_fd, &info, sizeof info) > 0) {
    }
    const sigset_t set = TerminalSignals();
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
  }

  // The handlers and the mask as they were before the terminal was taken.
  void RestoreSignals() {
    sigaction(SIGWINCH, &old_winch, nullptr);
    sigaction(SIGTSTP, &old_tstp, nullptr);
    sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  }

  // Gives the terminal back in its normal mode.
  void Leave() {
    if (!taken) {
      return;
    }
    if (!gone) {
      if (mouse_reporting) {
        WriteAll(kMouseOff);
      }
      if (shapes && shown_shape >= 0) {
        WriteAll(shape_reset);
      }
      curs_set(1);
      endwin();
    }
    shown_shape = -1;
    taken = false;
  }

  // Takes it again and redraws everything at the next Present.
  void Take() {
    if (taken) {
      return;
    }
    reset_prog_mode();
    SetProgramMode();
    if (mouse_reporting && !gone) {
      WriteAll(kMouseOn);
    }
    taken = true;
    redraw_all = true;
    Resize();
  }

  void Resize() {
    const Size now = WindowSize();
    if (now.cols > 0) {
      size = now;
      resize_term(size.rows, size.cols);
    }
    redraw_all = true;
  }

  void ShowTooSmall(bool escape_leaves) {
    erase();
    std::string text = program +
                       " needs a terminal of at least 80 columns and 25 rows; this one is " +
                       std::to_string(size.cols) + "x" + std::to_string(size.rows) +
                       ". Make it larger" + (escape_leaves ? ", or press Escape to leave." : ".");
    // Wrapped at blanks to the width there is.
    const int width = std::max(size.cols, 1);
    int row = 0;
    while (!text.empty() && row < std::max(size.rows, 1)) {
      std::size_t cut = text.size();
      if (static_cast<int>(cut) > width) {
        cut = text.rfind(' ', static_cast<std::size_t>(width));
        if (cut == std::string::npos || cut == 0) {
          cut = static_cast<std::size_t>(width);
        }
      }
      mvaddnstr(row++, 0, text.c_str(), static_cast<int>(cut));
      text.erase(0, cut);
      while (!text.empty() && text[0] == ' ') {
        text.erase(0, 1);
      }
    }
    curs_set(0);
    refresh();
    redraw_all = true;
  }

  void Draw(display::CellScreen& screen) {
    last_screen = &screen;
    if (gone || !taken) {
      return;
    }
    if (!Fits(size)) {
      ShowTooSmall(false);
      screen.ClearDirty();
      last_frame = Clock::now();
      return;
    }
    if (redraw_all) {
      clearok(curscr, TRUE);
    }
    for (int row = 1; row <= kRows; ++row) {
      for (int col = 1; col <= kCols; ++col) {
        const display::Cell& cell = screen.At(row, col);
        short pair = 0;
        const attr_t a = Attributes(cell.attr, pair);
        if (utf8) {
          wchar_t wide[2] = {static_cast<wchar_t>(display::Cp437ToUnicode(cell.glyph)), L'\0'};
          if (wide[0] == 0xA0) {
            wide[0] = L' ';
          }
          cchar_t c;
          setcchar(&c, wide, a, pair, nullptr);
          mvadd_wch(row - 1, col - 1, &c);
        } else {
          mvaddch(row - 1, col - 1, NarrowGlyph(cell.glyph) | a | COLOR_PAIR(pair));
        }
      }
    }
    const display::Cursor& cursor = screen.cursor();
    if (!cursor.visible) {
      curs_set(0);
    } else {
      move(cursor.row - 1, cursor.col - 1);
      if (cursor.start_line <= 2 && !shapes && very_visible) {
        // Without cursor shapes the tall cursor is the "very visible" one.
        // On screen (and tmux) that capability only changes a cursor that
        // is shown, so a hidden one is first shown the normal way.
        if (curs_set(2) == 0) {
          curs_set(1);
          curs_set(2);
        }
      } else {
        curs_set(1);
      }
    }
    wnoutrefresh(stdscr);
    doupdate();
    if (shapes && cursor.visible) {
      // Insert mode's tall cursor is a block, the normal one an underline.
      const int style = cursor.start_line <= 2 ? 2 : 4;
      if (style != shown_shape) {
        WriteAll(shape_set != nullptr ? tiparm(shape_set, style)
                                      : "\x1B[" + std::to_string(style) + " q");
        shown_shape = style;
      }
    }
    redraw_all = false;
    screen.ClearDirty();
    last_frame = Clock::now();
  }

  void Queue(const display::InputEvent& event) {
    if (event.is_mouse) {
      if (!mouse_reporting) {
        return;
      }
      // A move with the same buttons replaces the last one still waiting.
      if (!events.empty() && events.back().is_mouse &&
          events.back().mouse.left == event.mouse.left &&
          events.back().mouse.right == event.mouse.right) {
        events.back() = event;
        return;
      }
    }
    events.push_back(event);
  }

  void DrainDecoder() {
    while (const auto event = decoder.Next()) {
      Queue(*event);
    }
  }

  void HandleSignals() {
    signalfd_siginfo info{};
    bool stop = false;
    bool resized = false;
    while (::read(signal_fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
      if (info.ssi_signo == SIGTSTP) {
        stop = true;
      } else if (info.ssi_signo == SIGWINCH || info.ssi_signo == SIGCONT) {
        resized = true;
      }
    }
    if (stop) {
      Leave();
      kill(getpid(), SIGSTOP);
      // Going on after fg: SIGCONT waits in the signal descriptor.
      signalfd_siginfo drained{};
      while (::read(signal_fd, &drained, sizeof drained) > 0) {
      }
      Take();
      resized = true;
    }
    if (resized && taken) {
      Resize();
      if (last_screen != nullptr) {
        Draw(*last_screen);
      }
    }
  }

  // Waits up to timeout_ms (-1: no limit) for input or a signal and takes in
  // what came. False when the wait was cut short by a signal that asks the
  // program to stop.
  bool Wait(int timeout_ms) {
    if (gone && timeout_ms < 0 && system::PendingSignal() == 0) {
      throw RunError(ErrorKind::kIoFailed, "the terminal went away");  // no key can come
    }
    if (decoder.Pending()) {
      const auto waited =
          std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - last_byte).count();
      const int left = display::KeyDecoder::kEscapeTimeoutMs - static_cast<int>(waited);
      if (left <= 0) {
        decoder.TimedOut();
        DrainDecoder();
        return true;
      }
      if (timeout_ms < 0 || timeout_ms > left) {
        timeout_ms = left;
      }
    }
    pollfd fds[2] = {{gone ? -1 : STDIN_FILENO, POLLIN, 0}, {signal_fd, POLLIN, 0}};
    const int n = poll(fds, 2, timeout_ms);
    if (n < 0) {
      return errno != EINTR || system::PendingSignal() == 0;
    }
    if (fds[1].revents & POLLIN) {
      HandleSignals();
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      char buffer[4096];
      const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
      if (got > 0) {
        decoder.Feed(std::string_view(buffer, static_cast<std::size_t>(got)));
        last_byte = Clock::now();
        DrainDecoder();
      } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        gone = true;
        if (system::PendingSignal() == 0) {
          throw RunError(ErrorKind::kIoFailed, "the terminal went away");
        }
        return false;
      }
    }
    if (n == 0 && decoder.Pending()) {
      decoder.TimedOut();
      DrainDecoder();
    }
    return true;
  }
};

TerminalBackend::TerminalBackend(std::string program) : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.program = std::move(program);
  std::setlocale(LC_CTYPE, "");
  s.utf8 = std::string_view(nl_langinfo(CODESET)) == "UTF-8";

  // Resizes and Ctrl-Z are read from a signal descriptor; handlers that do
  // nothing keep ncurses from installing its own for them.
  struct sigaction quiet {};
  quiet.sa_handler = [](int) {};
  sigemptyset(&quiet.sa_mask);
  sigaction(SIGWINCH, &quiet, &s.old_winch);
  sigaction(SIGTSTP, &quiet, &s.old_tstp);
  const sigset_t set = TerminalSignals();
  sigprocmask(SIG_BLOCK, &set, &s.old_mask);
  s.signal_fd = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);

  const char* term = std::getenv("TERM");
  s.curses_screen = newterm(term, stdout, stdin);
  if (s.curses_screen == nullptr) {
    ::close(s.signal_fd);
    s.RestoreSignals();
    throw RunError(ErrorKind::kIoFailed,
                   "cannot use the terminal \"" + std::string(term ? term : "") + "\"");
  }
  set_term(s.curses_screen);
  s.taken = true;
  s.SetProgramMode();
  s.InitColours();
  s.mouse_capable = Capability("kmous") != nullptr;
  s.shape_set = Capability("Ss");
  s.very_visible = Capability("cvvis") != nullptr;
  if (const char* reset = Capability("Se")) {
    s.shape_reset = reset;
  }
  s.shapes = s.shape_set != nullptr || TakesCursorShapes(term ? term : "");
  s.Resize();
  erase();
  refresh();
}

TerminalBackend::~TerminalBackend() {
  State& s = *state_;
  s.Leave();
  if (s.curses_screen != nullptr) {
    delscreen(s.curses_screen);
  }
  if (s.signal_fd >= 0) {
    ::close(s.signal_fd);
  }
  s.RestoreSignals();
}

bool TerminalBackend::WaitForSize() {
  State& s = *state_;
  s.Resize();
  while (!Fits(s.size)) {
    s.ShowTooSmall(true);
    if (!s.Wait(-1)) {
      return false;
    }
    s.Resize();
    while (!s.events.empty()) {
      const display::InputEvent event = s.events.front();
      s.events.pop_front();
      if (!event.is_mouse && event.key == 27) {
        return false;
      }
    }
  }
  erase();
  refresh();
  s.redraw_all = true;
  return true;
}

void TerminalBackend::Present(display::CellScreen& screen) {
  State& s = *state_;
  if (!s.redraw_all && s.last_screen == &screen &&
      (!screen.dirty() || Clock::now() - s.last_frame < kFrameInterval)) {
    return;  // a change held back stays dirty for the next Present
  }
  s.Draw(screen);
}

void TerminalBackend::PresentNow(display::CellScreen& screen) {
  State& s = *state_;
  if (screen.dirty() || s.redraw_all || s.last_screen != &screen) {
    s.Draw(screen);
  }
}

std::optional<int> TerminalBackend::PollKey(int timeout_ms) {
  State& s = *state_;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
  for (bool first = true;; first = false) {
    // A wait takes in the mouse reports before the next key; a look leaves
    // them for Mouse().
    while (timeout_ms != 0 && !s.events.empty() && s.events.front().is_mouse) {
      s.mouse = s.events.front().mouse;
      s.events.pop_front();
    }
    if (!s.events.empty() && !s.events.front().is_mouse) {
      const int key = s.events.front().key;
      s.events.pop_front();
      if (Fits(s.size)) {
        return key;
      }
      continue;  // nobody can see the screen: the key is not meant for it
    }
    if (system::PendingSignal() != 0) {
      return std::nullopt;
    }
    int wait = -1;
    if (timeout_ms >= 0) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0 && !first) {
        return std::nullopt;
      }
      wait = left > 0 ? static_cast<int>(left) : 0;
    }
    if (!s.Wait(wait)) {
      return std::nullopt;
    }
    if (timeout_ms == 0 && !s.decoder.Pending()) {
      // One look without waiting, unless an escape sequence is half in.
      if (!s.events.empty() && !s.events.front().is_mouse) {
        continue;
      }
      return std::nullopt;
    }
  }
}

void TerminalBackend::Sleep(int ms) {
  State& s = *state_;
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0 || system::PendingSignal() != 0) {
      return;
    }
    // Keys typed meanwhile wait in the queue, as in a keyboard buffer.
    if (!s.Wait(static_cast<int>(left))) {
      return;
    }
  }
}

void TerminalBackend::Bell() {
  if (!state_->gone) {
    beep();
  }
}

std::uint16_t TerminalBackend::DisplayCode() const {
  return state_->colour ? 0x1008 : 0x9008;
}

bool TerminalBackend::MouseAvailable() const {
  return state_->mouse_capable;
}

void TerminalBackend::SetMouseReporting(bool on) {
  State& s = *state_;
  if (on == s.mouse_reporting) {
    return;
  }
  s.mouse_reporting = on;
  if (!on) {
    s.mouse.left = s.mouse.right = false;
  }
  if (s.taken && !s.gone) {
    WriteAll(on ? kMouseOn : kMouseOff);
  }
}

display::MouseState TerminalBackend::Mouse() {
  State& s = *state_;
  if (s.events.empty() && s.mouse_reporting && system::PendingSignal() == 0) {
    s.Wait(kMouseWaitMs);
  }
  if (!s.events.empty() && s.events.front().is_mouse) {
    s.mouse = s.events.front().mouse;
    s.events.pop_front();
  }
  return s.mouse;
}

void TerminalBackend::Suspend() {
  State& s = *state_;
  s.Leave();
  s.UnblockSignals();
}

void TerminalBackend::Resume(display::CellScreen& screen) {
  State& s = *state_;
  s.BlockSignals();
  s.Take();
  screen.MarkDirty();
  s.Draw(screen);
}

std::unique_ptr<TerminalBackend> OpenTerminal(std::string program) {
  return std::make_unique<TerminalBackend>(std::move(program));
}

}  // namespace vh::terminal
