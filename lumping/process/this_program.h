// The program this process runs, to be started again: a many-basin run starts itself for each
// basin.
#pragma once

#include <filesystem>
#include <string>

namespace lumping::process {

// Notes how the program was started (its argv[0]), before anything changes the current directory:
// where the system cannot say which file this process runs (POSIX systems other than Linux), this
// is how it is found; a bare name is looked for along PATH, as the shell found it.
void remember_this_program(const char* argv0);

// The file to start: on Linux the running executable itself, even if its file was replaced
// meanwhile; on Windows the module's file; elsewhere argv[0] as it was resolved at start.
std::filesystem::path this_program();

// The variable through which a many-basin run tells each basin's process its own process id, so
// that the child knows it has that parent and ends with it.
inline constexpr const char* ParentVariable = "LUMP_PARENT";

// This process's id, as ParentVariable carries it.
std::string own_process_id();

// In a basin's process: whether ParentVariable names this process's parent (always true on
// Windows, which has no cheap way to ask, and where the parent's job object ends the child with
// it). On Linux the process is made to get SIGTERM when the parent ends, so that no basin goes on
// writing after the run that started it was killed; a process whose variable names another
// process than its parent was orphaned before it could ask, and must not run (the entry ends it).
bool started_by_parent();

// The argv[0] to give it, so that a process list shows it as it was started; empty when unknown,
// and on Windows, where a process is shown by its file.
const std::string& this_program_shown_name();

}  // namespace lumping::process
