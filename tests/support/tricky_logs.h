#pragma once

#include <string>
#include <vector>

// Small activity logs that hold each of the shapes a scan must read as
// one line at a time reads them: NULs and Ctrl-Z, LFs as data, lone CRs,
// lines that are both a separator and a header, a malformed header of
// today, a call still on line. Their today is 12/03/93.
namespace vh::testing {

/// A call of @TODAY@ and one of @YESTERDAY@, each with its READY FOR CALLS
/// (dated by DateLog).
extern const std::string kTrickyCall;
extern const std::string kTrickyOld;

/// A log and what it is.
struct Case {
  const char* what;
  std::string log;
};

/// The logs, dated for 12/03/93.
std::vector<Case> TrickyLogs();

}  // namespace vh::testing
