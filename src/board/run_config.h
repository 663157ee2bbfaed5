#pragma once

#include <string>

#include "platform/files/reading/text_reader.h"
#include "platform/text/byte_text.h"

namespace vh::board {

using str::Text;

/// The four items of the configuration file, in file order.
struct RunConfig {
  Text reserved;       // "----RESERVED---", read and ignored
  Text bulletin_path;  // the display file the bulletin run writes
  Text log_path;       // the BBS's activity log
  Text bbs_name;       // shown centred in the bulletin's title bar
};

/// The configuration file setup writes in the current directory.
inline constexpr const char* kConfigFileName = "vespholo.cfg";

/// Reads four items with the comma-separated item reader. Fewer than four
/// items: RunError(kReadPastEnd).
RunConfig ReadRunConfig(files::TextReader& reader);
/// Reads the file at path as above: a regular file only, within
/// files::kConfigFileBounds (files::ReadBoundedFile, with its errors). An
/// empty path or a file that cannot be opened: RunError naming the
/// configuration file.
RunConfig ReadRunConfig(const std::string& path);

/// The configuration file's bytes: "----RESERVED---", the bulletin path, the
/// activity-log path and the BBS name, each line ended by CR LF. A value
/// holding a comma is written quoted ("value" then blanks up to 140 bytes);
/// others exactly as given (setup passes them padded to 140).
std::string FormatRunConfig(const RunConfig& config);
/// True when a value can be read back whole from the configuration file:
/// it does not begin with a double quote, and does not hold both a comma and
/// a double quote.
bool ConfigValueStorable(std::string_view value);
/// Writes the configuration to `path` (normally "vespholo.cfg"), replacing
/// the old file only once the new one is complete.
void WriteRunConfig(const RunConfig& config, const std::string& path = kConfigFileName);

}  // namespace vh::board
