// The entry field driven by arbitrary key streams. The editing state alone:
// the text keeps its length, the cursor and the view stay inside it. The
// drawn field on the headless kit: while it waits for a key (the help window
// not up) every cell outside the field's own row and columns is as it was and
// the cursor stands in the field; when it returns, the text has the field's
// length and nothing outside the field has changed.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "entry/edit_field.h"
#include "entry/edit_state.h"
#include "fuzz_checks.h"
#include "key_stream.h"
#include "platform/display/cell_screen.h"
#include "platform/kit/kit.h"
#include "platform/terminal/headless/headless_backend.h"
#include "support/recording_backend.h"

namespace {

using vh::display::CellScreen;
using vh::entry::EditState;
using vh::fuzz::Fail;

void CheckState(const EditState& s) {
  if (static_cast<int>(s.text.size()) != s.field_length) {
    Fail("the text lost its length");
  }
  if (s.cursor < 1 || s.cursor > s.field_length) {
    Fail("the cursor left the text");
  }
  if (s.view_left < 1 || s.view_right > s.field_length ||
      s.view_right - s.view_left + 1 != s.display_width || s.cursor < s.view_left ||
      s.cursor > s.view_right) {
    Fail("the view does not hold the cursor inside the text");
  }
  if (static_cast<int>(vh::entry::ShownSlice(s).size()) != s.display_width) {
    Fail("the field shows more or fewer bytes than its width");
  }
}

bool InField(int row, int col, int field_row, int field_col, int width) {
  return row == field_row && col >= field_col && col < field_col + width;
}

void CheckOutside(const CellScreen& now,
                  const CellScreen& before,
                  int field_row,
                  int field_col,
                  int width) {
  for (int row = 1; row <= vh::display::kRows; ++row) {
    for (int col = 1; col <= vh::display::kCols; ++col) {
      if (!InField(row, col, field_row, field_col, width) &&
          now.At(row, col) != before.At(row, col)) {
        std::fprintf(stderr, "cell %d,%d changed; the field is at %d,%d, %d wide\n", row, col,
                     field_row, field_col, width);
        Fail("the field drew outside its row and columns");
      }
    }
  }
}

// The help window (rows 3 to 21, columns 8 to 71, a double frame) is up:
// it hides the cursor, which the field never does while it waits.
bool HelpWindowUp(const CellScreen& screen) {
  return !screen.cursor().visible && screen.At(3, 8).glyph == 0xC9 &&
         screen.At(21, 71).glyph == 0xBC;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  const int field_length = data.ConsumeIntegralInRange(1, 300);
  int display_width = data.ConsumeIntegralInRange(-2, 300);
  const std::string default_text = data.ConsumeRandomLengthString(320);
  const std::string allowed = data.ConsumeRandomLengthString(16);
  const bool help_direct = data.ConsumeIntegralInRange(-1, 1) != 0;
  const std::string help_name = data.ConsumeRandomLengthString(10);
  const bool mask = data.ConsumeIntegralInRange(0, 1) != 0;
  const int extra_keys[] = {0, 1, 4, 13, 27, vh::keys::kF1, vh::keys::kUp};
  const int extra_key = extra_keys[data.ConsumeIntegralInRange<std::size_t>(0, 6)];
  const int row = data.ConsumeIntegralInRange(1, vh::display::kRows);
  const unsigned seed = data.ConsumeIntegral<unsigned>();
  std::vector<int> keys;
  while (data.remaining_bytes() > 0 && keys.size() < 600) {
    keys.push_back(vh::fuzz::NextKey(data));
  }

  const auto options = [&] {
    vh::entry::EditOptions o;
    o.field_length = field_length;
    o.display_width = display_width;
    o.default_text = default_text;
    o.allowed = allowed;
    o.mask = mask;
    o.extra_key = extra_key;
    o.help_topic = help_name;
    o.help_topic_direct = help_direct;
    return o;
  };

  // The editing state on its own, with any width at all.
  {
    EditState state = vh::entry::StartEdit(options());
    vh::entry::FollowCursor(state);
    CheckState(state);
    for (const int key : keys) {
      const auto outcome = vh::entry::ApplyKey(state, key);
      vh::entry::FollowCursor(state);
      CheckState(state);
      if (outcome.effect == vh::entry::KeyEffect::kEnd) {
        break;
      }
    }
  }

  // The caller places the field so that it fits on its row.
  int width = display_width <= 0 || display_width >= field_length ? field_length : display_width;
  if (width > vh::display::kCols) {
    width = display_width = 1 + static_cast<int>(seed % vh::display::kCols);
  }
  const int col =
      1 + static_cast<int>(seed % static_cast<unsigned>(vh::display::kCols - width + 1));

  vh::testing::RecordingBackend backend;
  backend.set_idle_limit(1);
  backend.ScriptKeys(keys);
  vh::kit::Kit kit(backend);
  vh::fuzz::PaintBackground(kit.screen(), seed);
  const CellScreen before = kit.screen();
  kit.console().MoveCursor(row, col);
  backend.on_wait = [&] {
    if (HelpWindowUp(kit.screen())) {
      return;
    }
    CheckOutside(kit.screen(), before, row, col, width);
    const auto& cursor = kit.screen().cursor();
    if (!cursor.visible || !InField(cursor.row, cursor.col, row, col, width)) {
      Fail("the cursor is not in the field while it waits for a key");
    }
  };

  vh::entry::EditResult result;
  try {
    result = vh::entry::EditField(kit, options());
  } catch (const vh::terminal::ScriptExhausted&) {
    return 0;
  }
  backend.on_wait = nullptr;
  if (static_cast<int>(result.text.size()) != field_length) {
    Fail("the returned text does not have the field's length");
  }
  if (result.end == vh::entry::EditEnd::kEscape &&
      result.text != vh::entry::PadToField(default_text, field_length)) {
    Fail("Escape did not give back the default text");
  }
  // A window left open shows as a change outside the field.
  CheckOutside(kit.screen(), before, row, col, width);
  const auto& cursor = kit.screen().cursor();
  if (cursor.visible || cursor.row != row || cursor.col != col) {
    Fail("the cursor is not hidden on the field's first cell at the end");
  }
  return 0;
}
