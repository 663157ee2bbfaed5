/*
 * Builds the unit names and drop-in paths of a board and checks the texts that go into them.
 * EscapeUnitPath makes a path fit to be the instance part of a unit name, UnitsOfInstance puts an
 * instance into the names, and DropInPaths derives files from those. InstalledConfig reads back
 * the path that a drop-in's first line records.
 */
#include "units/unit_names.h"

#include "platform/text/byte_text.h"
#include "platform/text/utf8.h"

namespace vh::units {
namespace {

void AppendHexEscape(std::string& out, unsigned char c) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\x";
  out += kHex[c >> 4];
  out += kHex[c & 0xF];
}

}  // namespace

// "/srv/board-1/b.cfg" becomes "srv-board\x2d1-b.cfg": slashes turn into dashes, so a real dash
// must be escaped to stay distinct.
std::string EscapeUnitPath(std::string_view path) {
  while (!path.empty() && path.front() == '/') {
    path.remove_prefix(1);
  }
  while (!path.empty() && path.back() == '/') {
    path.remove_suffix(1);
  }
  if (path.empty()) {
    return "-";
  }
  std::string out;
  bool after_slash = false;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto c = static_cast<unsigned char>(path[i]);
    // The dash waits for the next character, so "a//b" gives a single one.
    if (c == '/') {
      after_slash = true;
      continue;
    }
    if (after_slash) {
      out += '-';
      after_slash = false;
    }
    // A dot is escaped only as the very first character.
    if (str::IsAsciiLetterOrDigit(static_cast<char>(c)) || c == ':' || c == '_' ||
        (c == '.' && i > 0)) {
      out += static_cast<char>(c);
    } else {
      AppendHexEscape(out, c);
    }
  }
  return out;
}

BoardUnits UnitsOfInstance(const std::string& instance) {
  return {.service = "vespholo@" + instance + ".service",
          .path = "vespholo@" + instance + ".path",
          .timer = "vespholo@" + instance + ".timer",
          .publish_service = "vespholo-publish@" + instance + ".service",
          .publish_path = "vespholo-publish@" + instance + ".path"};
}

std::vector<std::string> DropInPaths(const BoardUnits& units, const std::string& unit_dir) {
  std::vector<std::string> paths;
  // The timer gets no drop-in.
  for (const std::string* unit :
       {&units.service, &units.path, &units.publish_service, &units.publish_path}) {
    paths.push_back(unit_dir + "/" + *unit + ".d/" + kDropInName);
  }
  return paths;
}

std::string InstalledConfig(std::string_view drop_in_text) {
  // A text shorter than the marker simply compares unequal.
  if (drop_in_text.substr(0, kDropInMarker.size()) != kDropInMarker) {
    return {};
  }
  drop_in_text.remove_prefix(kDropInMarker.size());
  // Without a newline, find gives npos and the whole rest is taken.
  return std::string(drop_in_text.substr(0, drop_in_text.find('\n')));
}

// The answer completes a sentence about the path; empty means no problem, also for an empty path.
std::string UnitPathProblem(std::string_view path) {
  for (std::size_t i = 0; i < path.size();) {
    const auto c = static_cast<unsigned char>(path[i]);
    if (c < 0x20 || c == 0x7F) {
      return "holds a control byte";
    }
    if (c == '"' || c == '\\') {
      return std::string("holds a ") + (c == '"' ? "double quote" : "backslash");
    }
    const Utf8Char decoded = DecodeUtf8(path.substr(i));
    if (decoded.status != Utf8Status::kCharacter) {
      return "is not UTF-8";
    }
    // Steps by whole characters, so continuation bytes are never decoded as starts.
    i += decoded.length;
  }
  if (!path.empty() && (path.back() == ' ' || path.back() == '\t')) {
    return "ends in a blank";
  }
  return {};
}

}  // namespace vh::units
