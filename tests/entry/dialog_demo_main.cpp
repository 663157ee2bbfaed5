// A small program for the terminal test of the dialogs: a pick list with
// the mouse asked for, then an entry field on row 22, like the setup's.
// It writes what was chosen and typed to the file named by its argument.

#include <cstdio>
#include <string>
#include <vector>

#include "entry/edit_field.h"
#include "entry/pick_list.h"
#include "platform/kit/kit.h"
#include "platform/terminal/terminal_backend.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: dialog_demo RESULT-FILE\n");
    return 2;
  }
  const std::vector<vh::str::Text> items = {"FIRST", "SECOND", "THIRD", "FOURTH", "FIFTH"};
  int picked = 0;
  int mouse = 1;
  int exit_code = 0;
  vh::str::Text text;
  {
    vh::terminal::TerminalBackend backend("dialog_demo");
    vh::kit::Kit kit(backend);
    kit.console().Cls();
    vh::entry::PickList(kit, picked, "DEMO MENU", items, 0, 0, mouse);
    kit.PrintAt(21, 1, "NOW I NEED THE NAME OF YOUR BBS SYSTEM", 3);
    kit.console().Locate(22, 1);
    text = vh::entry::EditField(kit, 140, 80, "Gullmere", "", 0, "", 0, exit_code);
  }
  text.erase(text.find_last_not_of(' ') + 1);
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(out, "picked %d mouse %d exit %d text [%s]\n", picked, mouse, exit_code,
               text.c_str());
  std::fclose(out);
  return 0;
}
