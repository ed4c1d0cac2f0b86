# The conditions the package raises. Each is an R error condition of a class of its own, so that
# callers can tell a file the run would not read from a stop of the run or a failed calendar call
# (tryCatch(..., wenlo_format_error = function(e) ...)), with what they need as its fields.

condition <- function(class, message, ..., call = NULL) {
  structure(class = c(class, "wenlo_error", "error", "condition"),
            list(message = message, call = call, ...))
}

# A file that does not read as the run reads it: lump's detail line without the program's name,
# "FILE:LINE: what was found"; `line` and `column` (the first column of the field that does not
# read) are NA where the problem is the file's length.
format_error <- function(path, line, column, what) {
  message <- if (is.na(line)) paste0(path, ": ", what) else paste0(path, ":", line, ": ", what)
  condition("wenlo_format_error", message, path = path, line = line, column = column,
            what = what)
}

# A file that could not be opened or read: the system's reason (or the I/O layer's own, for a
# file that is not a regular file or a line beyond its length limit) and the file's name.
file_error <- function(path, failure) {
  condition("wenlo_file_error", paste0(path, ": ", failure$text), path = path,
            status = failure$status)
}

# lump ended without writing OUTPUTDM.SUP.
lump_error <- function(stop, detail, status, stderr, directory) {
  message <- if (is.na(detail)) stop else paste0(stop, "\n", detail)
  condition("wenlo_lump_error", message, stop = stop, detail = detail, status = status,
            stderr = stderr, directory = directory)
}

calendar_error <- function(message, index) {
  condition("wenlo_calendar_error", message, index = index)
}
