#pragma once

namespace vh::app {

/// The text `vespholo --help` prints.
const char* UsageText();
/// The program's version, e.g. "2.0.0".
const char* VersionText();

}  // namespace vh::app
