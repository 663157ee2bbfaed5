// The pick list driven by arbitrary key streams and mouse states on the
// headless kit. The list state alone keeps its highlight among the items and
// its row among the nine shown. The drawn dialog never changes a cell
// outside its window and shadow while it waits; once it closes the whole
// screen is back as it was, and the result is an item's index or nothing.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "entry/pick_list.h"
#include "entry/pick_list_state.h"
#include "fuzz_checks.h"
#include "key_stream.h"
#include "platform/display/cell_screen.h"
#include "platform/kit/kit.h"
#include "platform/terminal/headless/headless_backend.h"
#include "support/recording_backend.h"

namespace {

using vh::display::CellScreen;
using vh::display::MouseState;
using vh::entry::PickState;
using vh::fuzz::Fail;
using vh::terminal::HeadlessBackend;

void CheckState(const PickState& s) {
  if (s.current < s.lb || s.current > s.ub) {
    Fail("the highlight left the items");
  }
  if (s.row < 0 || s.row >= vh::entry::kListRows || s.row > s.current - s.lb) {
    Fail("the highlighted row is not among the rows shown");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  std::vector<vh::str::Text> items(data.ConsumeIntegralInRange<std::size_t>(1, 60));
  for (auto& item : items) {
    item = data.ConsumeRandomLengthString(60);
  }
  const int lb = data.ConsumeIntegralInRange(-100, 100);
  const int ub = lb + static_cast<int>(items.size()) - 1;
  const std::string heading = data.ConsumeRandomLengthString(90);
  const int colour = data.ConsumeBool() ? 0 : data.ConsumeIntegral<std::uint8_t>();
  const bool use_mouse = data.ConsumeIntegralInRange(0, 2) != 0;
  const bool mouse_available = data.ConsumeBool();
  const bool monochrome = data.ConsumeBool();
  const unsigned seed = data.ConsumeIntegral<unsigned>();
  std::vector<HeadlessBackend::Input> script;
  std::vector<int> keys;
  while (data.remaining_bytes() > 0 && script.size() < 600) {
    if (data.ConsumeIntegral<std::uint8_t>() < 96) {
      // A pointer anywhere on the screen, a little beyond its edges too.
      MouseState mouse;
      mouse.left = data.ConsumeBool();
      mouse.right = data.ConsumeBool();
      mouse.x = data.ConsumeIntegralInRange(-8, 8 * vh::display::kCols + 8);
      mouse.y = data.ConsumeIntegralInRange(-8, 8 * vh::display::kRows + 8);
      script.emplace_back(mouse);
    } else {
      keys.push_back(vh::fuzz::NextKey(data));
      script.emplace_back(keys.back());
    }
  }

  // The list state on its own.
  {
    PickState state = vh::entry::StartPick(lb, static_cast<int>(items.size()));
    CheckState(state);
    for (const int key : keys) {
      vh::entry::PickKey(state, key);
      CheckState(state);
      if (state.closed) {
        break;
      }
    }
  }

  const vh::entry::PickLayout layout = vh::entry::LayoutFor(items);
  // The window covers rows 5 to 20 and its see-through shadow the column to
  // its right and the row below it.
  const int top = 5;
  const int bottom = 21;
  const int left = layout.x0;
  const int right = layout.x0 + layout.window_width;

  vh::testing::RecordingBackend backend;
  backend.set_idle_limit(64);
  backend.set_mouse_available(mouse_available);
  backend.set_display_code(monochrome ? 0x9008 : 0x1008);
  backend.Script(script);
  vh::kit::Kit kit(backend);
  vh::fuzz::PaintBackground(kit.screen(), seed);
  const CellScreen before = kit.screen();
  auto check_outside = [&] {
    for (int row = 1; row <= vh::display::kRows; ++row) {
      for (int col = 1; col <= vh::display::kCols; ++col) {
        const bool inside = row >= top && row <= bottom && col >= left && col <= right;
        if (!inside && kit.screen().At(row, col) != before.At(row, col)) {
          Fail("the pick list drew outside its window");
        }
      }
    }
  };
  backend.on_wait = check_outside;

  bool reported_unasked = false;
  backend.on_wait = [&] {
    check_outside();
    reported_unasked = reported_unasked || (backend.mouse_reporting() && !use_mouse);
  };
  std::optional<int> result;
  try {
    result = vh::entry::PickList(
        kit, items, {.heading = heading, .first_index = lb, .attr = colour, .mouse = use_mouse});
  } catch (const vh::terminal::ScriptExhausted&) {
    return 0;
  }
  backend.on_wait = nullptr;
  if (result && (*result < lb || *result > ub)) {
    Fail("the result is not an item's index");
  }
  if (reported_unasked) {
    Fail("the terminal reported the mouse to a list that did not ask for it");
  }
  if (backend.mouse_reporting()) {
    Fail("the mouse was left reporting");
  }
  // A window left open shows as a cell not restored.
  for (int row = 1; row <= vh::display::kRows; ++row) {
    for (int col = 1; col <= vh::display::kCols; ++col) {
      if (kit.screen().At(row, col) != before.At(row, col)) {
        Fail("the screen under the pick list was not restored");
      }
    }
  }
  return 0;
}
