#pragma once

namespace vh::kit {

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
