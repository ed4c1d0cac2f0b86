\name{read_daily}
\alias{read_daily}
\alias{COLUMNS}
\alias{wenlo_format_error}
\alias{wenlo_file_error}
\title{Read a Daily File as the Lumping Run Reads It}
\description{
  Reads a sub-basin's daily output file (\file{OUTPUTnn.SUP}) or the lumped file
  (\file{OUTPUTDM.SUP}): three header lines, then one record a line, the date
  \code{DDMMYYYY} in columns 1-8, then \code{RUNOFF}, \code{USZM}, \code{LSZM},
  \code{GROUND}, \code{SURFACE} and \code{SNOW} in 11 columns each.
}
\usage{
read_daily(path, on_bad_line = c("error", "stop"))

COLUMNS
}
\arguments{
  \item{path}{the file's name (a leading \code{~} is expanded).}
  \item{on_bad_line}{what a line that does not read does: \code{"error"} signals a
    \code{wenlo_format_error}; \code{"stop"} ends the series there, as it ends the
    run's reading of the file.}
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
\value{
  A data frame with a \code{Date} column \code{date} and the six numeric columns of
  \code{COLUMNS}, one row per dated record, with the attributes \code{path},
  \code{header} (the three header lines as text in UTF-8; a byte that is not part of
  UTF-8 text, or a NUL, shows as U+FFFD), \code{undated_lines} (their count) and
  \code{stopped_at_line} (the number of the line that did not read, with
  \code{on_bad_line = "stop"}; else \code{NA}).
}
\section{Conditions}{
  A line that does not read, or a file shorter than its three header lines, signals an
  error condition of class \code{wenlo_format_error} (also \code{wenlo_error},
  \code{error}, \code{condition}) whose message is that of \command{lump}'s detail line
  without the program's name, \code{"FILE:LINE: what was found"}, e.g.
  \code{"OUTPUT01.SUP:57: RUNOFF (columns 9-19) ' 0.1x34E+00' is unreadable"}. Its
  fields \code{path}, \code{line}, \code{column} (the first column of the field that
  does not read) and \code{what} say where; \code{line} and \code{column} are \code{NA}
  where the problem is the file's length.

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
}
\keyword{file}
