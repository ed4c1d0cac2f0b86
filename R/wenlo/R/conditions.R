# The conditions the package raises. Each is an R error condition of a class of its own, so that
# callers can tell a file the run would not read from a stop of the run or a failed calendar call
# (tryCatch(..., wenlo_format_error = function(e) ...)), with what they need as its fields.

condition <- function(class, message, ..., call = NULL) {
  structure(class = c(class, "wenlo_error", "error", "condition"),
            list(message = message, call = call, ...))
}

# lump's detail line without the program's name, "FILE:LINE: what", with the columns of a
# finding after the line: "FILE:LINE: columns 31-41: what".
located <- function(path, line, what, columns = NULL) {
  if (is.na(line)) return(paste0(path, ": ", what))
  if (is.null(columns)) return(paste0(path, ":", line, ": ", what))
  paste0(path, ":", line, ": columns ", columns[[1L]], "-", columns[[2L]], ": ", what)
}

# A file that does not read as the run reads it, or (on_finding = "error") one the run would
# warn about: lump's detail line without the program's name, "FILE:LINE: what was found";
# `line` and `column` (the first column of the field that does not read) are NA where the
# problem is the file's length. A finding's `columns` are its first and last, else NULL.
format_error <- function(path, line, column, what, columns = NULL) {
  condition("wenlo_format_error", located(path, line, what, columns), path = path, line = line,
            column = column, what = what, columns = columns)
}

# What lump would say of a file that it reads but that is not as the model writes it: a warning
# of its own class, with its place as fields (`columns` its first and last, NULL for none).
finding_warning <- function(path, line, columns, what) {
  structure(class = c("wenlo_finding", "warning", "condition"),
            list(message = located(path, line, what, columns), call = NULL, path = path,
                 line = line, columns = columns, what = what))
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
