/*
 * Feeds invented facts about a board to PlanUnits and checks what it plans: unit names, drop-in
 * texts, the account, notes and errors. Each planning test takes a fresh SysopBoard, changes the
 * few facts it is about and plans again, so an edit to that board reaches all of them. Find and
 * Lines pick the plan's texts apart, and ErrorOf turns a thrown UnitsError into a string to
 * compare. ExecWords goes the other way, splitting a planned command line so that the programs'
 * own option parsers can read it. The files exist only as data, where an equal device and inode
 * mean the same file.
 */
#include "units/unit_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "stats/stats_options.h"
#include "vespholo/command_tail.h"
#include "view/options.h"

namespace vh::units {
namespace {

// Doubles as the sysop's primary group, because Dir and File set the gid to the uid.
constexpr unsigned kSysop = 1000;
// Has a name in SysopBoard, but the sysop is not in it there. A test that wants it as the runs'
// group has to add the membership too.
constexpr unsigned kBbsGroup = 1001;

// The device is always 1, so the inode alone decides whether two entries are the same directory.
// Reusing a number under another path makes an alias, which several tests rely on; a new entry
// needs a number not yet taken. The gid follows the uid, so uid 0 also means group 0.
FoundFile Dir(const std::string& path,
              std::uint64_t inode,
              unsigned uid = kSysop,
              unsigned mode = 0755) {
  return {.path = path, .id = {.device = 1, .inode = inode}, .uid = uid, .gid = uid, .mode = mode};
}

FoundFile File(const std::string& path, std::uint64_t inode, unsigned uid = kSysop) {
  return {.path = path, .id = {.device = 1, .inode = inode}, .uid = uid, .gid = uid, .mode = 0644};
}

// The board of the user sysop in /srv/bbs: two node logs in wc/, the
// bulletin in disp/, a page asked for in a directory not there yet.
BoardFacts SysopBoard() {
  BoardFacts facts;
  // The name given at installation, while config.path is where the file really is. They are equal
  // here and differ only when a link lies between them.
  facts.installed_for = "/srv/bbs/vespholo.cfg";
  facts.config = File("/srv/bbs/vespholo.cfg", 11);
  facts.board_dir = Dir("/srv/bbs", 10);
  facts.bulletin_path = "/srv/bbs/disp/hello1.bbs";
  facts.bulletin = File("/srv/bbs/disp/hello1.bbs", 21);
  facts.bulletin_dir = Dir("/srv/bbs/disp", 20);
  // Looked up from the owner of bulletin_dir, so a test that changes that uid has to change this
  // account with it. The groups include the primary one.
  facts.bulletin_dir_owner =
      Account{.name = "sysop", .uid = kSysop, .gid = kSysop, .groups = {kSysop}};
  facts.group_names = {{kSysop, "sysop"}, {kBbsGroup, "bbs"}, {0, "root"}};
  facts.hide_list = File("/srv/bbs/noshow.lst", 12);
  // The logs come from a pattern, so files may appear later that are not in the list; log_dirs is
  // what lets the plan watch for them.
  facts.log_pattern = true;
  // A name paired with the file found under it, or with nullopt when nothing is there yet.
  facts.logs = {{"/srv/bbs/wc/activity.001", File("/srv/bbs/wc/activity.001", 31)},
                {"/srv/bbs/wc/activity.002", File("/srv/bbs/wc/activity.002", 32)}};
  facts.log_dirs = {{"/srv/bbs/wc", Dir("/srv/bbs/wc", 30)}};
  // Only the path is set. The absent dir means the page's directory does not exist, and the plan
  // then asks for it to be made.
  facts.page = PageFacts{.path = "/var/www/bbs/callers.html"};
  facts.bin_dir = "/usr/bin";
  facts.unit_dir = "/etc/systemd/system";
  return facts;
}

// Gives nullptr when the plan has no such unit. The pointer leads into the plan's own list, so the
// plan has to be a named variable that outlives it.
const DropIn* Find(const UnitPlan& plan, const std::string& unit) {
  for (const DropIn& drop_in : plan.drop_ins) {
    if (drop_in.unit == unit) {
      return &drop_in;
    }
  }
  return nullptr;
}

// The lines of a text that begin with the key.
std::vector<std::string> Lines(const std::string& text, const std::string& key) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    // Without a final newline, end is npos and the length is far too large, but substr cuts it at
    // the end of the text.
    const std::string line = text.substr(start, end - start);
    // Looks at position 0 alone, so this is a test for a prefix. "ExecStart=" therefore skips
    // "ExecStartPre=" and comment lines, and "ExecStart=/" also skips the empty assignment.
    if (line.rfind(key, 0) == 0) {
      lines.push_back(line);
    }
    start = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

// Returns "" when planning succeeds. Only UnitsError is caught; another exception leaves the
// helper and fails the test.
std::string ErrorOf(const BoardFacts& facts) {
  try {
    PlanUnits(facts);
  } catch (const UnitsError& error) {
    return error.what();
  }
  return "";
}

// Slashes become dashes, so a dash in a name has to be escaped: /srv/bbs-2 gives srv-bbs\x2d2,
// where a bare dash would make it equal to /srv/bbs/2. A dot is escaped only as the very first
// character, and a letter outside ASCII byte by byte, so two bytes give two escapes.
TEST(UnitTextsTest, EscapesAPathAsSystemdDoes) {
  // What systemd-escape --path prints for each.
  const struct {
    const char* path;
    const char* instance;
  } kCases[] = {
      {"/srv/bbs", "srv-bbs"},
      {"/", "-"},
      {"//srv//bbs/", "srv-bbs"},
      {"/srv/my bbs", "srv-my\\x20bbs"},
      {"/srv/bbs-2", "srv-bbs\\x2d2"},
      {"/.hidden/x", "\\x2ehidden-x"},
      {"/srv/.x", "srv-.x"},
      {"/srv/a.b/c_d:e", "srv-a.b-c_d:e"},
      {"/srv/\xC3\xBC", "srv-\\xc3\\xbc"},
      {"/srv/100%", "srv-100\\x25"},
      {"/srv/it's", "srv-it\\x27s"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(EscapeUnitPath(c.path), c.instance) << c.path;
  }
}

TEST(UnitTextsTest, TheBoardOfAUserGetsItsDropIns) {
  const UnitPlan plan = PlanUnits(SysopBoard());
  // Taken from the board's directory, not from the configuration's name.
  EXPECT_EQ(plan.instance, "srv-bbs");
  EXPECT_EQ(plan.account, "sysop:sysop");
  EXPECT_EQ(plan.make_page_dir, "/var/www/bbs");
  // The services are not enabled, since the path and timer units start them. The timer is listed
  // although no drop-in is planned for it.
  EXPECT_EQ(plan.enable,
            (std::vector<std::string>{"vespholo@srv-bbs.path", "vespholo@srv-bbs.timer",
                                      "vespholo-publish@srv-bbs.path"}));
  // The first line is more than a remark: InstalledConfig reads the configuration's name back from
  // it.
  const std::string header =
      "# vespholo --install-units /srv/bbs/vespholo.cfg\n"
      "# Written by the command above, which writes it again when run again (after\n"
      "# the configuration changed, say); \"vespholo --remove-units\" with the same\n"
      "# file removes it. A drop-in of your own beside it (systemctl edit) is read\n"
      "# after this one, so its settings win.\n";
  const struct {
    const char* unit;
    const char* path;
    // An empty assignment such as "ExecStart=" clears what the unit had set before, as systemd
    // otherwise adds to a list. The configuration is named without a directory here because it
    // lies in the board's own.
    std::string text;
  } kDropIns[] = {
      {"vespholo@srv-bbs.service", "/etc/systemd/system/vespholo@srv-bbs.service.d/board.conf",
       header + "[Service]\n"
                "# The owner of the bulletin's directory.\n"
                "User=sysop\n"
                "Group=sysop\n"
                "ExecStartPre=\n"
                "ExecStart=\n"
                "ExecStart=/usr/bin/vespholo vespholo.cfg\n"
                "# The bulletin is replaced in its own directory; a run writes nowhere else.\n"
                "ReadWritePaths=\n"
                "ReadWritePaths=/srv/bbs/disp\n"},
      {"vespholo@srv-bbs.path", "/etc/systemd/system/vespholo@srv-bbs.path.d/board.conf",
       header + "[Path]\n"
                "# Each log the configuration names, and the directories new node logs appear in.\n"
                "PathChanged=\n"
                "PathChanged=/srv/bbs/wc/activity.001\n"
                "PathChanged=/srv/bbs/wc/activity.002\n"
                "PathChanged=/srv/bbs/wc\n"},
      {"vespholo-publish@srv-bbs.service",
       "/etc/systemd/system/vespholo-publish@srv-bbs.service.d/board.conf",
       header + "[Service]\n"
                "User=sysop\n"
                "Group=sysop\n"
                "ExecStart=\n"
                "ExecStart=/usr/bin/vespholo-view --html --caption \"today's callers\" -o "
                "/var/www/bbs/callers.html /srv/bbs/disp/hello1.bbs\n"
                "# Each step writes in its own directory and nowhere else.\n"
                "ReadWritePaths=/var/www/bbs\n"},
      {"vespholo-publish@srv-bbs.path",
       "/etc/systemd/system/vespholo-publish@srv-bbs.path.d/board.conf",
       header + "[Path]\n"
                "# The bulletin: a run that wrote it has replaced it.\n"
                "PathChanged=\n"
                "PathChanged=/srv/bbs/disp/hello1.bbs\n"},
  };
  // The loop below looks for expected units only, so this count is what catches a drop-in too
  // many. The order of the drop-ins is not checked.
  ASSERT_EQ(plan.drop_ins.size(), std::size(kDropIns));
  for (const auto& expected : kDropIns) {
    const DropIn* drop_in = Find(plan, expected.unit);
    // Ends the test before the null pointer would be read.
    ASSERT_NE(drop_in, nullptr) << expected.unit;
    EXPECT_EQ(drop_in->path, expected.path);
    EXPECT_EQ(drop_in->text, expected.text) << expected.unit;
    EXPECT_EQ(InstalledConfig(drop_in->text), "/srv/bbs/vespholo.cfg");
  }
  EXPECT_EQ(Find(plan, "vespholo@srv-bbs.path")->summary,
            "starts a run when /srv/bbs/wc/activity.001, /srv/bbs/wc/activity.002 or the "
            "directory /srv/bbs/wc changes");
}

// The units name what the runs read, not a link to it: a configuration
// named through a link is run where the link led, and the drop-ins still
// say which name they were installed for.
TEST(UnitTextsTest, AConfigurationReachedThroughALinkIsNamedWhereItIs) {
  BoardFacts facts = SysopBoard();
  // Only the real place moves; installed_for keeps /srv/bbs/vespholo.cfg. As the file is now
  // outside the board's directory, the commands must give its full path instead of the bare name.
  facts.config.path = "/etc/bbs/gullmere.cfg";
  // Makes the publish service name the configuration as well, so both services are checked.
  facts.stats = true;
  const UnitPlan plan = PlanUnits(facts);
  const DropIn* service = Find(plan, "vespholo@srv-bbs.service");
  EXPECT_EQ(Lines(service->text, "ExecStart=/"),
            std::vector<std::string>{"ExecStart=/usr/bin/vespholo /etc/bbs/gullmere.cfg"});
  EXPECT_EQ(InstalledConfig(service->text), "/srv/bbs/vespholo.cfg");
  const std::vector<std::string> stats = Lines(Find(plan, "vespholo-publish@srv-bbs.service")->text,
                                               "ExecStart=/usr/bin/vespholo-stats");
  ASSERT_EQ(stats.size(), 1u);
  // The blank in front makes sure the path is a whole word and the last one on the line.
  EXPECT_TRUE(stats[0].ends_with(" /etc/bbs/gullmere.cfg")) << stats[0];
}

TEST(UnitTextsTest, WithoutAPageThereAreNoPublishUnits) {
  BoardFacts facts = SysopBoard();
  // SysopBoard does not ask for statistics either, so nothing is left for a publish unit to do.
  facts.page.reset();
  const UnitPlan plan = PlanUnits(facts);
  EXPECT_EQ(plan.drop_ins.size(), 2U);
  EXPECT_EQ(plan.enable,
            (std::vector<std::string>{"vespholo@srv-bbs.path", "vespholo@srv-bbs.timer"}));
  EXPECT_EQ(plan.make_page_dir, "");
}

TEST(UnitTextsTest, StatisticsAreAPublishStepWritingBesideTheBulletin) {
  BoardFacts facts = SysopBoard();
  facts.stats = true;
  const UnitPlan plan = PlanUnits(facts);
  const DropIn* publish = Find(plan, "vespholo-publish@srv-bbs.service");
  ASSERT_NE(publish, nullptr);
  // With a page, the statistics' page beside it, each linking the other.
  EXPECT_EQ(Lines(publish->text, "ExecStart="),
            (std::vector<std::string>{
                "ExecStart=",
                "ExecStart=/usr/bin/vespholo-view --html --caption \"today's callers\" "
                "--stats-page stats.html -o /var/www/bbs/callers.html /srv/bbs/disp/hello1.bbs",
                "ExecStart=/usr/bin/vespholo-stats --days 7 --daily /srv/bbs/disp/daily.bbs "
                "--hours /srv/bbs/disp/hours.bbs --top /srv/bbs/disp/topcalls.bbs --json "
                "/srv/bbs/disp/calls.json --html /var/www/bbs/stats.html --callers-page "
                "callers.html vespholo.cfg"}));
  // Both directories are needed: the statistics' files go beside the bulletin, and the two pages
  // go beside each other.
  EXPECT_EQ(
      Lines(publish->text, "ReadWritePaths="),
      (std::vector<std::string>{"ReadWritePaths=/srv/bbs/disp", "ReadWritePaths=/var/www/bbs"}));
  // The statistics' page has a fixed name in the page's directory, so a page called stats.html
  // would claim the same file.
  facts.page->path = "/var/www/bbs/stats.html";
  EXPECT_EQ(ErrorOf(facts),
            "the page /var/www/bbs/stats.html has the name of the statistics' page, which --stats "
            "writes beside it: give the page another name");
  facts.page->path = "/srv/bbs/disp/callers.html";
  // The bulletin takes the name that stats.html would get beside the page at /srv/bbs/disp. Only
  // bulletin_path changes, so the clash has to be found by path.
  facts.bulletin_path = "/srv/bbs/disp/stats.html";
  EXPECT_EQ(ErrorOf(facts),
            "the statistics' page /srv/bbs/disp/stats.html would be written over the bulletin: "
            "choose another --html");
  // Starts over, as the page and the bulletin were both moved above.
  facts = SysopBoard();
  facts.stats = true;
  // Without a page, the statistics alone have the publish units.
  facts.page.reset();
  EXPECT_EQ(PlanUnits(facts).enable.back(), "vespholo-publish@srv-bbs.path");
  // The files follow the case of the bulletin's name, and are none of the
  // board's own.
  EXPECT_EQ(StatsFilesBeside("/srv/bbs/DISP/HELLO1.BBS", "/srv/bbs/DISP").top,
            "/srv/bbs/DISP/TOPCALLS.BBS");
  // A name partly in small letters gets small letters, unlike the one in capitals just before.
  EXPECT_EQ(StatsFilesBeside("/srv/bbs/HELLO1.bbs", "/srv/bbs").json, "/srv/bbs/calls.json");
  // This log does not exist yet and has no inode to compare, so its path alone must give the clash
  // away.
  facts.logs.push_back({"/srv/bbs/disp/hours.bbs", std::nullopt});
  EXPECT_EQ(ErrorOf(facts),
            "the statistics' file /srv/bbs/disp/hours.bbs would be written over an activity log: "
            "leave out --stats, or give that file another name");
}

// The words systemd makes of an ExecStart= line: split at blanks, a word
// in double quotes kept whole, "%%" and "$$" read as "%" and "$".
std::vector<std::string> ExecWords(const std::string& line) {
  std::vector<std::string> words;
  // Cuts at the first "=", so later ones stay in the command. A line with none is taken whole,
  // because npos + 1 is 0.
  const std::string command = line.substr(line.find('=') + 1);
  std::string word;
  // Tells an empty word from no word: a pair of quotes with nothing inside still counts as an
  // argument, while a second blank in a row does not.
  bool in_word = false;
  bool quoted = false;
  for (std::size_t i = 0; i < command.size(); ++i) {
    const char c = command[i];
    if (c == '"') {
      // The quotes only switch the mode and are not copied. Apostrophes are kept as ordinary
      // characters, so this reads lines quoted with double quotes only.
      quoted = !quoted;
      in_word = true;
    } else if (c == ' ' && !quoted) {
      if (in_word) {
        words.push_back(word);
      }
      word.clear();
      in_word = false;
    } else {
      // Skips the first of a doubled sign and keeps the second, so "100%% x" becomes "100% x". A
      // sign standing alone passes unchanged, and the bound keeps the look ahead inside the text.
      if ((c == '%' || c == '$') && i + 1 < command.size() && command[i + 1] == c) {
        ++i;
      }
      word += c;
      in_word = true;
    }
  }
  // The last word has no blank after it to end it.
  if (in_word) {
    words.push_back(word);
  }
  return words;
}

// Each command the units run is one its program reads as meant: an option
// renamed in a program's parser and not in the plan fails here, not in an
// installed unit.
TEST(UnitTextsTest, TheProgramsReadTheCommandsTheUnitsRun) {
  BoardFacts facts = SysopBoard();
  facts.stats = true;
  // A blank and a percent sign make the path need both quoting and doubling in the unit, and both
  // must be gone again once the line is read back.
  facts.page->path = "/var/www/bbs/100% callers.html";
  const UnitPlan plan = PlanUnits(facts);

  // Entry 0 is the empty "ExecStart=", so the command is at 1; at() throws if the plan wrote none.
  const std::vector<std::string> run =
      ExecWords(Lines(Find(plan, "vespholo@srv-bbs.service")->text, "ExecStart=").at(1));
  ASSERT_EQ(run.size(), 2u);
  EXPECT_EQ(run[0], "/usr/bin/vespholo");
  std::vector<const char*> argv;
  // The reference matters: argv keeps pointers into the strings of run, and a copy made per turn
  // would leave them dangling.
  for (const std::string& word : run) {
    argv.push_back(word.c_str());
  }
  const int argc = static_cast<int>(argv.size());
  EXPECT_EQ(app::FirstUnknownOption(argc, argv.data()), std::nullopt);
  EXPECT_EQ(app::CommandTail(argc, argv.data()), "vespholo.cfg");

  const std::vector<std::string> publish =
      Lines(Find(plan, "vespholo-publish@srv-bbs.service")->text, "ExecStart=");
  // The empty assignment, then the page, then the statistics, in the order the service runs them.
  ASSERT_EQ(publish.size(), 3u);
  const std::vector<std::string> page = ExecWords(publish[1]);
  ASSERT_FALSE(page.empty());
  EXPECT_EQ(page[0], "/usr/bin/vespholo-view");
  view::ViewOptions view_options;
  // The parser wants arguments without the program's name, hence begin() + 1. An empty result
  // means that it had no complaint.
  EXPECT_EQ(view::ParseViewArgs({page.begin() + 1, page.end()}, view_options), "");
  EXPECT_EQ(view_options.format, view::Format::kHtml);
  EXPECT_EQ(view_options.caption, "today's callers");
  EXPECT_EQ(view_options.stats_page, "stats.html");
  EXPECT_EQ(view_options.output, "/var/www/bbs/100% callers.html");
  EXPECT_EQ(view_options.input, "/srv/bbs/disp/hello1.bbs");

  const std::vector<std::string> stats = ExecWords(publish[2]);
  ASSERT_FALSE(stats.empty());
  EXPECT_EQ(stats[0], "/usr/bin/vespholo-stats");
  const stats::StatsCommand command = stats::ParseStatsCommand({stats.begin() + 1, stats.end()});
  // Has to hold before the options are read; the parser's own error is printed if it does not.
  ASSERT_EQ(command.kind, stats::StatsCommand::Kind::kRun) << command.error;
  EXPECT_EQ(command.options.days, 7);
  EXPECT_EQ(command.options.daily, "/srv/bbs/disp/daily.bbs");
  EXPECT_EQ(command.options.hours, "/srv/bbs/disp/hours.bbs");
  EXPECT_EQ(command.options.top, "/srv/bbs/disp/topcalls.bbs");
  EXPECT_EQ(command.options.json, "/srv/bbs/disp/calls.json");
  EXPECT_EQ(command.options.html, "/var/www/bbs/stats.html");
  // The name goes into a page as a link, so the percent sign becomes %25 and the blank %20, while
  // the page's own path above keeps them as they are.
  EXPECT_EQ(command.options.callers_page, "100%25%20callers.html") << "a link, not a path";
  EXPECT_FALSE(command.options.check);
  EXPECT_EQ(command.options.config_path, "vespholo.cfg");
}

TEST(UnitTextsTest, TheRunsRunAsTheOwnerOfTheBulletinsDirectory) {
  const struct {
    const char* name;
    std::function<void(BoardFacts&)> change;
    // The two kinds are told apart by a blank: "sysop:sysop" has none, an error message has some.
    const char* account;  // or the start of the error
  } kCases[] = {
      {"the board's user", [](BoardFacts&) {}, "sysop:sysop"},
      {"a configuration of root's", [](BoardFacts& f) { f.config.uid = 0; }, "sysop:sysop"},
      {"the directory's group, which the user is in",
       [](BoardFacts& f) {
         f.bulletin_dir.gid = kBbsGroup;
         // The directory's group is used only when its owner belongs to it. Setting the gid
         // without this line is the next case, which falls back to the owner's primary group.
         f.bulletin_dir_owner->groups.push_back(kBbsGroup);
       },
       "sysop:bbs"},
      {"not a group the user is not in", [](BoardFacts& f) { f.bulletin_dir.gid = kBbsGroup; },
       "sysop:sysop"},
      {"a group without a name goes by number", [](BoardFacts& f) { f.group_names.erase(kSysop); },
       "sysop:1000"},
      {"root, where root owns it all",
       [](BoardFacts& f) {
         // All three owners and the account move to root together, so the facts agree with one
         // another.
         f.bulletin_dir.uid = f.bulletin_dir.gid = 0;
         f.config.uid = f.board_dir.uid = 0;
         f.bulletin_dir_owner = Account{.name = "root", .uid = 0, .gid = 0, .groups = {0}};
       },
       "root:root"},
      {"no user has the directory's uid", [](BoardFacts& f) { f.bulletin_dir_owner.reset(); },
       "the bulletin's directory /srv/bbs/disp belongs to user id 1000, which is no user of "
       "this system: give it to the board's user (chown USER /srv/bbs/disp)"},
  };
  for (const auto& c : kCases) {
    // A fresh board for each row, so that no change leaks into the next.
    BoardFacts facts = SysopBoard();
    c.change(facts);
    const std::string error = ErrorOf(facts);
    if (std::string(c.account).find(' ') == std::string::npos) {
      ASSERT_EQ(error, "") << c.name;
      const UnitPlan plan = PlanUnits(facts);
      EXPECT_EQ(plan.account, c.account) << c.name;
      const std::string user = plan.account.substr(0, plan.account.find(':'));
      for (const DropIn& drop_in : plan.drop_ins) {
        // Path units start services and run nothing as a user, so only the services carry User=.
        if (drop_in.unit.find(".service") != std::string::npos) {
          // Comparing the whole list also rules out a second User= line, which would win over the
          // first.
          EXPECT_EQ(Lines(drop_in.text, "User="), std::vector<std::string>{"User=" + user})
              << c.name;
        }
      }
    } else {
      // Only the start is compared, so the table may leave off the rest of a long message.
      EXPECT_EQ(error.substr(0, std::string(c.account).size()), c.account) << c.name;
    }
  }
}

TEST(UnitTextsTest, NoDirectoryIsWatchedThatARunWritesIn) {
  // Node logs beside the bulletin: a watch of their directory would start
  // a run at each bulletin, so new ones are left to the timer.
  BoardFacts facts = SysopBoard();
  // Inode 20 is that of the bulletin's directory, so each run would change the very directory it
  // is started by, without end.
  facts.log_dirs = {{"/srv/bbs/disp", Dir("/srv/bbs/disp", 20)}};
  UnitPlan plan = PlanUnits(facts);
  EXPECT_EQ(Lines(Find(plan, "vespholo@srv-bbs.path")->text, "PathChanged="),
            (std::vector<std::string>{"PathChanged=", "PathChanged=/srv/bbs/wc/activity.001",
                                      "PathChanged=/srv/bbs/wc/activity.002"}));
  ASSERT_EQ(plan.notes.size(), 1U);
  EXPECT_EQ(plan.notes[0],
            "new node logs in /srv/bbs/disp are taken in by the timer: the bulletin or the page "
            "is written there, and watching it would start a run at each of their writes");

  // The same for the page's directory.
  facts = SysopBoard();
  // Inode 30 is the log directory's, so the page would be written where new logs are watched for.
  facts.page->dir = Dir("/srv/bbs/wc", 30);
  // Needed once dir is set: a page's directory that exists but may not be written is an error, and
  // there would be no plan to look at.
  facts.page->dir_writable = true;
  plan = PlanUnits(facts);
  // The empty assignment and the two logs; /srv/bbs/wc itself is no longer among them.
  EXPECT_EQ(Lines(Find(plan, "vespholo@srv-bbs.path")->text, "PathChanged=").size(), 3U);

  // A pattern that matches nothing, with no directory to watch either.
  facts = SysopBoard();
  // Both lists have to be empty for the error, since a log or a directory alone would give the
  // unit something to watch.
  facts.logs.clear();
  facts.log_dirs.clear();
  EXPECT_EQ(ErrorOf(facts),
            "the activity log pattern matches no file, and no directory it names exists: "
            "nothing to watch");
}

TEST(UnitTextsTest, OneLogIsWatchedByItsNameAlsoBeforeItExists) {
  BoardFacts facts = SysopBoard();
  facts.log_pattern = false;
  // The name is planned although no file was found, as systemd can watch a path before it exists.
  // The absence is reported as a note and is not an error.
  facts.logs = {{"/srv/bbs/dos/WC30/activity.001", std::nullopt}};
  facts.log_dirs.clear();
  const UnitPlan plan = PlanUnits(facts);
  EXPECT_EQ(
      Lines(Find(plan, "vespholo@srv-bbs.path")->text, "PathChanged="),
      (std::vector<std::string>{"PathChanged=", "PathChanged=/srv/bbs/dos/WC30/activity.001"}));
  EXPECT_EQ(plan.notes, std::vector<std::string>{
                            "the activity log /srv/bbs/dos/WC30/activity.001 is not there yet: the "
                            "first call the BBS logs there starts a run"});
}

TEST(UnitTextsTest, ThePageIsNoneOfTheBoardsFilesAndItsUserMayWriteIt) {
  const struct {
    const char* name;
    std::function<void(PageFacts&)> change;
    const char* error;
  } kCases[] = {
      {"the bulletin's path", [](PageFacts& p) { p.path = "/srv/bbs/disp/hello1.bbs"; },
       "the page /srv/bbs/disp/hello1.bbs would be written over the bulletin: choose another "
       "--html"},
      {"a log by another name",
       [](PageFacts& p) {
         p.path = "/srv/bbs/log";
         // Inode 32 is activity.002, so the clash shows only by device and inode; the paths have
         // nothing in common.
         p.existing = File("/srv/bbs/log", 32);
       },
       "the page /srv/bbs/log would be written over an activity log: choose another --html"},
      {"the configuration", [](PageFacts& p) { p.path = "/srv/bbs/vespholo.cfg"; },
       "the page /srv/bbs/vespholo.cfg would be written over the configuration"},
      {"the hide list",
       [](PageFacts& p) {
         p.path = "/srv/bbs/NOSHOW.LST";
         // Inode 12 is the hide list under a name in other letters, as on a file system that
         // ignores case.
         p.existing = File("/srv/bbs/NOSHOW.LST", 12);
       },
       "the page /srv/bbs/NOSHOW.LST would be written over the hide list"},
      {"a directory its user may not write",
       [](PageFacts& p) { p.dir = Dir("/var/www/bbs", 40, 0); },
       "the page's directory /var/www/bbs may not be written by sysop, who runs the page: let "
       "them (chown sysop /var/www/bbs) or choose another --html"},
      {"a path a unit file cannot name", [](PageFacts& p) { p.path = "/var/www/\"x\".html"; },
       "the page's path \"/var/www/\"x\".html\" holds a double quote, which a unit file cannot "
       "name"},
  };
  for (const auto& c : kCases) {
    BoardFacts facts = SysopBoard();
    // Reads through the optional, which SysopBoard always fills. The row with root's directory
    // leaves dir_writable unset, and that is what gets it refused.
    c.change(*facts.page);
    EXPECT_EQ(ErrorOf(facts).substr(0, std::string(c.error).size()), c.error) << c.name;
  }
}

TEST(UnitTextsTest, PathsAreWrittenSoSystemdReadsThemBack) {
  BoardFacts facts = SysopBoard();
  facts.bulletin_path = "/srv/my bbs/100%/hello1.bbs";
  // Has to name the directory of bulletin_path, because ReadWritePaths= is written from it.
  facts.bulletin_dir = Dir("/srv/my bbs/100%", 20);
  facts.logs = {{"/srv/my bbs/$HOME.001", std::nullopt}};
  facts.page->path = "/var/www/it's $5.html";
  const UnitPlan plan = PlanUnits(facts);
  // A value of a setting: "%" doubled; a word of a list or a command line
  // in double quotes when it holds more than letters, digits and "/._+:@=,-";
  // in a command line "$" doubled too.
  EXPECT_EQ(Lines(Find(plan, "vespholo@srv-bbs.service")->text, "ReadWritePaths="),
            (std::vector<std::string>{"ReadWritePaths=", "ReadWritePaths=\"/srv/my bbs/100%%\""}));
  // No quotes and a single "$": this setting takes one path up to the end of the line and expands
  // no variables. The same blank in ReadWritePaths= above would split a list, so it is quoted
  // there.
  EXPECT_EQ(Lines(Find(plan, "vespholo@srv-bbs.path")->text, "PathChanged=")[1],
            "PathChanged=/srv/my bbs/$HOME.001");
  // A command line needs all three: quotes for the blank, "%%" for the percent sign and "$$" so
  // that $5 is not read as a variable.
  EXPECT_EQ(Lines(Find(plan, "vespholo-publish@srv-bbs.service")->text, "ExecStart=")[1],
            "ExecStart=/usr/bin/vespholo-view --html --caption \"today's callers\" -o "
            "\"/var/www/it's $$5.html\" \"/srv/my bbs/100%%/hello1.bbs\"");
  EXPECT_EQ(Lines(Find(plan, "vespholo-publish@srv-bbs.path")->text, "PathChanged="),
            (std::vector<std::string>{"PathChanged=", "PathChanged=/srv/my bbs/100%%/hello1.bbs"}));

  const struct {
    const char* path;
    const char* problem;
  } kProblems[] = {
      {"/srv/bbs/a\nb", "holds a control byte"},
      {"/srv/bbs/a\x7F", "holds a control byte"},
      {"/srv/bbs/\x81", "is not UTF-8"},
      {"/srv/bbs/a\"b", "holds a double quote"},
      {"/srv/bbs/a\\b", "holds a backslash"},
      {"/srv/bbs/a ", "ends in a blank"},
      {"/srv/bbs/\xC3\xBC ok", ""},
  };
  for (const auto& c : kProblems) {
    EXPECT_EQ(UnitPathProblem(c.path), c.problem) << c.path;
  }
}

// The name runs to the end of the first line, blanks included. A drop-in without that line gives
// "", which is how one written by hand is told from one of these.
TEST(UnitTextsTest, OnlyOurDropInsNameTheirConfiguration) {
  EXPECT_EQ(InstalledConfig("# vespholo --install-units /srv/my bbs/x.cfg\n[Service]\n"),
            "/srv/my bbs/x.cfg");
  EXPECT_EQ(InstalledConfig("[Service]\nUser=sysop\n"), "");
}

}  // namespace
}  // namespace vh::units
