#include "entry/edit_field.h"

#include "entry/edit_state.h"
#include "screen/classify_display.h"

namespace vh::entry {

void ShowField(console::Console& console, EditState& state, const FieldPlace& place) {
  FollowCursor(state);
  console.ShowCursor(false);
  console.Locate(place.row, place.col);
  console.Print(ShownSlice(state));
  console.Locate(place.row, place.col + state.cursor - state.view_left);
  console.CursorShape(state.insert ? 1 : place.start_line, place.end_line);
  console.ShowCursor(true);
}

str::Text EditField(kit::Kit& kit, int field_length, int display_width,
                    std::string_view default_text, std::string_view allowed, int help_flag,
                    std::string_view help_name, int mask_flag, int& exit_code) {
  console::Console& console = kit.console();
  EditState state =
      StartEdit(field_length, display_width, default_text, allowed, mask_flag != 0, exit_code);

  int colour = 0;
  int mode = 0;
  int memory = 0;
  screen::ClassifyDisplay(kit, colour, mode, memory);
  FieldPlace place;
  place.row = console.CursorRow();
  place.col = console.CursorCol();
  if (mode == 2) {  // a CGA-class adapter has an 8-line character cell
    place.start_line = 6;
    place.end_line = 7;
  }

  console.Color(0, 7);
  ShowField(console, state, place);
  for (;;) {
    const KeyOutcome outcome = ApplyKey(state, kit.ReadKey());
    if (outcome.effect == KeyEffect::kBell) {
      console.Beep();
    } else if (outcome.effect == KeyEffect::kHelp) {
      kit.ShowHelp(0, "", help_flag, help_name);
    }
    ShowField(console, state, place);
    if (outcome.effect == KeyEffect::kEnd) {
      if (outcome.exit_code != 0) {  // Enter keeps the caller's code
        exit_code = outcome.exit_code;
      }
      break;
    }
  }

  if (exit_code == 1) {
    state.text = PadToField(default_text, state.field_length);
  }
  state.cursor = 1;
  ShowField(console, state, place);
  console.ShowCursor(false);
  console.Locate(place.row, place.col);
  console.CursorShape(place.start_line, place.end_line);
  console.Color(7, 0);
  return state.text;
}

}  // namespace vh::entry
