// The statistics on arbitrary log bytes: the scan of a week across the
// year's end (12/28/93 to 01/03/94), the JSON of each call and the three
// display files. Each JSON line must be one object of UTF-8 text with no
// raw control byte; each display file must hold only its own display codes
// (no caller's "@" or control byte gets in), CR LF lines no wider than 79
// columns, and no more rows than one screen; the web page must be UTF-8
// whose markup is all its own.
#include <cctype>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "board/hide_list.h"
#include "board/scan_days.h"
#include "board/scanner.h"
#include "fuzz_checks.h"
#include "platform/failure/run_error.h"
#include "platform/files/reading/text_reader.h"
#include "platform/text/utf8.h"
#include "stats/call_json.h"
#include "stats/call_tally.h"
#include "stats/stats_html.h"
#include "stats/stats_pages.h"
#include "stats/stats_window.h"

namespace {

using vh::fuzz::Fail;

void CheckJson(const std::string& line) {
  if (!line.starts_with("{\"date\":\"") || !line.ends_with("}")) {
    Fail(("a JSON line that is no object: " + line).c_str());
  }
  for (std::string_view rest = line; !rest.empty();) {
    const vh::Utf8Char c = vh::DecodeUtf8(rest);
    if (c.status != vh::Utf8Status::kCharacter || c.code_point < 0x20) {
      Fail(("a JSON line with a control byte or a byte that is not UTF-8: " + line).c_str());
    }
    rest.remove_prefix(c.length);
  }
}

bool IsCode(std::string_view code) {
  if (code == "NOPAUSE" || code == "CLS" || code == "PAUSE") {
    return true;
  }
  const auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
  return code.size() == 2 && hex(code[0]) && hex(code[1]);
}

void CheckPage(const std::string& page) {
  std::size_t columns = 0;
  std::size_t rows = 0;
  for (std::size_t k = 0; k < page.size(); ++k) {
    const char c = page[k];
    if (c == '@') {
      const std::size_t end = page.find('@', k + 1);
      if (end == std::string::npos || !IsCode(std::string_view(page).substr(k + 1, end - k - 1))) {
        Fail("a display file with an @ that starts no code of its own");
      }
      k = end;
    } else if (c == '\r') {
      if (k + 1 >= page.size() || page[k + 1] != '\n') {
        Fail("a CR without its LF in a display file");
      }
      ++k;
      ++rows;
      columns = 0;
    } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      Fail("a control byte in a display file");
    } else if (++columns > 79) {
      Fail("a display file's row wider than 79 columns");
    }
  }
  if (rows > 24) {
    Fail("a display file of more rows than one screen");
  }
}

// The web page: UTF-8 without control characters (line ends aside), and
// nothing of the log ever markup: every "<" begins one of the page's own
// tags, every "&" one of the four entities the escaping writes.
void CheckWebPage(const std::string& page) {
  for (std::string_view rest = page; !rest.empty();) {
    const vh::Utf8Char c = vh::DecodeUtf8(rest);
    if (c.status != vh::Utf8Status::kCharacter || (c.code_point < 0x20 && c.code_point != '\n') ||
        (c.code_point >= 0x7F && c.code_point < 0xA0)) {
      Fail("a web page with a control character or a byte that is not UTF-8");
    }
    rest.remove_prefix(c.length);
  }
  for (std::size_t k = 0; (k = page.find_first_of("<&", k)) != std::string::npos; ++k) {
    const std::string_view at = std::string_view(page).substr(k);
    const bool tag = at.size() > 1 && (std::islower(static_cast<unsigned char>(at[1])) != 0 ||
                                       at[1] == '/' || at[1] == '!');
    const bool entity = at.starts_with("&amp;") || at.starts_with("&lt;") ||
                        at.starts_with("&gt;") || at.starts_with("&quot;");
    if (at[0] == '<' ? !tag || at.starts_with("<script") : !entity) {
      Fail("a web page with markup or an entity that the page does not write itself");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view log(reinterpret_cast<const char*>(data), size);
  const vh::stats::StatsWindow window = vh::stats::StatsWindow::Ending({1994, 1, 3}, 7);
  vh::board::ScanDays days = vh::board::ScanDays::Window(window.days);
  vh::board::HideList hide = vh::board::HideList::FromBytes("SYSOP\r\n");
  vh::files::TextReader reader(std::make_unique<vh::files::MemorySource>(log),
                               size % 2 == 0 ? vh::files::TextReader::kDefaultBlockSize : 7);
  vh::stats::CallTally tally(window.days.size());
  std::string today;  // today's rows of the web page
  try {
    vh::board::ScanActivityLog(
        reader, days, hide,
        [&](const vh::board::CallRecord& call) {
          if (call.day < 0 || static_cast<std::size_t>(call.day) >= window.days.size()) {
            Fail("a call of no day of the window");
          }
          tally.Add(call);
          if (static_cast<std::size_t>(call.day) + 1 == window.days.size()) {
            today += vh::stats::TodayRow(call);
          }
          CheckJson(vh::stats::CallJson(call, window.days[static_cast<std::size_t>(call.day)],
                                        "ACTIVITY.001"));
        },
        [](const vh::board::MalformedRecord& record) {
          if (record.line < 1 || record.cause.empty()) {
            Fail("a malformed record without its line or cause");
          }
        });
  } catch (const vh::RunError&) {
    // The reader's errors pass through; a malformed record never comes here.
  }
  for (const std::string& page : {vh::stats::DailyPage("Gullmere", window, tally),
                                  vh::stats::HoursPage("Gullmere", window, tally),
                                  vh::stats::TopPage("Gullmere", window, tally, 15)}) {
    CheckPage(page);
  }
  const vh::stats::StatsPageFacts facts{
      .bbs_name = "Gullmere <&>", .window = window, .tally = tally, .top_count = 15, .made = 1};
  CheckWebPage(vh::stats::StatsPageTop(facts) + today + vh::stats::StatsPageEnd(facts));
  return 0;
}
