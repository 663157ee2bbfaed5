#pragma once

namespace vh::kit {

/// One cell of the screen: its row and column, from 1.
struct Place {
  int row = 1;
  int col = 1;
};

/// A rectangle of the screen: its top row and left column (from 1), its
/// rows and columns.
struct Area {
  int top = 1;
  int left = 1;
  int height = 1;
  int width = 1;
};

/// Which way ScrollArea moves the rows.
enum class ScrollDirection { kUp, kDown };

}  // namespace vh::kit
