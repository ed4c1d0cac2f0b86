// File operations on whole files named by the caller: rename by copying, rename through the
// command interpreter, delete, and the cancel-request probe.
//
// Trailing blanks are not part of a name: every routine drops them before it uses the name, to
// open a file, in a command or in a message. Outcomes go through errorprocess::ErrorLevel and
// ErrorMessage (messages are cut at 255 characters). Free units are found by stepping down from
// a fixed number while the I/O layer has the unit in use.
#pragma once

#include <string_view>

namespace wenloutil {

// Gives the file `oldname` the name `newname` by copying its bytes into a new file of that name
// and deleting the old one; a file of the new name is replaced. Sets `success` and ErrorLevel 0
// on success. Failures (ErrorLevel 1; the source file is left as it was in every case):
//   "Error opening <old> for rename."    the source cannot be opened
//   "Cannot rename <old> to <new>: both name the same file."
//   "Unit nnnn was already OPEN!"         the registry refused a unit (success is not written;
//                                         the files opened so far stay open)
//   "File I/O error while renaming file." a write failed, also the last one, which the I/O layer
//                                         makes when it closes the new file (both files stay
//                                         open and registered, the partial new file is kept)
//   "File Error: <reason>"                a read failed (the new file is deleted)
// A failure of the other steps (deleting an older file of the new name, creating the new file,
// closing the old one, deleting it afterwards) ends the run with the I/O layer's report.
void renamefile(std::string_view oldname, std::string_view newname, bool& success);

// Gives the file `oldname` the name `newname` through the command interpreter, with the command
// lines "IF EXIST <new> DEL <new> > NUL" and then "REN <old> <new> > NUL"; when the old name has a
// directory part, REN renames in that directory and DEL names the new name there. `success` is
// true once both were handed over, whatever they did. It is false, and nothing is run, when a
// name is empty, holds a blank after its first non-blank character, a control character or any
// of & | < > ^ % " ( ) * ? , ; = (and / on Windows, where it starts a switch), or when a command
// line would not fit in 100 characters. It is false as well, nothing is run and ErrorMessage says
// why, when the rename would lose a file:
//   "Cannot rename <old> to <new>: the new name has a directory part."   (\ and / elsewhere,
//                                                                          \ and : on Windows)
//   "Cannot rename <old> to <new>: <old> does not exist."
//   "Cannot rename <old> to <new>: both name the same file."
// ErrorLevel is 0 afterwards in every case.
void rename_system(std::string_view oldname, std::string_view newname, bool& success);

// Deletes the file when it exists; a name that has no entry at all is no error. ErrorLevel 1 with
// "Error deleting <name>" when it cannot be deleted (also a directory, a FIFO or a link to
// nothing, which are left as they are) or no unit from 999 down to 100 is free.
void deletefile(std::string_view filename);

// Whether the user asked to stop: true, with ErrorLevel -99, while a file CANCEL.INT can be
// opened in the current directory; the file is neither read nor removed. Else false, ErrorLevel 0.
bool userwantstocancel();

}  // namespace wenloutil
