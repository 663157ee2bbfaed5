#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vh::testing {

/// One step of a walk through setup: a key, by the name tmux's send-keys
/// gives it, or text typed; and what the screen shows once it is taken
/// ("" when nothing is worth waiting for).
struct SetupStep {
  enum class Kind { kKey, kText };
  Kind kind;
  std::string_view what;
  std::string_view then_shows;
};

/// What a walk leaves in vespholo.cfg: the three answers as typed, or
/// nothing written.
struct SetupAnswers {
  std::string bulletin;
  std::string log;
  std::string bbs_name;  // as the file holds it, quoted when it has a comma
};

/// A walk through setup, the same for the program in a terminal and the
/// headless run.
struct SetupWalk {
  const char* name;
  std::vector<SetupStep> steps;
  std::optional<SetupAnswers> written;
};

inline SetupStep Key(std::string_view name, std::string_view then_shows = "") {
  return {SetupStep::Kind::kKey, name, then_shows};
}
inline SetupStep Type(std::string_view text, std::string_view then_shows = "") {
  return {SetupStep::Kind::kText, text, then_shows};
}

inline constexpr std::string_view kFirstDialog = "Enter Path To Your Hellox.bbs FILE";
inline constexpr std::string_view kSecondDialog = "NOW I NEED THE NAME OF YOUR BBS SYSTEM";
inline constexpr std::string_view kThirdDialog = "I need the path to your activity log:";
inline constexpr std::string_view kExitScreen = "Thank you for trying VESPHOLLER 2.00";

/// The walks. Each starts on the main menu.
inline const std::vector<SetupWalk>& SetupWalks() {
  static const std::vector<SetupWalk> kWalks = {
      {"the three dialogs, with help on the second",
       {Key("Down"), Key("Enter", kFirstDialog), Key("C-End"), Type("/srv/bbs/hello1.bbs"),
        Key("Enter", kSecondDialog), Key("F1", "THE NAME OF YOUR BBS"),
        Key("Escape", kSecondDialog), Key("C-End"), Type("Joe's Place, Inc."),
        Key("Enter", kThirdDialog), Key("Enter", kExitScreen)},
       SetupAnswers{"/srv/bbs/hello1.bbs", "C:\\WC30\\ACTIVITY.001", "\"Joe's Place, Inc.\""}},
      {"the defaults, going back once with Up",
       {Key("Down"), Key("Enter", "C:\\WC30\\DISP\\HELLO1.BBS"), Key("Enter", kSecondDialog),
        Key("Up", kFirstDialog), Key("Enter", kSecondDialog), Key("Enter", kThirdDialog),
        Key("Enter", kExitScreen)},
       SetupAnswers{"C:\\WC30\\DISP\\HELLO1.BBS", "C:\\WC30\\ACTIVITY.001", "Gullmere"}},
      {"Escape in a dialog starts over and writes nothing",
       {Key("Down"), Key("Enter", kFirstDialog), Key("Enter"), Key("Enter", kThirdDialog),
        Key("Escape", "MAIN MENU"), Key("Escape")},
       std::nullopt},
  };
  return kWalks;
}

/// vespholo.cfg as setup writes it for these answers.
inline std::string WrittenConfig(const SetupAnswers& answers) {
  auto line = [](std::string value) {
    value.resize(140, ' ');
    return value + "\r\n";
  };
  return "----RESERVED---\r\n" + line(answers.bulletin) + line(answers.log) +
         line(answers.bbs_name);
}

}  // namespace vh::testing
