\name{read_daily}
\alias{read_daily}
\alias{COLUMNS}
\alias{wenlo_format_error}
\alias{wenlo_file_error}
\alias{wenlo_finding}
\title{Read a Daily File as the Lumping Run Reads It}
\description{
  Reads a sub-basin's daily output file (\file{OUTPUTnn.SUP}) or the lumped file
  (\file{OUTPUTDM.SUP}): three header lines, then one record a line, the date
  \code{DDMMYYYY} in columns 1-8, then \code{RUNOFF}, \code{USZM}, \code{LSZM},
  \code{GROUND}, \code{SURFACE} and \code{SNOW} in 11 columns each.
}
\usage{
read_daily(path, on_bad_line = c("error", "stop"),
           on_finding = c("warn", "error", "ignore"))

COLUMNS
}
\arguments{
  \item{path}{the file's name (a leading \code{~} is expanded).}
  \item{on_bad_line}{what a line that does not read does: \code{"error"} signals a
    \code{wenlo_format_error}; \code{"stop"} ends the series there, as it ends the
    run's reading of the file.}
  \item{on_finding}{what a finding (below) does: \code{"warn"} signals a
    \code{wenlo_finding} warning for each; \code{"error"} signals a
    \code{wenlo_format_error} for the first; \code{"ignore"} signals none.}
}
\details{
  Each value is read by the field rules of the model's files: blanks anywhere in a
  field are ignored and an all-blank field reads as 0; without a decimal point the last
  four digits are the fraction; exponents are written with E or D, or as a sign alone;
  a short line reads as padded with blanks. The value is the single-precision number
  that the run adds, correctly rounded from the text, widened to a double exactly.

  Each record is dated on the day the run counts it on: the day and the month count on
  linearly from the month's start, so a record dated \code{30 2 1990} is 2 March 1990,
  and month 13 is January of the next year. Lines that the run leaves undated (blank,
  or dated in year 0 or before) are left out and counted.

  \code{COLUMNS} holds the names of the six values in the order of their columns.
}
\section{Findings}{
  What \command{lump} would say of the file if it were the only daily file of its
  basin (its first record and its last make the range), in \command{lump}'s words, one
  finding for each kind found, at the first line it is found on: lines longer than the
  record with more than blanks past column 74 (the fields are most likely shifted, and
  their digits run together); a number with a blank inside it on a line of another
  length than the record's, where the first record has none; a last line without a line
  end that is shorter than a record, with the field it cut; blank or year-0 lines;
  records out of order; days repeated; days missing between the first record and the
  last; records dated on no day of the calendar; records with a negative value; a header
  line that reads as a daily record (the header is most likely missing). The values are
  read all the same, as the field rules read them. Days missing against the other files
  of a basin, and what a missing or repeated day does to the lumped series, are for
  \code{\link{lump}} to say.

  Each finding is a warning condition of class \code{wenlo_finding} (also
  \code{warning}, \code{condition}) whose message is
  \code{"FILE:LINE: columns A-B: what"}, e.g.
  \code{"OUTPUT05.SUP:734: columns 31-41: the last line 734 has no line end and only 35
  of 74 columns, its missing columns read as blanks: LSZM's field (columns 31-41) is cut
  to ' 0.40'"}, with the fields \code{path}, \code{line}, \code{columns} (the first
  and the last) and \code{what}. The attribute \code{findings} holds them all, whatever
  \code{on_finding} is.
}
\value{
  A data frame with a \code{Date} column \code{date} and the six numeric columns of
  \code{COLUMNS}, one row per dated record, with the attributes \code{path},
  \code{header} (the three header lines as text in UTF-8; a byte that is not part of
  UTF-8 text, or a NUL, shows as U+FFFD), \code{undated_lines} (their count) and
  \code{stopped_at_line} (the number of the line that did not read, with
  \code{on_bad_line = "stop"}; else \code{NA}) and \code{findings} (a data frame of
  one finding a row: \code{path}, \code{line}, \code{first_column},
  \code{last_column}, \code{what}; no rows for a clean file).
}
\section{Conditions}{
  A line that does not read, or a file shorter than its three header lines, signals an
  error condition of class \code{wenlo_format_error} (also \code{wenlo_error},
  \code{error}, \code{condition}) whose message is that of \command{lump}'s detail line
  without the program's name, \code{"FILE:LINE: what was found"}, e.g.
  \code{"OUTPUT01.SUP:57: RUNOFF (columns 9-19) ' 0.1x34E+00' is unreadable"}. Its
  fields \code{path}, \code{line}, \code{column} (the first column of the field that
  does not read) and \code{what} say where; \code{line} and \code{column} are \code{NA}
  where the problem is the file's length. With \code{on_finding = "error"}, a finding
  signals it too, with the finding's message and its \code{columns} as a field.

  A file that cannot be opened or read signals a \code{wenlo_file_error} with the
  fields \code{path} and \code{status} (the system's error number; above 1000000 for
  the refusals of the I/O layer itself, a file that is not a regular file or a line longer
  than 1 MiB) and the message \code{"FILE: reason"}.
}
\seealso{\code{\link{read_basin}}, \code{\link{lump}}}
\examples{
path <- system.file("extdata", "basin", "OUTPUT01.SUP", package = "wenlo")
series <- read_daily(path)
head(series)
attr(series, "header")

# An unreadable line, caught.
bad <- tempfile()
writeLines(c("h", "h", "h", " 1 12000 0.1x34E+00"), bad)
tryCatch(read_daily(bad), wenlo_format_error = function(e) conditionMessage(e))
nrow(read_daily(bad, on_bad_line = "stop"))

# A last line cut short, found.
cut <- tempfile()
writeBin(charToRaw(paste0("h\nh\nh\n", " 1 12000 0.1000E+01 0.25")), cut)
withCallingHandlers(read_daily(cut), wenlo_finding = function(w) {
  message(conditionMessage(w))
  invokeRestart("muffleWarning")
})
attr(read_daily(cut, on_finding = "ignore"), "findings")
}
\keyword{file}
