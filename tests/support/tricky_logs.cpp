/*
 * Builds a table of small logs from two ready call records, separators and odd lines, each log
 * with its own irregularity. The records hold @TODAY@ and @YESTERDAY@ in place of dates, and
 * TrickyLogs passes every finished text through DateLog with one fixed day. The exact bytes are
 * the point, so line ends are written out as CR and LF, and control bytes are put in by hand.
 */
#include "support/tricky_logs.h"

#include "support/sample_log.h"

namespace vh::testing {

using namespace std::string_literals;

// Has no separator of its own, so that a case can put a whole one, a broken one or none before it.
// The times agree: 14:22 to 14:40 is the 18 minutes logged.
const std::string kTrickyCall =
    "14:22 JOHN SMITH [3] x ANYTOWN, FL at 2400 bps on @TODAY@\r\n"
    "14:25 UPLOADED FOO.ZIP\r\n"
    "14:40 Signed off NORMALLY. Time Logged: 18 with 42 left\r\n"
    "14:40 READY FOR CALLS\r\n";
// The same shape for a call that is not of today: 09:00 to 09:10 is the 10 minutes logged.
const std::string kTrickyOld =
    "09:00 OLD TIMER [9] x SPRINGFIELD, IL at 9600 bps on @YESTERDAY@\r\n"
    "09:05 Batch download of BAR.ZIP\r\n"
    "09:10 Off by DROPPING CARRIER. Time Logged: 10 with 50 left\r\n"
    "09:10 READY FOR CALLS\r\n";

std::vector<Case> TrickyLogs() {
  // Must stay 3 December 1993: one case splits today's date with a NUL, so it spells 12/03/93 by
  // hand instead of using @TODAY@.
  const system::Date today{1993, 12, 3};
  const auto dated = [&](const std::string& text) { return DateLog(text, today); };
  // Forty hyphens without a line end, for the cases that follow them with a lone CR, an LF CR or
  // nothing.
  const std::string kSep(40, '-');
  const std::string kCall = kTrickyCall;
  const std::string kOld = kTrickyOld;
  const std::string sep = kSep + "\r\n";
  // The s suffix keeps a NUL and what follows it; a plain literal made into a string would end
  // there. In 12/0\0003/93 the escape takes three octal digits, so the 3 after it still belongs to
  // the date.
  return {
      {"plain records of two days", dated(sep + kOld + sep + kOld + sep + kCall + sep + kCall)},
      {"a NUL inside a separator",
       dated(sep + kOld + std::string(20, '-') + '\0' + std::string(20, '-') + "\r\n" + kCall)},
      {"a NUL inside READY FOR CALLS and inside today's date",
       dated(sep + "09:00 OLD [9] x A at 2400 bps on @YESTERDAY@\r\n09:10 READY FOR\0 CALLS\r\n"s +
             sep + "14:22 JOHN [3] x ANYTOWN at 2400 bps on 12/0\0003/93\r\n"s +
             "14:40 Signed off NORMALLY. Time Logged: 18 with 42 left\r\n")},
      {"a Ctrl-Z while looking for a record ends the log",
       dated(sep + kCall + "junk\r\n\x1A" + sep + kCall)},
      {"a Ctrl-Z inside a separator",
       dated(sep + kCall + std::string(20, '-') + "\x1A" + kSep + "\r\n" + kCall)},
      {"READY FOR CALLS and today's date in one line: a new record is looked for",
       dated(sep + "00:01 READY FOR CALLS on @TODAY@\r\n" + kCall + sep + kCall)},
      {"an event line ending in today's date after yesterday's header",
       dated(sep + "09:00 OLD TIMER [9] x SPRINGFIELD, IL at 9600 bps on @YESTERDAY@\r\n" +
             "09:02 NEW [1] x THERE at 1200 bps on @TODAY@\r\n" +
             "09:10 Signed off NORMALLY. Time Logged: 10 with 50 left\r\n")},
      {"LFs as data: a CR after them does not end the line",
       dated(sep + kOld + "a\n\rREADY FOR CALLS\n\r" + sep + "x\n" + kCall + sep +
             "14:22 JANE [3] x TOWN at 2400 bps on \n\r@TODAY@\r\n" + kCall + "\n" + sep + kCall)},
      {"LFs as data right after the separator and READY FOR CALLS: their CRs end no line",
       dated(sep + kOld + kSep + "\n\r14:22 A [3] x B at 2400 bps on @TODAY@\r\n" + kOld + sep +
             "09:00 OLD [9] x A at 2400 bps on @YESTERDAY@\r\n09:10 READY FOR CALLS\n\r" + kSep +
             "\r\n" + kCall)},
      {"a long run of hyphens and a separator after text on its line",
       dated(std::string(90, '-') + "\r\n" + kCall + "x " + kSep + "\r\n" + kCall)},
      {"lone CRs, empty lines and LF CR line ends",
       dated("\r\r\n\r\n" + kSep + "\r" + kOld + "\r\n\r\n" + kSep + "\n\r" + kCall + "\r\r" + sep +
             "\n" + kCall)},
      {"a hidden caller and a dated line that is no date",
       dated(sep + "14:00 HIDDEN ONE [1] x X at 2400 bps on @TODAY@\r\n" + kCall + sep +
             "14:01 99/99/99\r\n1a/03/93\r\n" + kCall)},
      {"a malformed header of today after many lines names its line",
       dated(sep + kOld + sep + kOld + sep + kOld + sep + "14:22 NO BRACKET x on @TODAY@\r\n")},
      {"a NUL between a line's CR and its LF",
       dated(sep + kOld + "x\r" + std::string(1, '\0') + "\n" + sep +
             "14:22 NUL [3] x TOWN at 2400 bps on @TODAY@\r\0\n"s + kCall)},
      {"a call still on line at the end, its header the last line without CR",
       dated(sep + kCall + sep + kOld + sep + "14:50 LAST [3] x TOWN at 2400 bps on @TODAY@")},
  };
}

}  // namespace vh::testing
