#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace qiv {

// The raw command line: argv joined with single spaces, argv[0] included. A
// process the launcher starts itself gets its whole command line as argv[0],
// so joining gives back exactly the text its starter built.
std::string JoinCommandLine(int argc, const char* const* argv);

// This process's id.
int CurrentProcessId();

// The running executable's full path, and its file name.
std::string ExecutablePath();
std::string ExecutableBaseName();

// A path that opens the running program's own file, whatever its name in the
// folder it was started from names by now.
std::string RunningProgramFile();

// The program a command line names: the leading quoted path, or the text up
// to the first space.
std::string ProgramOfCommandLine(std::string_view command_line);

// Starts the program that leads command_line, handing it the whole text as its
// only argument. No shell is involved. Returns the child's pid, or -1 with
// errno telling why.
int StartProcess(const std::string& command_line);

// Starts program, handing it the whole command_line as its only argument, for
// a command line that does not lead with the program. Returns the pid, or -1
// with errno telling why (also when the program could not be run at all).
int StartProgram(const std::string& program, const std::string& command_line);

// Ends the process at once (SIGKILL); nothing happens for a pid of 0 or less.
void EndProcess(int pid);

// Gives the file its run permission (rwxr-xr-x); true when it has it.
bool MakeRunnable(const std::string& path);

// Ends the process at once with code, after what standard output and error
// still hold has been written.
[[noreturn]] void ExitProcess(int code);

// From now on a request to end (SIGTERM, as a session's end sends) runs
// before on the main loop first, then ends the process as the signal would
// have.
void RunBeforeTermination(std::function<void()> before);

}  // namespace qiv
