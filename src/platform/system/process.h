#pragma once

#include <optional>
#include <string>

namespace vh::system {

/// Installs handlers for SIGINT, SIGQUIT, SIGTERM and SIGHUP that only
/// record the signal; SIGPIPE and SIGXFSZ are ignored (a write past the file-size
/// limit then fails with an error instead of ending the program). The
/// program notices the signal at its next check point and unwinds (removing
/// temporary files, restoring the terminal). A signal already ignored when
/// the program starts (nohup, a background job) stays ignored.
void InstallSignalHandlers();

/// The signal that asked the program to stop, or 0.
int PendingSignal();

/// "SIGINT", "SIGQUIT", "SIGTERM" or "SIGHUP" for the signals the handlers record,
/// else "a signal".
const char* SignalName(int signal_number);
/// Throws RunError(kInterrupted) when a signal asked the program to stop.
/// Called by readers, writers and the kit's waits.
void ThrowIfInterrupted();

/// The directory the running program's file is in (as /proc/self/exe
/// names it), nothing when that cannot be read.
std::optional<std::string> ProgramDirectory();

/// Starts the user's shell ($SHELL, else /bin/sh) with no command and waits
/// for it to end. Throws RunError(kCannotAccess) when it cannot be started.
void RunShell();

}  // namespace vh::system
