// Root's reading of what a child that read a board as its user sends back,
// on arbitrary bytes: it never crashes and either refuses the text
// (UnitsError) or gives facts whose every path is absolute, plain and free
// of control bytes, which written out again read back to the same text.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_checks.h"
#include "units/facts_text.h"
#include "units/unit_texts.h"

namespace {

using vh::fuzz::Fail;
using vh::units::BoardFacts;
using vh::units::UnitsError;

void CheckPath(const std::string& path) {
  if (path.empty() || path.front() != '/' || path.size() > vh::units::kMaxFactsPath) {
    Fail("a path read back is not absolute or too long");
  }
  if (std::any_of(path.begin(), path.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; })) {
    Fail("a path read back holds a control byte");
  }
  if (path != "/" &&
      (path.back() == '/' || path.find("//") != std::string::npos ||
       path.find("/./") != std::string::npos || path.find("/../") != std::string::npos ||
       path.ends_with("/.") || path.ends_with("/.."))) {
    Fail("a path read back is not plain");
  }
}

std::vector<std::string> PathsOf(const BoardFacts& facts) {
  std::vector<std::string> paths = {facts.config.path, facts.board_dir.path, facts.bulletin_path,
                                    facts.bulletin_dir.path};
  for (const auto* file : {&facts.bulletin, &facts.hide_list}) {
    if (*file) {
      paths.push_back((*file)->path);
    }
  }
  for (const auto* places : {&facts.logs, &facts.log_dirs}) {
    for (const auto& place : *places) {
      paths.push_back(place.path);
    }
  }
  if (facts.page) {
    paths.push_back(facts.page->path);
  }
  if (!facts.made_page_dir.empty()) {
    paths.push_back(facts.made_page_dir);
  }
  return paths;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(bytes), size);
  BoardFacts facts;
  try {
    vh::units::ReadFactsText(text, facts);
  } catch (const UnitsError&) {
    return 0;
  }
  for (const std::string& path : PathsOf(facts)) {
    CheckPath(path);
  }
  if (facts.config.mode > 07777 ||
      facts.logs.size() + facts.log_dirs.size() > vh::units::kMaxWatchedPlaces) {
    Fail("facts read back past their bounds");
  }
  const std::string again = vh::units::WriteFactsText(facts);
  BoardFacts reread;
  try {
    vh::units::ReadFactsText(again, reread);
  } catch (const UnitsError&) {
    Fail("facts written out again do not read back");
  }
  if (vh::units::WriteFactsText(reread) != again) {
    Fail("facts change when written out and read again");
  }
  return 0;
}
