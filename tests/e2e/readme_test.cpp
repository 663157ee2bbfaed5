// What the README and the pages under docs/ show of the programs is what
// the programs do, and every link in them leads to a page and a heading
// that are there.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/binary_runner.h"
#include "platform/system/clock.h"
#include "support/as_nobody.h"
#include "support/sample_log.h"
#include "support/target_program.h"
#include "support/text_search.h"

namespace vh::testing {
namespace {

const std::string kSource = VESPHOLO_SOURCE_DIR;

std::string Source(const std::string& name) {
  return ReadFile(kSource + "/" + name);
}

// The sysop's pages: the README and every page under docs/, by their paths
// from the source tree.
std::vector<std::string> Pages() {
  std::vector<std::string> pages = {"README.md"};
  for (const std::string& name : ListDir(kSource + "/docs")) {
    if (name.ends_with(".md")) {
      pages.push_back("docs/" + name);
    }
  }
  return pages;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// The code block that follows the first line holding `after` in the text.
std::string CodeBlockAfter(const std::string& text, const std::string& after) {
  const std::size_t mark = text.find(after);
  if (mark == std::string::npos) {
    return "(no \"" + after + "\" in the page)";
  }
  const std::size_t start = text.find("```\n", mark) + 4;
  return text.substr(start, text.find("```\n", start) - start);
}

// The indented block that follows the first line holding `after`.
std::vector<std::string> IndentedBlockAfter(const std::string& text, const std::string& after) {
  std::vector<std::string> lines;
  std::size_t at = text.find(after);
  if (at == std::string::npos) {
    return {"(no \"" + after + "\" in the page)"};
  }
  at = text.find("\n\n", at) + 2;
  while (at < text.size() && text.compare(at, 4, "    ") == 0) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at + 4, end - at - 4));
    at = end + 1;
  }
  return lines;
}

// The commands of a page's code blocks, indented or fenced, a line each
// (a line ending in a backslash joined to the next), without comments.
std::vector<std::string> CodeLines(const std::string& page) {
  std::vector<std::string> commands;
  bool fenced = false;
  std::string pending;
  for (const std::string& line : Lines(page)) {
    if (line.starts_with("```")) {
      fenced = !fenced;
      continue;
    }
    if (!fenced && !line.starts_with("    ")) {
      continue;
    }
    std::string command = pending + line;
    pending.clear();
    if (command.ends_with("\\")) {
      pending = command.substr(0, command.size() - 1) + " ";
      continue;
    }
    if (const std::size_t comment = command.find(" # "); comment != std::string::npos) {
      command.erase(comment);
    }
    command.erase(command.find_last_not_of(' ') + 1);
    commands.push_back(command);
  }
  return commands;
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) {
    words.push_back(word);
  }
  return words;
}

// True when `option` stands in `text` as a whole option: not the start of
// a longer one (--top in --top-count).
bool NamesOption(const std::string& text, const std::string& option) {
  for (std::size_t at = text.find(option); at != std::string::npos;
       at = text.find(option, at + 1)) {
    const std::size_t end = at + option.size();
    const bool starts = at == 0 || text[at - 1] == ' ' || text[at - 1] == '[' ||
                        text[at - 1] == '|' || text[at - 1] == '(';
    const bool ends = end == text.size() ||
                      !(std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '-');
    if (starts && ends) {
      return true;
    }
  }
  return false;
}

// The output of the board's programs, as a sysop reads it in the pages: the
// scratch board's directory where /srv/bbs stands, and every number, which
// differs from board to board, as #. The time zone is the machine's.
std::string AsOnTheBoard(std::string text, const std::string& board) {
  ReplaceAll(text, board, "/srv/bbs");
  text = std::regex_replace(text, std::regex("time zone [^ ]+ \\([^)]*\\)"), "time zone Z");
  return std::regex_replace(text, std::regex("[0-9]+"), "#");
}

// The bulletin's text sample: the demo's board, as scripts/demo.sh makes
// it, run and then printed by vespholo-view --text.
TEST(ReadmeTest, TheBulletinsTextSampleIsWhatTheViewerPrintsOfTheDemo) {
  TempDir dir;
  dir.Write("ACTIVITY.001", DateLog(Source("demo/activity.tpl"), system::SystemClock().Today()));
  dir.Write("vespholo.cfg", "----RESERVED---\r\nHELLO1.BBS\r\nACTIVITY.001\r\nGullmere\r\n");
  dir.Write("noshow.lst", "hidden guest\n");
  const BinaryResult run = RunVespholo({"vespholo.cfg"}, dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  const BinaryResult text = RunBinary(VESPHOLO_VIEW_BINARY_PATH, {"--text", "HELLO1.BBS"},
                                      dir.path(), {{"LANG", "C.UTF-8"}});
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(CodeBlockAfter(Source("docs/bulletin-format.md"), "`vespholo-view --text` prints it"),
            text.out);
}

// The packages the README tells a sysop to install are this version's, of
// one of the architectures it is made for, and so is the one the man page's
// example installs.
TEST(ReadmeTest, ThePackageItNamesIsThisVersion) {
  const std::string built = "vespholo_" VESPHOLO_VERSION "-1_";
  int named = 0;
  std::string man = Source("docs/vespholo.1");
  ReplaceAll(man, "@VESPHOLO_VERSION@", VESPHOLO_VERSION);
  ReplaceAll(man, "\\-", "-");
  for (const std::string& text : {Source("README.md"), man}) {
    for (std::size_t at = text.find("vespholo_"); at != std::string::npos;
         at = text.find("vespholo_", at + 1)) {
      const std::string name = text.substr(at, text.find_first_of(" `\n", at) - at);
      if (name.ends_with(".deb")) {
        bool known = false;
        for (const char* arch : {"amd64", "arm64", "armhf"}) {
          known = known || name == built + arch + ".deb";
        }
        EXPECT_TRUE(known) << name;
        ++named;
      }
    }
  }
  EXPECT_GT(named, 1);
}

// The options of vespholo-makelog the pages show are what its --help says.
TEST(ReadmeTest, MakelogsOptionsAreWhatItsHelpSays) {
  TempDir dir;
  const BinaryResult help = RunBinary(VESPHOLO_MAKELOG, {"--help"}, dir.path());
  ASSERT_EQ(help.status, 0);
  const std::vector<std::string> shown = IndentedBlockAfter(
      Source("docs/bulletin-format.md"), "`vespholo-makelog --help` and `man vespholo-makelog`");
  ASSERT_GE(shown.size(), 6u) << shown.front();
  for (const std::string& line : shown) {
    EXPECT_NE(help.out.find("  " + line + "\n"), std::string::npos) << line;
  }
}

// Every command the pages give one of the programs uses only options that
// program's --help names: a renamed or dropped option fails here.
TEST(ReadmeTest, CommandsUseOnlyOptionsTheProgramsKnow) {
  TempDir dir;
  std::map<std::string, std::string> helps;
  for (const auto& [name, path] :
       std::map<std::string, std::string>{{"vespholo", VespholoBinary()},
                                          {"vespholo-view", VESPHOLO_VIEW_BINARY_PATH},
                                          {"vespholo-stats", VESPHOLO_STATS_BINARY_PATH},
                                          {"vespholo-makelog", VESPHOLO_MAKELOG}}) {
    const BinaryResult help = RunBinary(path, {"--help"}, dir.path());
    ASSERT_EQ(help.status, 0) << name;
    helps[name] = help.out;
  }
  int checked = 0;
  for (const std::string& page : Pages()) {
    for (const std::string& line : CodeLines(Source(page))) {
      // A command line is commands joined by the shell: check each.
      const std::string split = std::regex_replace(line, std::regex("&&|\\||;|>"), "\n");
      for (const std::string& command : Lines(split)) {
        std::vector<std::string> words = Words(command);
        if (!words.empty() && words.front() == "sudo") {
          words.erase(words.begin());
        }
        if (words.empty()) {
          continue;
        }
        const std::string program = std::filesystem::path(words.front()).filename().string();
        if (!helps.contains(program)) {
          continue;
        }
        ++checked;
        for (const std::string& word : words) {
          if (word.size() > 1 && word[0] == '-') {
            const std::string option = word.substr(0, word.find('='));
            EXPECT_TRUE(NamesOption(helps[program], option))
                << page << ": " << program << " has no " << option << " in: " << line;
          }
        }
      }
    }
  }
  EXPECT_GT(checked, 20);
}

// The check's sample in the README is what --check prints on a board laid
// out as the quick start lays it out, line for line; only the numbers and
// the directory are the sample's own.
TEST(ReadmeTest, TheChecksSampleIsWhatCheckPrints) {
  TempDir board;
  std::filesystem::create_directory(board / "DISP");
  board.Write("ACTIVITY.001", GeneratedLog(VESPHOLO_MAKELOG, "--size 1M --today " + TodayText()));
  board.Write("noshow.lst", "sysop\n");
  board.Write("vespholo.cfg", "----RESERVED---\r\n" + (board / "DISP/HELLO1.BBS") + "\r\n" +
                                  (board / "ACTIVITY.001") + "\r\nGullmere\r\n");
  // The sysop's own state, in the home directory, as a sysop at a terminal
  // has it: the sample names it /home/sysop.
  const std::string home = board / "home";
  std::filesystem::create_directory(home);
  const std::map<std::string, std::string> sysop = {{"HOME", home}, {"XDG_STATE_HOME", ""}};
  ASSERT_EQ(RunVespholo({"vespholo.cfg"}, board.path(), sysop).status, 0);
  std::map<std::string, std::string> at_check = sysop;
  at_check["TZ"] = "";
  const BinaryResult check = RunVespholo({"--check", "vespholo.cfg"}, board.path(), at_check);
  ASSERT_EQ(check.status, 0) << check.err;
  std::vector<std::string> shown;
  for (const std::string& line :
       IndentedBlockAfter(Source("README.md"), "one line each; the last line says what a run")) {
    shown.push_back(AsOnTheBoard(line, "/srv/bbs"));
  }
  std::string printed = check.out;
  ReplaceAll(printed, home, "/home/sysop");
  EXPECT_EQ(shown, Lines(AsOnTheBoard(printed, board.path())));
}

// A run that fails on a board laid out wrong.
struct BrokenBoard {
  const char* what;
  const char* bulletin;  // the configuration's, under the board's directory
  const char* log;
  bool log_there = true;      // the BBS has written ACTIVITY.001
  bool disp = true;           // the bulletin's directory is there
  bool writable_disp = true;  // and the run's user may write in it
  bool hide_list = true;
};

// The stderr line a run prints on `broken`, as the README shows it, or ""
// when this machine cannot make it so.
std::string LineOfARunOn(const BrokenBoard& broken) {
  TempDir board;
  if (broken.log_there) {
    board.Write("ACTIVITY.001", SampleLog(system::SystemClock().Today()));
  }
  if (broken.hide_list) {
    board.Write("noshow.lst", "");
  }
  if (broken.disp) {
    std::filesystem::create_directory(board / "DISP");
  }
  const std::string bulletin =
      broken.bulletin[0] == '/' ? board.path() + broken.bulletin : std::string(broken.bulletin);
  board.Write("vespholo.cfg", "----RESERVED---\r\n" + bulletin + "\r\n" + board.path() +
                                  broken.log + "\r\nGullmere\r\n");
  BinaryResult run;
  if (broken.writable_disp) {
    run = RunVespholo({"vespholo.cfg"}, board.path());
  } else if (::geteuid() != 0) {
    ::chmod((board / "DISP").c_str(), 0555);
    run = RunVespholo({"vespholo.cfg"}, board.path());
  } else {
    // Root may write anywhere: the user nobody may not, where it can reach.
    ::chmod(board.path().c_str(), 0755);
    if (!WhyNotAsNobody(board.path()).empty()) {
      return "";
    }
    std::vector<std::string> as_nobody = {"--reuid=nobody", "--regid=nogroup", "--clear-groups"};
    for (const std::string& word : ProgramWords(VespholoBinary())) {
      as_nobody.push_back(word);
    }
    as_nobody.emplace_back("vespholo.cfg");
    run = RunBinary("/usr/bin/setpriv", as_nobody, board.path());
  }
  EXPECT_EQ(run.status, 1) << broken.what;
  std::string line = run.err.substr(0, run.err.find('\n'));
  ReplaceAll(line, board.path(), "/srv/bbs");
  return line;
}

// The lines of the README's table of common errors are what runs print on
// such boards, and what the service prints when no units were installed.
TEST(ReadmeTest, TheCommonErrorsAreWhatTheProgramsPrint) {
  const BrokenBoard kBoards[] = {
      {.what = "no DISP", .bulletin = "/DISP/HELLO1.BBS", .log = "/ACTIVITY.001", .disp = false},
      {.what = "DISP not writable",
       .bulletin = "/DISP/HELLO1.BBS",
       .log = "/ACTIVITY.001",
       .writable_disp = false},
      {.what = "no log",
       .bulletin = "/DISP/HELLO1.BBS",
       .log = "/ACTIVITY.001",
       .log_there = false},
      {.what = "log in another case", .bulletin = "/DISP/HELLO1.BBS", .log = "/activity.001"},
      {.what = "DOS path", .bulletin = "C:\\WC30\\DISP\\HELLO1.BBS", .log = "/ACTIVITY.001"},
      {.what = "no hide list",
       .bulletin = "/DISP/HELLO1.BBS",
       .log = "/ACTIVITY.001",
       .hide_list = false},
  };
  const std::string readme = Source("README.md");
  std::set<std::string> printed;
  bool all_made = true;
  for (const BrokenBoard& broken : kBoards) {
    const std::string line = LineOfARunOn(broken);
    if (line.empty()) {
      std::cout << "not checked here (" << broken.what << "): needs a user other than root who "
                << "can reach the tests' scratch directory\n";
      all_made = false;
      continue;
    }
    EXPECT_NE(readme.find("| `" + line + "` |"), std::string::npos)
        << broken.what << ": the README's table has no row for\n"
        << line;
    printed.insert(line);
  }
  // The service's line when it was started with no user to run as.
  printed.insert(Between(Source("packaging/systemd/vespholo@.service.in"), "echo \"", "\" >&2"));
  for (const std::string& row : Lines(readme)) {
    if (row.starts_with("| `vespholo: ")) {
      const std::string line = row.substr(3, row.find("` |") - 3);
      EXPECT_TRUE(printed.contains(line) ||
                  (!all_made && line.find(": Permission denied") != std::string::npos))
          << "no program prints this line of the README:\n"
          << line;
    }
  }
}

// The examples and keys of setup's F1 help are those the README's setup
// shows, and the keys are those the man page names.
TEST(ReadmeTest, SetupsExamplesAndKeysAreThoseOfItsHelpAndManPage) {
  const std::string readme = Source("README.md");
  const std::string setup = readme.substr(readme.find("### 3. Run setup"));
  for (const char* topic : {"OUTPUT.HLP", "PATH.HLP", "BBSNAM.HLP"}) {
    const std::string help = Source(std::string("data/help/") + topic);
    const std::size_t at = help.find("Example:");
    ASSERT_NE(at, std::string::npos) << topic;
    const std::string example = Words(help.substr(at + 8, help.find('\n', at) - at - 8)).front();
    EXPECT_NE(setup.find("`" + example + "`"), std::string::npos)
        << "the README's setup does not give " << topic << "'s example " << example;
  }
  // The keys of the README's table, a row each.
  std::set<std::string> keys;
  const std::string table = setup.substr(setup.find("| Key |"));
  for (const std::string& row : Lines(table.substr(0, table.find("\n\n")))) {
    const std::string cell = row.substr(2, row.find(" |", 2) - 2);
    if (cell != "Key" && !row.starts_with("|---")) {
      for (const std::string& key : Words(std::regex_replace(cell, std::regex(","), " "))) {
        keys.insert(key);
      }
    }
  }
  // Every key the help lists, a line each ("  Ctrl+End   clears ...").
  const std::string help = Source("data/help/OUTPUT.HLP");
  for (const std::string& line : Lines(help.substr(help.find("EDITING THE FIELD")))) {
    std::smatch key;
    if (std::regex_search(line, key, std::regex("^  ([A-Z][A-Za-z+]*)(, ([A-Z][a-z]+))?"))) {
      EXPECT_TRUE(keys.contains(key[1])) << "the README's keys leave out " << key[1];
      if (key[3].matched) {
        EXPECT_TRUE(keys.contains(key[3])) << "the README's keys leave out " << key[3];
      }
    }
  }
  std::string man = Source("docs/vespholo.1");
  for (const std::string& key : keys) {
    EXPECT_TRUE(std::regex_search(
        man, std::regex("(^|[ .(\n])" + std::regex_replace(key, std::regex("\\+"), "\\+") +
                        "([ ,;.\n]|$)")))
        << "the man page does not name the key " << key;
  }
  EXPECT_GE(keys.size(), 11u);
}

// The man page's example, from the package to the journal, is the quick
// start's.
TEST(ReadmeTest, TheManPagesExampleIsTheQuickStarts) {
  std::string man = Source("docs/vespholo.1");
  man = man.substr(man.find(".SH EXAMPLE"), man.find(".SH SEE ALSO") - man.find(".SH EXAMPLE"));
  ReplaceAll(man, "@VESPHOLO_VERSION@", VESPHOLO_VERSION);
  ReplaceAll(man, "\\-", "-");
  ReplaceAll(man, "\\e\n", "");
  std::string readme;
  for (const std::string& line : CodeLines(Source("README.md"))) {
    readme += std::regex_replace(line, std::regex(" +"), " ") + "\n";
  }
  int commands = 0;
  bool in_example = false;
  for (const std::string& line : Lines(man)) {
    if (line == ".nf" || line == ".fi") {
      in_example = line == ".nf";
    } else if (in_example && !line.starts_with("*/")) {
      ++commands;
      EXPECT_NE(readme.find(std::regex_replace(line, std::regex(" +"), " ") + "\n"),
                std::string::npos)
          << "the README's commands do not hold the man page's\n"
          << line;
    }
  }
  EXPECT_GE(commands, 4);
}

// Every path under /usr the pages, the man pages and the help name is
// there once the build is installed with the package's prefix.
TEST(ReadmeTest, TheInstalledPathsTheyNameAreThere) {
  TempDir dest;
  // Everything is in the one component; named, its list of the files
  // installed is a manifest of its own, not the one a sysop's install left.
  const BinaryResult install =
      RunBinary(VESPHOLO_CMAKE,
                {"--install", VESPHOLO_BUILD_DIR, "--prefix", "/usr", "--component", "Unspecified"},
                dest.path(), {{"DESTDIR", dest.path()}});
  ASSERT_EQ(install.status, 0) << install.out << install.err;
  std::vector<std::string> texts = Pages();
  for (const char* other : {"docs/vespholo.1", "docs/vespholo-view.1", "docs/vespholo-stats.1",
                            "docs/vespholo-makelog.1", "data/help/OUTPUT.HLP", "data/help/PATH.HLP",
                            "data/help/BBSNAM.HLP", "CHANGELOG.md"}) {
    texts.emplace_back(other);
  }
  // A path, and the names in a list after a directory's path:
  // `/usr/share/doc/vespholo/examples/` (`nginx-site.conf`, ...).
  const std::regex path(
      "(/usr/(bin|share|lib)/[A-Za-z0-9._/+-]*[A-Za-z0-9_/+-])"
      "(`?\\s\\(((`[^`]+`(,\\s+|\\s+and\\s+)?)+)\\))?");
  const std::regex quoted("`([^`]+)`");
  int named = 0;
  for (const std::string& name : texts) {
    std::string text = Source(name);
    ReplaceAll(text, "\\-", "-");
    for (std::sregex_iterator at(text.begin(), text.end(), path), end; at != end; ++at) {
      std::vector<std::string> files = {(*at)[1]};
      if (files.front().ends_with("/")) {
        const std::string list = (*at)[4];
        for (std::sregex_iterator item(list.begin(), list.end(), quoted), last; item != last;
             ++item) {
          files.push_back(files.front() + (*item)[1].str());
        }
      }
      for (const std::string& file : files) {
        ++named;
        EXPECT_TRUE(Exists(dest.path() + file)) << name << " names " << file;
      }
    }
  }
  EXPECT_GE(named, 8);
  // The README and its pages, laid out as in the source, so that their
  // links to one another and to their pictures hold there too.
  const std::string docs = dest.path() + "/usr/share/doc/vespholo/";
  const std::regex picture("!\\[[^\\]]*\\]\\(([^)]+)\\)");
  for (const std::string& page : Pages()) {
    EXPECT_TRUE(Exists(docs + page)) << page << " is not installed";
    const std::string text = Source(page);
    const std::filesystem::path dir = std::filesystem::path(page).parent_path();
    for (std::sregex_iterator at(text.begin(), text.end(), picture), end; at != end; ++at) {
      const std::string shown = (dir / (*at)[1].str()).string();
      EXPECT_TRUE(Exists(docs + shown)) << page << " shows " << shown << ", not installed";
    }
  }
}

// GitHub's anchor of a heading: lower case, without punctuation, blanks as
// hyphens.
std::string Anchor(const std::string& heading) {
  std::string anchor;
  for (const char c : heading) {
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ||
        static_cast<unsigned char>(c) >= 0x80) {
      anchor += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else if (c == ' ') {
      anchor += '-';
    }
  }
  return anchor;
}

std::set<std::string> AnchorsOf(const std::string& text) {
  std::set<std::string> anchors;
  bool fenced = false;
  for (const std::string& line : Lines(text)) {
    fenced = line.starts_with("```") ? !fenced : fenced;
    if (!fenced && line.starts_with("#")) {
      anchors.insert(Anchor(line.substr(line.find(' ') + 1)));
    }
  }
  return anchors;
}

// Every relative link of the pages leads to a file that is there, and to a
// heading of it that is there: a page moved or a heading renamed fails.
TEST(ReadmeTest, EveryRelativeLinkLeadsToAFileAndAHeading) {
  const std::regex link("\\]\\(([^)\\s]+)\\)");
  std::vector<std::string> pages = Pages();
  pages.emplace_back("CHANGELOG.md");
  int links = 0;
  for (const std::string& page : pages) {
    const std::string text = Source(page);
    const std::filesystem::path at_page = std::filesystem::path(kSource) / page;
    for (std::sregex_iterator at(text.begin(), text.end(), link), end; at != end; ++at) {
      const std::string target = (*at)[1];
      if (target.find("://") != std::string::npos || target.starts_with("mailto:")) {
        continue;
      }
      ++links;
      const std::string file = target.substr(0, target.find('#'));
      const std::string linked = file.empty()
                                     ? at_page.string()
                                     : (at_page.parent_path() / file).lexically_normal().string();
      ASSERT_TRUE(Exists(linked)) << page << " links to " << target << ", which is not there";
      if (const std::size_t hash = target.find('#'); hash != std::string::npos) {
        EXPECT_TRUE(AnchorsOf(ReadFile(linked)).contains(target.substr(hash + 1)))
            << page << " links to " << target << ", a heading that is not there";
      }
    }
  }
  EXPECT_GT(links, 30);
}

}  // namespace
}  // namespace vh::testing
