#pragma once

namespace vh::display {

/// Which line of a text is shown first in a window too short for all of
/// it, moved by the scrolling keys as ReadKey delivers them. It stays
/// within 0..last_top(), where last_top() shows the text's last line on
/// the window's last row (0 when the text fits). Nothing here draws.
class ScrollPosition {
 public:
  /// The text and its window.
  struct Shape {
    int lines;  // in the text
    int rows;   // of the window
    int page;   // lines PgUp and PgDn move by
  };
  /// Starts at `top`, held within the range.
  ScrollPosition(const Shape& shape, int top);

  /// Up and Down move one line, PgUp and PgDn a page, Home and End to the
  /// start and the end: true. Any other key changes nothing: false.
  bool Apply(int key);

  int top() const { return top_; }
  int last_top() const { return last_top_; }
  bool AtEnd() const { return top_ == last_top_; }

  /// Up, Down, PgUp, PgDn, Home or End.
  static bool IsScrollKey(int key);

 private:
  int last_top_;
  int page_;
  int top_;
};

}  // namespace vh::display
