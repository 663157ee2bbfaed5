/*
 * Turns the four configuration items into file bytes and back. Reading loads the whole file and
 * takes the items by position, since nothing in it names them; writing quotes values where needed,
 * ends each line and hands the bytes to a replacing writer. The formatter does not test its
 * values, so a caller must first ask whether each can be stored.
 */
#include "board/run_config.h"

#include <algorithm>

#include "platform/failure/run_error.h"
#include "platform/files/reading/bounded_file.h"
#include "platform/files/writing/replacing_writer.h"

namespace vh::board {

namespace {

constexpr std::size_t kFieldLength = 140;
constexpr const char* kReservedLine = "----RESERVED---";

// A value holding a comma must be quoted to be read back whole.
Text StoredForm(std::string_view value) {
  if (value.find(',') == std::string_view::npos) {
    return Text(value);
  }
  // Trailing blanks go outside the quotes as padding: a,b takes 5 bytes with its quotes, then 135
  // blanks. A longer value is not cut.
  Text quoted = "\"" + str::TrimTrailingBlanks(value) + "\"";
  if (quoted.size() < kFieldLength) {
    quoted.append(kFieldLength - quoted.size(), ' ');
  }
  return quoted;
}

}  // namespace

RunConfig ReadRunConfig(files::TextReader& reader) {
  RunConfig config;
  config.reserved = reader.ReadItem();
  config.bulletin_path = reader.ReadItem();
  config.log_path = reader.ReadItem();
  config.bbs_name = reader.ReadItem();
  return config;
}

RunConfig ReadRunConfig(const std::string& path) {
  const std::string bytes =
      files::ReadBoundedFile(path, "configuration file", files::kConfigFileBounds);
  files::TextReader reader(std::make_unique<files::MemorySource>(bytes));
  try {
    return ReadRunConfig(reader);
  } catch (const RunError& error) {
    // Only running out of items is reworded, to name the file; other errors pass on unchanged.
    if (error.kind() == ErrorKind::kReadPastEnd) {
      throw RunError(ErrorKind::kReadPastEnd,
                     "configuration file \"" + path +
                         "\" has fewer than four items (reserved line, bulletin path, "
                         "activity-log path, BBS name); run \"vespholo setup\" to write one");
    }
    throw;
  }
}

bool ConfigValueStorable(std::string_view value) {
  // Blanks before an opening quote do not hide it. A quote further in is accepted if there is no
  // comma.
  const Text trimmed = str::TrimLeadingBlanks(value);
  if (!trimmed.empty() && trimmed.front() == '"') {
    return false;
  }
  const bool has_comma = value.find(',') != std::string_view::npos;
  const bool has_quote = value.find('"') != std::string_view::npos;
  return !(has_comma && has_quote);
}

std::string FormatRunConfig(const RunConfig& config) {
  std::string bytes;
  // The reserved line is the constant, whatever config.reserved holds.
  for (const std::string_view value :
       {std::string_view(kReservedLine), std::string_view(config.bulletin_path),
        std::string_view(config.log_path), std::string_view(config.bbs_name)}) {
    bytes += StoredForm(value);
    bytes += "\r\n";
  }
  return bytes;
}

void WriteRunConfig(const RunConfig& config, const std::string& path) {
  files::ReplacingWriter writer(path, "configuration file");
  writer.Write(FormatRunConfig(config));
  writer.Commit();
}

}  // namespace vh::board
