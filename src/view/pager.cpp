#include "view/pager.h"

#include <algorithm>
#include <deque>
#include <string>

#include "platform/display/cp437.h"
#include "platform/display/keys.h"
#include "platform/display/scroll_position.h"
#include "view/caller_screen.h"
#include "view/player.h"

namespace vh::view {
namespace {

constexpr std::uint8_t kPromptAttr = 0x70;  // the viewer's own texts: black on grey

constexpr std::string_view kPausePrompt =
    " Press a key to go on \xB3 q leaves \xB3 PgUp looks back ";
constexpr std::string_view kMorePrompt =
    " More \xB3 a key goes on \xB3 q leaves \xB3 PgUp looks back ";

// The rows that have left the caller's screen, as many as are kept.
class History : public RowSink {
 public:
  void TakeRow(const Row& row) override {
    rows_.push_back(row);
    if (rows_.size() > kHistoryRows) {
      rows_.pop_front();
    }
  }
  const std::deque<Row>& rows() const { return rows_; }

 private:
  std::deque<Row> rows_;
};

bool IsLeaveKey(int key) {
  return key == 'q' || key == 'Q' || key == keys::kEscape;
}

bool IsLookBackKey(int key) {
  return key == keys::kUp || key == keys::kPgUp || key == keys::kHome;
}

// The look-back's text and window: a page of rows above the status line.
display::ScrollPosition::Shape LookBackShape(int lines, int shown_rows) {
  return {.lines = lines, .rows = shown_rows - 1, .page = shown_rows - 1};
}

constexpr int kNoKey = 0;  // looking back at the end starts without a key

// What a key does while looking back.
enum class LookBackKey { kScroll, kGoOn, kLeave };

// During the file, Down or PgDn at the end of what has gone by and any key
// that does not scroll go on with the file; at its end only q and Escape
// do anything but scroll.
LookBackKey ActionOf(int key, bool at_end, const display::ScrollPosition& scroll) {
  if (key == keys::kDown || key == keys::kPgDn) {
    return !at_end && scroll.AtEnd() ? LookBackKey::kGoOn : LookBackKey::kScroll;
  }
  if (display::ScrollPosition::IsScrollKey(key) || key == kNoKey || key == keys::kResize) {
    return LookBackKey::kScroll;
  }
  if (IsLeaveKey(key)) {
    return LookBackKey::kLeave;
  }
  return at_end ? LookBackKey::kScroll : LookBackKey::kGoOn;
}

class ScreenViewer : public PauseHost {
 public:
  ScreenViewer(kit::Kit& kit, std::string_view name)
      : kit_(kit), name_(display::Utf8ToCp437(name)) {}

  void Run(files::TextReader& reader) {
    kit_.screen().cursor().visible = false;
    CallerScreen screen(history_);
    live_ = &screen;
    Player player(screen, this);
    const bool played = player.Play(reader);
    live_ = nullptr;
    if (played) {
      LookBack(true, kNoKey);
    }
  }

  AfterPause AtPause() override { return Wait(kPausePrompt); }
  AfterPause AtMore() override { return Wait(kMorePrompt); }

 private:
  void DrawRow(int screen_row, const Row& row) {
    for (int col = 0; col < kScreenCols; ++col) {
      kit_.screen().At(screen_row, col + 1) = row[col];
    }
  }

  // The rows of the screen the terminal shows: 25, or 24 on a terminal of
  // 24 rows, where the caller's screen does not fit whole.
  int ShownRows() const { return std::clamp(kit_.backend().ShownRows(), 2, kScreenRows); }

  // The caller's screen from row `top` (0-based) on, as many rows as show.
  void ShowLive(int top) {
    for (int row = 0; row < ShownRows() && top + row < kScreenRows; ++row) {
      DrawRow(row + 1, live_->row(top + row));
    }
    kit_.screen().MarkDirty();
  }

  // The prompt goes at the caller's cursor when it fits there, else on the
  // last row; it is the viewer's, not the file's, so the next drawing of
  // the caller's screen takes it away. Where the terminal shows fewer rows
  // than the caller's screen has, the rows shown end at the prompt's.
  AfterPause Wait(std::string_view prompt) {
    const int width = static_cast<int>(prompt.size());
    const bool fits = live_->cursor_col() + width <= kScreenCols;
    const kit::Place at =
        fits ? kit::Place{.row = live_->cursor_row() + 1, .col = live_->cursor_col() + 1}
             : kit::Place{.row = kScreenRows, .col = 1};
    for (;;) {
      const int top = std::max(0, at.row - ShownRows());
      ShowLive(top);
      kit_.PrintAt({.row = at.row - top, .col = at.col}, prompt, kPromptAttr);
      const int key = kit_.ReadKey();
      if (key == keys::kResize) {
        continue;
      }
      if (IsLeaveKey(key)) {
        return AfterPause::kStop;
      }
      return IsLookBackKey(key) ? LookBack(false, key) : AfterPause::kGoOn;
    }
  }

  // Scrolls over the rows gone by (and, during the file, the caller's
  // screen as it stands), starting with first_key, until a key goes on
  // (only during the file) or leaves.
  AfterPause LookBack(bool at_end, int first_key) {
    const int total = LookBackRows();
    int shown_rows = ShownRows();
    display::ScrollPosition scroll(LookBackShape(total, shown_rows), total);  // from the end
    for (int key = first_key;; key = kit_.ReadKey()) {
      if (key == keys::kResize && ShownRows() != shown_rows) {
        // A page of another size, from the same first row (or still at
        // the end).
        shown_rows = ShownRows();
        scroll = display::ScrollPosition(LookBackShape(total, shown_rows),
                                         scroll.AtEnd() ? total : scroll.top());
      }
      switch (ActionOf(key, at_end, scroll)) {
        case LookBackKey::kLeave:
          return AfterPause::kStop;
        case LookBackKey::kGoOn:
          return AfterPause::kGoOn;
        case LookBackKey::kScroll:
          scroll.Apply(key);
          break;
      }
      DrawLookBack(scroll.top(), shown_rows - 1);
      DrawStatus(at_end, scroll, total, shown_rows);
    }
  }

  // The rows gone by and, during the file, those of the caller's screen.
  int LookBackRows() const {
    return static_cast<int>(history_.rows().size()) + (live_ != nullptr ? live_->UsedRows() : 0);
  }

  // A page of the rows from `top` on, gone by and then live, blank after
  // the last.
  void DrawLookBack(int top, int page) {
    const auto& gone = history_.rows();
    const int total = LookBackRows();
    for (int i = 0; i < page; ++i) {
      const int index = top + i;
      Row row;
      row.fill(display::Cell{' ', kDefaultAttr});
      if (index < static_cast<int>(gone.size())) {
        row = gone[index];
      } else if (index < total) {
        row = live_->row(index - static_cast<int>(gone.size()));
      }
      DrawRow(i + 1, row);
    }
  }

  // The status line under the page: during the file, that the view looks
  // back; after it, whether the page is at the file's start (Home) or end.
  void DrawStatus(bool at_end, const display::ScrollPosition& scroll, int total, int shown_rows) {
    const int top = scroll.top();
    const int last = std::min(top + shown_rows - 1, total);
    const char* place = !at_end          ? " Looking back \xB3"
                        : scroll.AtEnd() ? " End \xB3"
                        : top == 0       ? " Home \xB3"
                                         : " \xB3";
    std::string where = std::string(place) + " rows " + std::to_string(total == 0 ? 0 : top + 1) +
                        "-" + std::to_string(last) + " of " + std::to_string(total) +
                        " \xB3 \x18\x19 PgUp PgDn Home End \xB3 " +
                        (at_end ? "q leaves " : "q leaves, other keys go on ");
    const int room = kScreenCols - static_cast<int>(where.size()) - 2;
    std::string name = room > 0 ? name_.substr(0, static_cast<std::size_t>(room)) : std::string();
    std::string line = " " + name + where;
    line.resize(kScreenCols, ' ');
    kit_.PrintAt({.row = shown_rows, .col = 1}, line, kPromptAttr);
  }

  kit::Kit& kit_;
  std::string name_;  // code page 437
  History history_;
  CallerScreen* live_ = nullptr;  // while the file is being played
};

}  // namespace

void ViewOnScreen(kit::Kit& kit, files::TextReader& reader, std::string_view name) {
  ScreenViewer viewer(kit, name);
  viewer.Run(reader);
}

}  // namespace vh::view
