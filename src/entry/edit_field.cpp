/*
 * Runs an editable text field at the console's current cursor position until a key ends it.
 * EditField keeps the text, cursor and view in one EditState, which ApplyKey changes for each key
 * and ShowField then draws.
 */
#include "entry/edit_field.h"

#include <utility>

#include "entry/classify_display.h"
#include "entry/edit_state.h"

namespace vh::entry {

void ShowField(console::Console& console, EditState& state, const FieldPlace& place) {
  // Comes first, since both the slice printed and the cursor column below depend on view_left.
  FollowCursor(state);
  console.ShowCursor(false);
  console.MoveCursor(place.row, place.col);
  console.Print(ShownSlice(state));
  // With cursor 5 and view_left 3, the cursor lands two cells right of the field's column.
  console.MoveCursor(place.row, place.col + state.cursor - state.view_left);
  console.CursorShape(state.insert ? 1 : place.start_line, place.end_line);
  console.ShowCursor(true);
}

EditResult EditField(kit::Kit& kit, const EditOptions& options) {
  console::Console& console = kit.console();
  EditState state = StartEdit(options);

  // Zeros matter for mode: ClassifyDisplay leaves it untouched for an unknown adapter.
  int colour = 0;
  int mode = 0;
  int memory = 0;
  ClassifyDisplay(kit, colour, mode, memory);
  FieldPlace place;
  place.row = console.CursorRow();
  place.col = console.CursorCol();
  if (mode == 2) {  // a CGA-class adapter has an 8-line character cell
    place.start_line = 6;
    place.end_line = 7;
  }

  console.SetColours(0, 7);
  ShowField(console, state, place);
  EditEnd end = EditEnd::kEnter;
  for (;;) {
    const KeyOutcome outcome = ApplyKey(state, kit.ReadKey());
    if (outcome.effect == KeyEffect::kBell) {
      console.Bell();
    } else if (outcome.effect == KeyEffect::kHelp) {
      kit.ShowHelp({.topic = options.help_topic, .direct = options.help_topic_direct});
    }
    // Drawn before the end is tested, which also restores the field after help.
    ShowField(console, state, place);
    if (outcome.effect == KeyEffect::kEnd) {
      end = outcome.end;
      break;
    }
  }

  // Escape discards the edits and returns the default text, padded to the field's length.
  if (end == EditEnd::kEscape) {
    state.text = PadToField(options.default_text, state.field_length);
  }
  state.cursor = 1;
  ShowField(console, state, place);
  // ShowField leaves the cursor visible, so it is hidden again here.
  console.ShowCursor(false);
  console.MoveCursor(place.row, place.col);
  console.CursorShape(place.start_line, place.end_line);
  console.SetColours(7, 0);
  return {std::move(state.text), end};
}

}  // namespace vh::entry
