// The few system calls the I/O layer makes, behind one set of names: system_posix.cpp and
// system_windows.cpp each implement them for their platform, and nothing else in the layer
// includes a platform header for files.
#pragma once

#include <cstddef>
#include <string_view>

#include "io/units.h"

namespace wenlo::io::system {

#ifdef _WIN32
inline constexpr std::string_view LineEnd = "\r\n";
#else
inline constexpr std::string_view LineEnd = "\n";
#endif

// errno as a status: a failure without an error number is an I/O error.
Status last_error();

// Creates a file that must not exist yet, for writing; -1 with errno on failure. The descriptor
// is not inherited by programs started later.
int create_new(const char* name);
// Opens an existing regular file to read without blocking: a directory gives EISDIR, any other
// kind of file NotRegularFile.
Status open_regular(const char* name, int& descriptor);
long read(int descriptor, char* data, std::size_t size);
long write(int descriptor, const char* data, std::size_t size);
int close(int descriptor);
int sync(int descriptor);
int remove(const char* name);
// Gives `from` the name `to`, replacing a file of that name in one step.
int replace(const char* from, const char* to);

bool path_exists(const char* name);
bool is_directory(const char* name);
// Whether the directory holds an entry of that name, whatever it is, a dangling link too.
bool entry_there(const char* name);

long process_id();
bool process_is_gone(long id);
// A replacing write holds a lock on its temporary, so that a run that looks for temporaries
// left behind can tell a live one from a dead one.
void lock_for_writing(int descriptor);
// Removes a regular file that no process holds a lock on; false when it stays.
bool remove_if_unlocked(const char* name);

}  // namespace wenlo::io::system
