#include "platform/terminal/ncursesw/terminal_backend.h"

#include <curses.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "platform/display/keys.h"
#include "platform/failure/run_error.h"
#include "platform/system/process.h"
#include "platform/terminal/ncursesw/cell_drawing.h"
#include "platform/terminal/ncursesw/input_queue.h"
#include "platform/terminal/ncursesw/signal_descriptor.h"
#include "platform/terminal/ncursesw/terminal_colours.h"
#include "platform/terminal/ncursesw/terminal_io.h"
#include "platform/terminal/ncursesw/too_small_notice.h"

namespace vh::terminal {
namespace {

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

// The terminal while the program has it: the parts that draw on it and
// read from it, and whether it is the program's now.
struct TerminalBackend::State {
  std::string program;  // named in the notice of a too small terminal
  SmallTerminal small;  // what the program can do on a terminal smaller than 80 x 25
  SignalDescriptor signals;
  SCREEN* curses_screen = nullptr;
  bool utf8 = true;
  TerminalColours colours;
  CursorDrawing cursor;
  bool mouse_capable = false;
  InputQueue input;
  bool taken = false;  // the terminal is in program mode
  bool gone = false;   // the terminal went away
  bool redraw_all = true;
  Clock::time_point last_frame{};  // when Draw last showed a screen
  Size size;
  display::CellScreen* last_screen = nullptr;

  // True when the program can use a terminal of this size.
  bool Usable(Size at) const { return at.cols >= display::kCols && at.rows >= small.min_rows; }
  // The rows of the cell screen that are drawn.
  int ShownRows() const { return std::clamp(size.rows, small.min_rows, display::kRows); }
  // Escape and q, which leave a program that asks for them however small
  // the terminal is.
  bool IsLeaveKey(int key) const {
    return small.leave_keys && (key == 27 || key == 'q' || key == 'Q');
  }

  void SetProgramMode();
  // Gives the terminal back in its normal mode.
  void Leave();
  // Takes it again and redraws everything at the next Present.
  void Take();
  void Resize();
  void ShowTooSmall(bool waiting) {
    const char* keys = small.leave_keys ? "Escape or q" : "Escape";
    ShowTooSmallNotice(program, size, small.min_rows, waiting || small.leave_keys ? keys : "");
    redraw_all = true;
  }
  void Draw(display::CellScreen& screen);
  void HandleSignals();
  // Waits up to timeout_ms (-1: no limit) for input or a signal and takes in
  // what came. False when the wait was cut short by a signal that asks the
  // program to stop.
  bool Wait(int timeout_ms);
  // Reads what the terminal sent; false as Wait when it went away during a
  // stop.
  bool ReadTerminal();
};

void TerminalBackend::State::SetProgramMode() {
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

void TerminalBackend::State::Leave() {
  if (!taken) {
    return;
  }
  if (!gone && input.reporting()) {
    WriteToTerminal(kMouseOff);
  }
  cursor.GiveBack(!gone);
  if (!gone) {
    curs_set(1);
    endwin();
  }
  taken = false;
}

void TerminalBackend::State::Take() {
  if (taken) {
    return;
  }
  reset_prog_mode();
  SetProgramMode();
  if (input.reporting() && !gone) {
    WriteToTerminal(kMouseOn);
  }
  taken = true;
  redraw_all = true;
  Resize();
}

void TerminalBackend::State::Resize() {
  const Size now = WindowSize();
  if (now.cols > 0) {
    if (small.resize_key && (now.cols != size.cols || now.rows != size.rows)) {
      input.PushKey(keys::kResize);
    }
    size = now;
    resize_term(size.rows, size.cols);
  }
  redraw_all = true;
}

void TerminalBackend::State::Draw(display::CellScreen& screen) {
  last_screen = &screen;
  if (gone || !taken) {
    return;
  }
  if (!Usable(size)) {
    ShowTooSmall(false);
  } else {
    if (redraw_all) {
      clearok(curscr, TRUE);
    }
    const int rows = ShownRows();
    DrawCells(screen, colours, utf8, rows);
    // A cursor on a row the terminal does not show is not shown either.
    display::Cursor shown = screen.cursor();
    shown.visible = shown.visible && shown.row <= rows;
    cursor.Place(shown);
    wnoutrefresh(stdscr);
    doupdate();
    cursor.Shape(shown);
    redraw_all = false;
  }
  screen.ClearDirty();
  last_frame = Clock::now();
}

void TerminalBackend::State::HandleSignals() {
  SignalDescriptor::Came came = signals.Read();
  if (came.stop) {
    Leave();
    kill(getpid(), SIGSTOP);
    // Going on after fg: SIGCONT waits in the signal descriptor.
    signals.Drop();
    Take();
    came.resized = true;
  }
  if (came.resized && taken) {
    Resize();
    if (last_screen != nullptr) {
      Draw(*last_screen);
    }
  }
}

bool TerminalBackend::State::Wait(int timeout_ms) {
  if (gone && timeout_ms < 0 && system::PendingSignal() == 0) {
    throw RunError(ErrorKind::kIoFailed, "the terminal went away");  // no key can come
  }
  if (const std::optional<int> left = input.EscapeWaitLeft(Clock::now())) {
    if (*left == 0) {
      input.TimeOut();
      return true;
    }
    if (timeout_ms < 0 || timeout_ms > *left) {
      timeout_ms = *left;
    }
  }
  pollfd fds[2] = {{gone ? -1 : STDIN_FILENO, POLLIN, 0}, {signals.fd(), POLLIN, 0}};
  const int n = poll(fds, 2, timeout_ms);
  if (n < 0) {
    return errno != EINTR || system::PendingSignal() == 0;
  }
  if (fds[1].revents & POLLIN) {
    HandleSignals();
  }
  if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) && !ReadTerminal()) {
    return false;
  }
  if (n == 0 && input.Pending()) {
    input.TimeOut();
  }
  return true;
}

bool TerminalBackend::State::ReadTerminal() {
  char buffer[4096];
  const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
  if (got > 0) {
    input.Feed(std::string_view(buffer, static_cast<std::size_t>(got)), Clock::now());
  } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
    gone = true;
    if (system::PendingSignal() == 0) {
      throw RunError(ErrorKind::kIoFailed, "the terminal went away");
    }
    return false;
  }
  return true;
}

TerminalBackend::TerminalBackend(std::string program, const SmallTerminal& small)
    : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.program = std::move(program);
  s.small = small;
  std::setlocale(LC_CTYPE, "");
  s.utf8 = std::string_view(nl_langinfo(CODESET)) == "UTF-8";
  // Resizes and Ctrl-Z come through the signal descriptor, blocked since
  // the state was made; if the terminal cannot be taken, the state gives
  // them back as they were.
  const char* term = std::getenv("TERM");
  s.curses_screen = newterm(term, stdout, stdin);
  if (s.curses_screen == nullptr) {
    throw RunError(ErrorKind::kIoFailed,
                   "cannot use the terminal \"" + std::string(term ? term : "") + "\"");
  }
  set_term(s.curses_screen);
  s.taken = true;
  s.SetProgramMode();
  s.colours.Init();
  s.mouse_capable = Capability("kmous") != nullptr;
  s.cursor.Init(term ? term : "");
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
  // The signals go back as they were with the state.
}

bool TerminalBackend::WaitForSize() {
  State& s = *state_;
  s.Resize();
  while (!s.Usable(s.size)) {
    s.ShowTooSmall(true);
    if (!s.Wait(-1)) {
      return false;
    }
    s.Resize();
    while (!s.input.empty()) {
      const display::InputEvent event = s.input.Take();
      if (!event.is_mouse && (event.key == 27 || s.IsLeaveKey(event.key))) {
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
    while (timeout_ms != 0 && s.input.MouseNext()) {
      s.input.TakeMouse();
    }
    if (s.input.KeyNext()) {
      const int key = s.input.Take().key;
      if (s.Usable(s.size) || s.IsLeaveKey(key)) {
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
    if (timeout_ms == 0 && !s.input.Pending()) {
      // One look without waiting, unless an escape sequence is half in.
      if (s.input.KeyNext()) {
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

int TerminalBackend::ShownRows() const {
  return state_->ShownRows();
}

std::uint16_t TerminalBackend::DisplayCode() const {
  return state_->colours.colour() ? 0x1008 : 0x9008;
}

bool TerminalBackend::MouseAvailable() const {
  return state_->mouse_capable;
}

void TerminalBackend::SetMouseReporting(bool on) {
  State& s = *state_;
  if (on == s.input.reporting()) {
    return;
  }
  s.input.set_reporting(on);
  if (s.taken && !s.gone) {
    WriteToTerminal(on ? kMouseOn : kMouseOff);
  }
}

display::MouseState TerminalBackend::Mouse() {
  State& s = *state_;
  if (s.input.empty() && s.input.reporting() && system::PendingSignal() == 0) {
    s.Wait(kMouseWaitMs);
  }
  if (s.input.MouseNext()) {
    s.input.TakeMouse();
  }
  return s.input.mouse();
}

void TerminalBackend::Suspend() {
  State& s = *state_;
  s.Leave();
  s.signals.Unblock();
}

void TerminalBackend::Resume(display::CellScreen& screen) {
  State& s = *state_;
  s.signals.Block();
  s.Take();
  screen.MarkDirty();
  s.Draw(screen);
}

std::unique_ptr<TerminalBackend> OpenTerminal(std::string program, const SmallTerminal& small) {
  return std::make_unique<TerminalBackend>(std::move(program), small);
}

}  // namespace vh::terminal
