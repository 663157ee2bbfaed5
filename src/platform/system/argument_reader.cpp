/*
 * Splits a command line into options and operands, and words the errors for bad ones. A caller
 * loops on Next; for an option that needs a value it calls Value before the next Next, because
 * both advance the same position in the list. The reader holds that list by reference, so the list
 * must outlive it. TakeOperand and NeededOperand work on a slot the caller owns, the first during
 * the loop and the second after it.
 */
#include "platform/system/argument_reader.h"

#include <cstdio>

#include "platform/system/exit_status.h"
#include "platform/text/byte_text.h"
#include "platform/text/phrases.h"
#include "platform/text/printable_text.h"

namespace vh::system {

bool IsOption(std::string_view argument, std::string_view name) {
  return str::UpperCaseAscii(argument) == str::UpperCaseAscii(name);
}

bool Argument::Is(std::string_view option_name) const {
  return option && IsOption(name, option_name);
}

std::optional<Argument> ArgumentReader::Next() {
  while (next_ < arguments_.size()) {
    const std::string& text = arguments_[next_++];
    // Once "--" has been read this test comes first, so a second "--" is an operand, as "-x" then
    // is.
    if (options_ended_ || text.size() < 2 || text[0] != '-') {
      return Argument{.text = text, .option = false, .name = {}, .attached = std::nullopt};
    }
    if (text == "--") {
      options_ended_ = true;
      continue;
    }
    Argument option{.text = text, .option = true, .name = text, .attached = std::nullopt};
    // In "--days=30" the "=" is at 6, which gives the name "--days" and the value "30". "-o=x" has
    // a single dash and stays whole as the name.
    if (const std::size_t equals = text.find('=');
        text.starts_with("--") && equals != std::string::npos) {
      option.name = text.substr(0, equals);
      option.attached = text.substr(equals + 1);
    }
    return option;
  }
  return std::nullopt;
}

std::string ArgumentReader::Value(const Argument& option,
                                  std::string_view what,
                                  bool empty_allowed) {
  std::optional<std::string> value = option.attached;
  // The next argument is taken whatever it looks like: in "--days --check" the value is "--check".
  if (!value && next_ < arguments_.size()) {
    value = arguments_[next_++];
  }
  if (!value || (value->empty() && !empty_allowed)) {
    throw UsageError(option.name + " needs " + std::string(what));
  }
  return *value;
}

void ArgumentReader::NoValue(const Argument& option) {
  if (option.attached) {
    throw UsageError(option.name + " takes no value");
  }
}

void ArgumentReader::Once(const Argument& option) {
  // insert reports false for a name already in the set; upper case makes "--Days" and "--days" the
  // same entry.
  if (!seen_.insert(str::UpperCaseAscii(option.name)).second) {
    throw UsageError(option.name + " given twice");
  }
}

std::string UnknownOption(std::string_view name) {
  return "unknown option '" + std::string(name) + "'";
}

void TakeOperand(std::optional<std::string>& slot,
                 const std::string& operand,
                 std::string_view what) {
  // An empty operand fills the slot too, which lets NeededOperand tell an empty name from a
  // missing one.
  if (slot) {
    throw UsageError("one " + std::string(what) + ", not " + Quote(*slot) + " and " +
                     Quote(operand));
  }
  slot = operand;
}

std::string NeededOperand(const std::optional<std::string>& slot, std::string_view what) {
  if (!slot) {
    throw UsageError("no " + std::string(what) + " given");
  }
  if (slot->empty()) {
    throw UsageError("the " + std::string(what) + "'s name is empty");
  }
  return *slot;
}

std::string HelpHint(std::string_view program) {
  return "Try '" + std::string(program) + " --help'.";
}

int PrintUsageError(std::string_view program, std::string_view problem) {
  // A string_view need not end in a null, which %s relies on, hence the copy.
  const std::string name(program);
  std::fprintf(stderr, "%s: %s\n%s\n", name.c_str(),
               PrintableCause(problem, LocaleCharset()).c_str(), HelpHint(program).c_str());
  return kExitUsage;
}

}  // namespace vh::system
