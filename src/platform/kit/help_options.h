#pragma once

#include <string_view>

namespace vh::kit {

/// What a help window shows, and in which colours.
struct HelpOptions {
  /// The window's attribute; 0 for the default, bright white on blue.
  int attr = 0;
  /// The window's title; empty for the default, "Help".
  std::string_view title = {};
  /// The topic: the base name of a help file, 1 to 8 characters.
  std::string_view topic = {};
  /// True shows the topic at once; false, or a topic not of 1 to 8
  /// characters, shows the list of topics, opened on the topic when it is
  /// one of them.
  bool direct = false;
};

}  // namespace vh::kit
