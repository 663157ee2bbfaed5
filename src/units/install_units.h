#pragma once

// `vespholo --install-units CONFIG-FILE [--html FILE] [--stats]` and
// `vespholo --remove-units CONFIG-FILE`: the systemd units that make a
// board's bulletin follow every call, installed from what the
// configuration names and what is on disk (unit_texts.h decides what the
// drop-ins say), or taken away again.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/writing/replace_disk.h"
#include "platform/system/run_outcome.h"

namespace vh::units {

/// What the command line asks.
struct UnitsCommand {
  enum class Action { kInstall, kRemove };
  Action action = Action::kInstall;
  std::string config_path;          // as given
  std::optional<std::string> html;  // --html FILE, as given
  bool stats = false;               // --stats: the week's statistics after each bulletin
};

/// True when the first argument asks for one of the units commands
/// ("--install-units" or "--remove-units", any case).
bool IsUnitsCommand(std::string_view first_argument);

/// Reads the arguments after the program's name, the first of them the
/// units command. A bad command line (no configuration file, two of them,
/// an option it does not know, --html without a file, --html or --stats
/// with --remove-units) gives std::nullopt and the cause in `error`.
std::optional<UnitsCommand> ParseUnitsCommand(const std::vector<std::string>& arguments,
                                              std::string& error);

/// How the commands reach the service manager.
class Systemctl {
 public:
  virtual ~Systemctl() = default;
  /// Runs `systemctl` with the arguments, its output going to standard
  /// error, and returns its exit status (127 when it cannot be started).
  virtual int Run(const std::vector<std::string>& arguments) = 0;
};

/// The `systemctl` on PATH.
class SystemSystemctl : public Systemctl {
 public:
  int Run(const std::vector<std::string>& arguments) override;
};

/// The machine the units go on.
struct UnitsHost {
  bool root = false;             // the effective user is root
  bool systemd_running = false;  // systemd is the service manager (/run/systemd/system)
  std::string unit_dir = "/etc/systemd/system";
  // Where systemd keeps what the services keep (StateDirectory=).
  std::string state_dir = "/var/lib";
  std::string bin_dir;  // where this vespholo and its vespholo-view are
  Systemctl* systemctl = nullptr;
  /// The file operations the drop-ins are written with; null for the file
  /// system (a test gives one that fails).
  files::ReplaceDisk* disk = nullptr;
};

/// This machine, as the running program finds it, with `systemctl` its
/// service manager's.
UnitsHost ThisHost(Systemctl& systemctl);

/// Runs the command. Install: reads the board as its own user would
/// (read_board.h: the configuration, and all that it names, as the user
/// whom the trust rules of trust_rules.h let decide what the runs do),
/// writes the drop-ins PlanUnits decides, all of them or none (and the
/// page's directory when it is missing), removes drop-ins of ours no
/// longer wanted, reloads systemd, enables and starts the path and timer units,
/// runs the service once and, with a page, writes the page once. Remove:
/// disables and stops the board's units and removes the drop-ins, leaving
/// every file of the board and the page alone. The report has one line for
/// each thing written, removed, enabled or disabled. Status 0 when all
/// went well; 1 with a one-line message when it needs root or a running
/// systemd (then nothing is written), when the configuration or what it
/// names cannot be given units, when the units were installed for another
/// configuration of the same directory, when systemctl fails, or when the
/// first run or page failed (the units stay installed).
system::RunOutcome RunUnitsCommand(const UnitsCommand& command, const UnitsHost& host);

}  // namespace vh::units
