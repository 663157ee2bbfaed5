// A small program for the terminal test of the dialogs: a pick list with
// the mouse asked for, then an entry field on row 22, like the setup's.
// It writes what was chosen and typed to the file named by its argument.

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "entry/edit_field.h"
#include "entry/pick_list.h"
#include "platform/kit/kit.h"
#include "platform/terminal/ncursesw/terminal_backend.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: dialog_demo RESULT-FILE\n");
    return 2;
  }
  const std::vector<vh::str::Text> items = {"FIRST", "SECOND", "THIRD", "FOURTH", "FIFTH"};
  std::optional<int> picked;
  bool mouse = false;
  vh::entry::EditResult typed;
  {
    vh::terminal::TerminalBackend backend("dialog_demo");
    vh::kit::Kit kit(backend);
    kit.console().ClearScreen();
    mouse = backend.MouseAvailable();
    picked = vh::entry::PickList(
        kit, items, {.heading = "DEMO MENU", .first_index = 0, .attr = 0, .mouse = true});
    kit.PrintAt({.row = 21, .col = 1}, "NOW I NEED THE NAME OF YOUR BBS SYSTEM", 3);
    kit.console().MoveCursor(22, 1);
    vh::entry::EditOptions options;
    options.field_length = 140;
    options.display_width = 80;
    options.default_text = "Gullmere";
    options.help_topic_direct = false;
    typed = vh::entry::EditField(kit, options);
  }
  vh::str::Text& text = typed.text;
  text.erase(text.find_last_not_of(' ') + 1);
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(out, "picked %d mouse %s ended by %s text [%s]\n", picked.value_or(-1),
               mouse ? "yes" : "no",
               typed.end == vh::entry::EditEnd::kEnter ? "Enter" : "another key", text.c_str());
  std::fclose(out);
  return 0;
}
