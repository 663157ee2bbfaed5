#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vh::system {

/// A bad command line: what() says what is wrong, in one line without the
/// program's name ("unknown option '--dayz'").
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The one case rule of every program's options: an argument is the
/// option `name` ("--check", "-h", written in lower case) in any case, so
/// "--CHECK" and "--Check" are --check too.
bool IsOption(std::string_view argument, std::string_view name);

/// One argument of a command line, as the reader took it.
struct Argument {
  std::string text;  // as given
  /// An option: it starts with "-" and is neither "-" alone (standard
  /// input) nor after "--". Otherwise an operand, the empty argument too.
  bool option = false;
  std::string name;                     // an option's name as given: a long option's up to its "="
  std::optional<std::string> attached;  // what follows a long option's first "="

  /// True when this is the option `name` by the case rule (IsOption).
  bool Is(std::string_view option_name) const;
};

/// Reads a command line from the front by the rules every program shares:
/// options by IsOption; a long option takes its value after "="
/// ("--days=30", an empty value too) or in the next argument ("--days 30"),
/// a short one in the next argument ("-o FILE"); "--" ends the options. Its
/// errors are UsageErrors, in the words every program uses.
class ArgumentReader {
 public:
  /// Reads `arguments` from `first` on (after the program's name and what
  /// the caller has read already).
  explicit ArgumentReader(const std::vector<std::string>& arguments, std::size_t first = 0)
      : arguments_(arguments), next_(first) {}

  /// The next argument, nothing when all are read. A "--" that ends the
  /// options is not given: the arguments after it come as operands.
  std::optional<Argument> Next();

  /// The value of `option`, the option just read: after its "=", else the
  /// next argument, which is taken. Throws UsageError "NAME needs WHAT"
  /// when there is none, and when the value is empty unless `empty_allowed`.
  std::string Value(const Argument& option, std::string_view what, bool empty_allowed = false);
  /// Throws UsageError "NAME takes no value" when the option, which takes
  /// none, was given one after "=".
  static void NoValue(const Argument& option);
  /// Throws UsageError "NAME given twice" when an option of this name (by
  /// the case rule) was passed here before.
  void Once(const Argument& option);

 private:
  const std::vector<std::string>& arguments_;
  std::size_t next_;
  bool options_ended_ = false;
  std::set<std::string> seen_;
};

/// The message about an option no program knows: "unknown option 'NAME'".
std::string UnknownOption(std::string_view name);

/// Takes an operand into `slot`. Throws UsageError "one WHAT, not "A" and
/// "B"" when the slot holds one already.
void TakeOperand(std::optional<std::string>& slot,
                 const std::string& operand,
                 std::string_view what);
/// The operand in `slot`. Throws UsageError "no WHAT given" when there is
/// none, "the WHAT's name is empty" when it is empty.
std::string NeededOperand(const std::optional<std::string>& slot, std::string_view what);

/// The line that follows every bad command line: "Try 'PROGRAM --help'."
std::string HelpHint(std::string_view program);
/// Prints a bad command line the one way every program does, on stderr:
/// "PROGRAM: PROBLEM" (made printable for the locale's terminal), then the
/// HelpHint. Returns kExitUsage, the status it ends with.
int PrintUsageError(std::string_view program, std::string_view problem);

}  // namespace vh::system
