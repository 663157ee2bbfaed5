// The whole bulletin run on arbitrary bytes. The input is the configuration
// file, the hide list and the activity log, in that order, separated by the
// line "#--#" (a missing part is a missing file). The run happens in a
// scratch directory, on the headless back end, with today fixed at
// 12/03/93. It must end with status 0 or 1 and a cause fit for a terminal;
// a failed run leaves every file as it was and no temporary file, and a
// good one leaves either the old bulletin or a complete new one.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "board/run_config.h"
#include "fuzz_checks.h"
#include "platform/failure/run_error.h"
#include "platform/files/reading/text_reader.h"
#include "platform/system/clock.h"
#include "platform/system/exit_status.h"
#include "platform/terminal/headless/headless_backend.h"
#include "vespholo/startup.h"

namespace {

namespace fs = std::filesystem;
using vh::fuzz::Fail;

constexpr std::string_view kPartBreak = "\n#--#\n";
constexpr std::string_view kOldBulletin = "@07@the bulletin of the last day with calls\r\n";

std::map<std::string, std::string> Snapshot() {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(".")) {
    std::string bytes;
    if (entry.is_regular_file()) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream out;
      out << in.rdbuf();
      bytes = out.str();
    } else {
      bytes = "<not a file>";
    }
    files[entry.path().filename().string()] = bytes;
  }
  return files;
}

void Put(const std::string& name, std::string_view bytes) {
  std::ofstream(name, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A name the run may create or read in the scratch directory and nothing
// outside it: no directories, no device files.
bool ScratchName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

bool HasControlByte(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      return true;
    }
  }
  return false;
}

// A finished bulletin: starts with its header, ends with its footer, and
// holds nothing but CR LF lines of printable bytes. Callers' texts never
// bring a control byte in; the BBS name is the sysop's and goes in as it is.
bool WellFormedBulletin(const std::string& bytes, std::string_view bbs_name) {
  if (bytes.rfind("@NOPAUSE@@CLS@\r\n", 0) != 0 || bytes.size() < 9 ||
      bytes.compare(bytes.size() - 9, 9, "@PAUSE@\r\n") != 0) {
    return false;
  }
  if (HasControlByte(bbs_name)) {
    return true;
  }
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte == '\r') {
      if (i + 1 >= bytes.size() || bytes[i + 1] != '\n') {
        return false;
      }
      ++i;
    } else if (byte < 0x20 || byte == 0x7F) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string dir = (fs::temp_directory_path() / "vespholo-fuzz-XXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr || chdir(dir.c_str()) != 0) {
    Fail("no scratch directory");
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(bytes), size);
  std::vector<std::string_view> parts;
  for (int i = 0; i < 2; ++i) {
    const std::size_t at = input.find(kPartBreak);
    if (at == std::string_view::npos) {
      break;
    }
    parts.push_back(input.substr(0, at));
    input.remove_prefix(at + kPartBreak.size());
  }
  parts.push_back(input);
  const std::string_view config_bytes = parts[0];

  // Only runs whose paths stay inside the scratch directory are tried.
  vh::board::RunConfig config;
  bool config_readable = true;
  try {
    vh::files::TextReader reader(std::make_unique<vh::files::MemorySource>(config_bytes));
    config = vh::board::ReadRunConfig(reader);
  } catch (const vh::RunError&) {
    config_readable = false;
  }
  if (config_readable && (!ScratchName(config.bulletin_path) || !ScratchName(config.log_path))) {
    return 0;
  }

  for (const auto& entry : fs::directory_iterator(".")) {
    fs::remove_all(entry.path());
  }
  if (config_readable) {
    Put(config.bulletin_path, kOldBulletin);
    if (parts.size() == 3) {
      Put(config.log_path, parts[2]);
    }
  }
  if (parts.size() >= 2) {
    Put("noshow.lst", parts[1]);
  }
  Put("vespholo.cfg", config_bytes);
  const auto before = Snapshot();

  vh::terminal::HeadlessBackend backend;
  const vh::system::FixedClock clock({1993, 12, 3});
  vh::app::Environment env;
  env.clock = &clock;
  const vh::app::RunOutcome outcome = vh::app::RunProgram(backend, "vespholo.cfg", env);

  const auto after = Snapshot();
  if (outcome.status != vh::system::kExitOk && outcome.status != vh::system::kExitError) {
    Fail("a bulletin run ended with a status other than 0 or 1");
  }
  if ((outcome.status == vh::system::kExitError) == outcome.message.empty()) {
    Fail("an error without a cause, or a cause without an error");
  }
  if (HasControlByte(outcome.message)) {
    Fail("the cause for stderr holds a control byte");
  }
  if (after.size() != before.size()) {
    Fail("the run left a file behind or removed one");
  }
  for (const auto& [name, old_bytes] : before) {
    const auto now = after.find(name);
    if (now == after.end()) {
      Fail("the run left a file behind or removed one");
    }
    if (now->second == old_bytes) {
      continue;
    }
    if (outcome.status != vh::system::kExitOk || name != config.bulletin_path) {
      Fail("a run changed a file it should have left alone");
    }
    if (!WellFormedBulletin(now->second, config.bbs_name)) {
      Fail("the new bulletin is not a complete display file");
    }
  }
  return 0;
}
