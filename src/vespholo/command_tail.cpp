#include "vespholo/command_tail.h"

#include "platform/text/byte_text.h"

namespace vh::app {

std::string CommandTail(int argc, const char* const* argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) {
      tail += ' ';
    }
    tail += argv[i];
  }
  return str::LTrim(tail);
}

bool IsSetupTail(std::string_view tail) {
  return str::UpperCaseAscii(tail) == "SETUP";
}

}  // namespace vh::app
