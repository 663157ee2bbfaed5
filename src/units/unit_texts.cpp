#include "units/unit_texts.h"

#include <algorithm>

#include "platform/files/place/file_identity.h"
#include "platform/files/place/file_names.h"
#include "platform/text/byte_text.h"

namespace vh::units {
namespace {

// The longest unit name systemd takes.
constexpr std::size_t kMaxUnitName = 255;

// A value after a key: "%" is systemd's specifier character, so it is
// doubled; in a command line "$" would start a variable, so it is doubled
// too.
std::string EscapeSpecifiers(std::string_view value, bool in_command) {
  std::string out;
  for (const char c : value) {
    if (c == '%' || (in_command && c == '$')) {
      out += c;
    }
    out += c;
  }
  return out;
}

// One word of a command line or of a list of paths: in double quotes
// unless it is made of characters that need none. Callers have refused
// double quotes, backslashes and control bytes (UnitPathProblem).
std::string UnitWord(std::string_view word, bool in_command) {
  const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
    return str::IsAsciiLetterOrDigit(c) ||
           std::string_view("/._+:@=,-").find(c) != std::string_view::npos;
  });
  const std::string escaped = EscapeSpecifiers(word, in_command);
  return plain ? escaped : "\"" + escaped + "\"";
}

std::string CommandLine(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& word : words) {
    if (!line.empty()) {
      line += ' ';
    }
    line += UnitWord(word, true);
  }
  return line;
}

std::string Header(const std::string& config_path) {
  return std::string(kDropInMarker) + config_path +
         "\n"
         "# Written by the command above, which writes it again when run again (after\n"
         "# the configuration changed, say); \"vespholo --remove-units\" with the same\n"
         "# file removes it. A drop-in of your own beside it (systemctl edit) is read\n"
         "# after this one, so its settings win.\n";
}

// "a", "a or b", "a, b or c".
std::string OrList(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) {
      text += i + 1 == items.size() ? " or " : ", ";
    }
    text += items[i];
  }
  return text;
}

// A name systemd takes for User= or Group= as it stands; others go by number.
bool PlainAccountName(std::string_view name) {
  if (name.empty() || name.size() > 31 || name[0] == '-' || (name[0] >= '0' && name[0] <= '9')) {
    return false;
  }
  return std::all_of(name.begin(), name.end(), [](char c) {
    return str::IsAsciiLetterOrDigit(c) || c == '_' || c == '-' || c == '.';
  });
}

std::string GroupName(const BoardFacts& facts, unsigned gid) {
  const auto found = facts.group_names.find(gid);
  return found != facts.group_names.end() && PlainAccountName(found->second) ? found->second
                                                                             : std::to_string(gid);
}

void RefuseUnnamable(const std::string& what, const std::string& path) {
  const std::string problem = UnitPathProblem(path);
  if (!problem.empty()) {
    throw UnitsError(what + " \"" + path + "\" " + problem + ", which a unit file cannot name");
  }
}

std::string OwnerName(const Account& account) {
  return PlainAccountName(account.name) ? account.name : std::to_string(account.uid);
}

struct RunsAs {
  std::string user;
  std::string group;
  unsigned uid = 0;
  unsigned gid = 0;
};

// The user and group the runs run as: the owner of the bulletin's
// directory, in the directory's group where that user is in it. Whether
// that user's runs may follow the configuration is the trust rules'
// matter, judged before the facts were gathered.
RunsAs RunsAccount(const BoardFacts& facts) {
  const FoundFile& dir = facts.bulletin_dir;
  if (!facts.bulletin_dir_owner) {
    throw UnitsError(NoUserRefusal("the bulletin's directory", dir.path, dir.uid));
  }
  const Account& owner = *facts.bulletin_dir_owner;
  const std::string owner_name = OwnerName(owner);
  const bool in_dir_group =
      std::find(owner.groups.begin(), owner.groups.end(), dir.gid) != owner.groups.end();
  const unsigned gid = in_dir_group ? dir.gid : owner.gid;
  return {.user = owner_name, .group = GroupName(facts, gid), .uid = owner.uid, .gid = gid};
}

// Which of the board's files an output at `path` would be written over,
// or empty: one of the same path, or the file already there (`existing`)
// when that is one of them under another name.
std::string BoardFileAt(const BoardFacts& facts,
                        const std::string& path,
                        const std::optional<FoundFile>& existing) {
  const auto same = [&](const std::string& other, const std::optional<FoundFile>& file) {
    return path == other || (existing && file && files::SameFile(existing->id, file->id));
  };
  if (same(facts.bulletin_path, facts.bulletin)) {
    return "the bulletin";
  }
  if (same(facts.config.path, facts.config)) {
    return "the configuration";
  }
  if (facts.hide_list && same(facts.hide_list->path, facts.hide_list)) {
    return "the hide list";
  }
  for (const WatchedPlace& log : facts.logs) {
    if (same(log.path, log.file)) {
      return "an activity log";
    }
  }
  return {};
}

// The configuration as the runs name it from the board's directory: its
// name there, or its path after its links where those lead elsewhere.
std::string ConfigName(const BoardFacts& facts) {
  const std::string& path = facts.config.path;
  return files::DirectoryPart(path) == facts.board_dir.path ? path.substr(path.rfind('/') + 1)
                                                            : path;
}

// Refuses a board whose units systemd could not be given: a unit name too
// long, or a path of the board that a unit file cannot name.
void RefuseUnnamableBoard(const BoardFacts& facts, const BoardUnits& units) {
  if (units.publish_service.size() > kMaxUnitName) {
    throw UnitsError("the board's directory " + facts.board_dir.path +
                     " is too long a path for the name of a systemd unit");
  }
  RefuseUnnamable("the configuration's path", facts.installed_for);
  RefuseUnnamable("the configuration's path", facts.config.path);
  RefuseUnnamable("the bulletin's path", facts.bulletin_path);
  RefuseUnnamable("the bulletin's directory", facts.bulletin_dir.path);
  RefuseUnnamable("the program's directory", facts.bin_dir);
  for (const WatchedPlace& log : facts.logs) {
    RefuseUnnamable("the activity log's path", log.path);
  }
}

// The name of the statistics' web page, beside the bulletin's page.
constexpr const char* kStatsPageName = "stats.html";

// A link from one page to a file beside it: the file's name, every byte
// but letters, digits and "-._~" as %XX, so that no name reads as a
// scheme, a query or another directory.
std::string LinkTo(std::string_view file_name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string link;
  for (const char c : file_name) {
    if (str::IsAsciiLetterOrDigit(c) ||
        std::string_view("-._~").find(c) != std::string_view::npos) {
      link += c;
    } else {
      const auto byte = static_cast<unsigned char>(c);
      link += {'%', kHex[byte >> 4], kHex[byte & 0xF]};
    }
  }
  return link;
}

// What the publish service does after each run that wrote a bulletin, and
// the directories written in, which nothing may watch: a write there would
// start the next run.
struct Publishing {
  std::vector<PublishStep> steps;
  std::vector<FoundFile> written_dirs;
  std::string make_page_dir;  // the page's directory, when it is still to be made
};

// The web page's step, written by `user`.
void AddPageStep(const BoardFacts& facts, const std::string& user, Publishing& publishing) {
  const PageFacts& page = *facts.page;
  RefuseUnnamable("the page's path", page.path);
  const std::string clash = BoardFileAt(facts, page.path, page.existing);
  if (!clash.empty()) {
    throw UnitsError("the page " + page.path + " would be written over " + clash +
                     ": choose another --html");
  }
  const std::string page_dir = page.dir ? page.dir->path : files::DirectoryPart(page.path);
  if (page.dir) {
    if (!page.dir_writable) {
      throw UnitsError("the page's directory " + page_dir + " may not be written by " + user +
                       ", who runs the page: let them (chown " + user + " " + page_dir +
                       ") or choose another --html");
    }
    publishing.written_dirs.push_back(*page.dir);
  } else {
    publishing.make_page_dir = page_dir;
  }
  std::vector<std::string> command = {facts.bin_dir + "/vespholo-view", "--html", "--caption",
                                      "today's callers"};
  if (facts.stats) {
    command.insert(command.end(), {"--stats-page", LinkTo(kStatsPageName)});
  }
  command.insert(command.end(), {"-o", page.path, facts.bulletin_path});
  publishing.steps.push_back(
      {.command = command, .writes = {page_dir}, .summary = "writes the web page " + page.path});
}

// The statistics' web page beside the bulletin's page, and the directory
// it is written in; refused where it would be the page itself or another
// of the board's files.
struct StatsPage {
  std::string path;
  std::string dir;
};

StatsPage StatsPageBeside(const BoardFacts& facts) {
  const PageFacts& page = *facts.page;
  const std::string dir = page.dir ? page.dir->path : files::DirectoryPart(page.path);
  const std::string path = (dir == "/" ? "" : dir) + "/" + kStatsPageName;
  if (page.path.substr(page.path.rfind('/') + 1) == kStatsPageName) {
    throw UnitsError("the page " + page.path + " has the name of the statistics' page, which " +
                     "--stats writes beside it: give the page another name");
  }
  RefuseUnnamable("the statistics' page's path", path);
  const std::string clash = BoardFileAt(facts, path, std::nullopt);
  if (!clash.empty()) {
    throw UnitsError("the statistics' page " + path + " would be written over " + clash +
                     ": choose another --html");
  }
  return {.path = path, .dir = dir};
}

// The statistics' step: a week's, beside the bulletin.
PublishStep StatsStep(const BoardFacts& facts) {
  const StatsFiles files = StatsFilesBeside(facts.bulletin_path, facts.bulletin_dir.path);
  for (const std::string* file : {&files.daily, &files.hours, &files.top, &files.json}) {
    RefuseUnnamable("the statistics' path", *file);
    const std::string clash = BoardFileAt(facts, *file, std::nullopt);
    if (!clash.empty()) {
      throw UnitsError("the statistics' file " + *file + " would be written over " + clash +
                       ": leave out --stats, or give that file another name");
    }
  }
  PublishStep step{
      .command = {facts.bin_dir + "/vespholo-stats", "--days", "7", "--daily", files.daily,
                  "--hours", files.hours, "--top", files.top, "--json", files.json},
      .writes = {facts.bulletin_dir.path},
      .summary = "writes the week's statistics " + files.daily + ", " + files.hours + ", " +
                 files.top + " and " + files.json};
  if (facts.page) {
    const StatsPage page = StatsPageBeside(facts);
    const std::string& page_path = facts.page->path;
    step.command.insert(step.command.end(), {"--html", page.path, "--callers-page",
                                             LinkTo(page_path.substr(page_path.rfind('/') + 1))});
    step.writes.push_back(page.dir);
    step.summary += " and the statistics' page " + page.path;
  }
  step.command.push_back(ConfigName(facts));
  return step;
}

Publishing PlanPublishing(const BoardFacts& facts, const std::string& user) {
  Publishing publishing{.steps = {}, .written_dirs = {facts.bulletin_dir}, .make_page_dir = {}};
  if (facts.page) {
    AddPageStep(facts, user, publishing);
  }
  if (facts.stats) {
    publishing.steps.push_back(StatsStep(facts));
  }
  return publishing;
}

// What the path unit watches: the paths, and how the sysop is told of each.
struct Watched {
  std::vector<std::string> paths;
  std::vector<std::string> names;
};

// The logs, and for a pattern the directories new node logs appear in,
// but not one that `written_dirs` holds; a line in `notes` for a log not
// there yet and for each directory left to the timer.
Watched WatchedPlaces(const BoardFacts& facts,
                      const std::vector<FoundFile>& written_dirs,
                      std::vector<std::string>& notes) {
  Watched watched;
  for (const WatchedPlace& log : facts.logs) {
    watched.paths.push_back(log.path);
    watched.names.push_back(log.path);
    if (!log.file && !facts.log_pattern) {
      notes.push_back("the activity log " + log.path +
                      " is not there yet: the first call the BBS logs there starts a run");
    }
  }
  for (const WatchedPlace& dir : facts.log_dirs) {
    RefuseUnnamable("the activity log's directory", dir.path);
    const bool written =
        dir.file &&
        std::any_of(written_dirs.begin(), written_dirs.end(), [&](const FoundFile& written_dir) {
          return files::SameFile(written_dir.id, dir.file->id);
        });
    if (written) {
      notes.push_back("new node logs in " + dir.path +
                      " are taken in by the timer: the bulletin or the page is written "
                      "there, and watching it would start a run at each of their writes");
      continue;
    }
    watched.paths.push_back(dir.path);
    watched.names.push_back("the directory " + dir.path);
  }
  if (watched.paths.empty()) {
    throw UnitsError(
        "the activity log pattern matches no file, and no directory it names exists: "
        "nothing to watch");
  }
  return watched;
}

// vespholo@I.service: one run of the board, as its user, writing only in
// the bulletin's directory.
DropIn ServiceDropIn(const BoardFacts& facts, const RunsAs& runs_as, const std::string& account) {
  const std::string config_name = ConfigName(facts);
  const std::string text =
      Header(facts.installed_for) +
      "[Service]\n"
      "# The owner of the bulletin's directory.\n"
      "User=" +
      runs_as.user + "\nGroup=" + runs_as.group +
      "\n"
      "ExecStartPre=\n"
      "ExecStart=\n"
      "ExecStart=" +
      CommandLine({facts.bin_dir + "/vespholo", config_name}) +
      "\n"
      "# The bulletin is replaced in its own directory; a run writes nowhere else.\n"
      "ReadWritePaths=\n"
      "ReadWritePaths=" +
      UnitWord(facts.bulletin_dir.path, false) + "\n";
  return {.unit = "",
          .path = "",
          .text = text,
          .summary = "runs vespholo " + config_name + " in " + facts.board_dir.path + " as " +
                     account + ", writing only in " + facts.bulletin_dir.path};
}

// vespholo@I.path: a run at each change of what is watched.
DropIn PathDropIn(const BoardFacts& facts, const Watched& watched) {
  std::string text = Header(facts.installed_for) +
                     "[Path]\n"
                     "# Each log the configuration names";
  text += facts.log_pattern ? ", and the directories new node logs appear in.\n" : ".\n";
  text += "PathChanged=\n";
  for (const std::string& path : watched.paths) {
    text += "PathChanged=" + EscapeSpecifiers(path, false) + "\n";
  }
  return {.unit = "",
          .path = "",
          .text = text,
          .summary = "starts a run when " + OrList(watched.names) + " changes"};
}

// vespholo-publish@I.service: the steps one after another, each sandboxed
// to the directories it writes in.
DropIn PublishServiceDropIn(const BoardFacts& facts,
                            const RunsAs& runs_as,
                            const std::string& account,
                            const std::vector<PublishStep>& steps) {
  std::string text = Header(facts.installed_for) +
                     "[Service]\n"
                     "User=" +
                     runs_as.user + "\nGroup=" + runs_as.group +
                     "\n"
                     "ExecStart=\n";
  std::vector<std::string> summaries;
  std::vector<std::string> writes;
  for (const PublishStep& step : steps) {
    text += "ExecStart=" + CommandLine(step.command) + "\n";
    summaries.push_back(step.summary);
    writes.insert(writes.end(), step.writes.begin(), step.writes.end());
  }
  text += "# Each step writes in its own directory and nowhere else.\n";
  std::sort(writes.begin(), writes.end());
  writes.erase(std::unique(writes.begin(), writes.end()), writes.end());
  for (const std::string& dir : writes) {
    RefuseUnnamable("the directory", dir);
    text += "ReadWritePaths=" + UnitWord(dir, false) + "\n";
  }
  std::string all_summaries;
  for (const std::string& summary : summaries) {
    all_summaries += (all_summaries.empty() ? "" : "; ") + summary;
  }
  return {.unit = "", .path = "", .text = text, .summary = all_summaries + " as " + account};
}

// vespholo-publish@I.path: the publish service at each new bulletin.
DropIn PublishPathDropIn(const BoardFacts& facts, const BoardUnits& units) {
  return {.unit = "",
          .path = "",
          .text = Header(facts.installed_for) +
                  "[Path]\n"
                  "# The bulletin: a run that wrote it has replaced it.\n"
                  "PathChanged=\n"
                  "PathChanged=" +
                  EscapeSpecifiers(facts.bulletin_path, false) + "\n",
          .summary =
              "starts " + units.publish_service + " when a run has written " + facts.bulletin_path};
}

}  // namespace

std::string NoUserRefusal(const std::string& what, const std::string& path, unsigned uid) {
  return what + " " + path + " belongs to user id " + std::to_string(uid) +
         ", which is no user of this system: give it to the board's user (chown USER " + path + ")";
}

StatsFiles StatsFilesBeside(const std::string& bulletin_path, const std::string& dir) {
  const std::string name = bulletin_path.substr(bulletin_path.rfind('/') + 1);
  const bool lower =
      std::any_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; });
  const std::string at = dir == "/" ? "/" : dir + "/";
  const auto file = [&](std::string upper) {
    if (lower) {
      std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
      });
    }
    return at + upper;
  };
  return {.daily = file("DAILY.BBS"),
          .hours = file("HOURS.BBS"),
          .top = file("TOPCALLS.BBS"),
          .json = file("CALLS.JSON")};
}

UnitPlan PlanUnits(const BoardFacts& facts) {
  UnitPlan plan;
  plan.instance = EscapeUnitPath(facts.board_dir.path);
  plan.units = UnitsOfInstance(plan.instance);
  RefuseUnnamableBoard(facts, plan.units);
  const RunsAs runs_as = RunsAccount(facts);
  plan.account = runs_as.user + ":" + runs_as.group;
  plan.uid = runs_as.uid;
  plan.gid = runs_as.gid;
  if (facts.bulletin_dir.uid == 0) {
    plan.notes.push_back("the runs run as root, who owns the bulletin's directory " +
                         facts.bulletin_dir.path);
  }
  Publishing publishing = PlanPublishing(facts, runs_as.user);
  plan.make_page_dir = std::move(publishing.make_page_dir);
  const Watched watched = WatchedPlaces(facts, publishing.written_dirs, plan.notes);

  const auto add = [&](const std::string& unit, DropIn drop_in) {
    drop_in.unit = unit;
    drop_in.path = facts.unit_dir + "/" + unit + ".d/" + kDropInName;
    plan.drop_ins.push_back(std::move(drop_in));
  };
  add(plan.units.service, ServiceDropIn(facts, runs_as, plan.account));
  add(plan.units.path, PathDropIn(facts, watched));
  plan.enable = {plan.units.path, plan.units.timer};
  if (!publishing.steps.empty()) {
    add(plan.units.publish_service,
        PublishServiceDropIn(facts, runs_as, plan.account, publishing.steps));
    add(plan.units.publish_path, PublishPathDropIn(facts, plan.units));
    plan.enable.push_back(plan.units.publish_path);
  }
  return plan;
}

}  // namespace vh::units
