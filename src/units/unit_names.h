#pragma once

// The names systemd knows a board's units and drop-ins by, and what a unit
// file can name.

#include <string>
#include <string_view>
#include <vector>

namespace vh::units {

/// The instance name systemd gives a path (what `systemd-escape --path`
/// prints): the path without its leading, trailing and doubled slashes,
/// each "/" then a "-", and every byte but an ASCII letter, a digit, ":",
/// "_" or "." (or a "." at the start) written as \xNN in lower-case hex;
/// "/" alone is "-".
std::string EscapeUnitPath(std::string_view path);

/// The name of the drop-in file the units of a board get, in each unit's
/// ".d" directory.
inline constexpr const char* kDropInName = "board.conf";
/// The first line of each such drop-in, before the configuration's path:
/// how a later run tells which configuration the units were installed for.
inline constexpr std::string_view kDropInMarker = "# vespholo --install-units ";

/// The units a board's drop-ins belong to, by their instance name.
struct BoardUnits {
  std::string service;          // vespholo@I.service: one run
  std::string path;             // vespholo@I.path: a run at each change of a log
  std::string timer;            // vespholo@I.timer: a run every ten minutes
  std::string publish_service;  // vespholo-publish@I.service: the steps after a bulletin
  std::string publish_path;     // vespholo-publish@I.path: starts them when the bulletin changes
};
BoardUnits UnitsOfInstance(const std::string& instance);

/// The drop-in paths of a board, whether or not they exist: those its
/// units may have, in the order of BoardUnits.
std::vector<std::string> DropInPaths(const BoardUnits& units, const std::string& unit_dir);

/// The configuration a drop-in was installed for, from its first line;
/// empty when the text is no drop-in of ours.
std::string InstalledConfig(std::string_view drop_in_text);

/// Why a path cannot be named in a unit file, or empty when it can: a
/// control byte, a byte that is not UTF-8, a double quote or backslash,
/// or a blank at its end.
std::string UnitPathProblem(std::string_view path);

}  // namespace vh::units
