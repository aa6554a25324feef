#pragma once

#include <string>

#include "config/places.h"
#include "config/update_log.h"

namespace qiv {

// The command line a new build is started with: "-d " and the target path,
// whole and unquoted.
std::string HandOverCommandLine(const std::string& target);

// Makes the file open at the descriptor program runnable, starts that very
// file with the hand-over command line for target, and ends this process with
// code 0. When it cannot be started (a folder mounted without the right to
// run programs, say), the reason goes to log and false is returned: the
// launcher carries on as it is.
bool StartHandOver(int program, const std::string& target, const UpdateLog& log);

// The "-d" role: copies the running executable over the target named by the
// command line, logs the outcome to the installation's update log and starts
// the copy, which ends this process. Returns when there is nothing to hand
// over ("-d" alone) or the copy failed; the start then carries on as a launcher.
void RunHandOver(const std::string& command_line, const Places& places);

}  // namespace qiv
