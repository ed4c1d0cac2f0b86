\name{datesequence}
\alias{datesequence}
\alias{sequencedate}
\alias{juliandaytoseqnum}
\alias{seqnumtojulianday}
\alias{daysinmonth}
\alias{islastdayofmonth}
\alias{wenlo_calendar_error}
\title{The Model's Calendar on Day Sequence Numbers}
\description{
  The calendar of the model's utility library: dates as day sequence numbers, counted
  from 1 March of year 0 (day 1) in the Gregorian calendar, days of the year and the
  lengths of months. Each function is vectorised over its arguments, which recycle as
  in R's arithmetic; an \code{NA} argument gives an \code{NA} result.
}
\usage{
datesequence(day, month, year)
sequencedate(seqnum)
juliandaytoseqnum(year, julianday)
seqnumtojulianday(seqnum)
daysinmonth(month, year)
islastdayofmonth(day, month, year)
}
\arguments{
  \item{day, month, year}{the date's day of the month, month and year, whole numbers.
    Day and month are not range-tested: day 0 is the last day of the month before,
    month 13 is January of the next year.}
  \item{seqnum}{day sequence numbers, from 0 up.}
  \item{julianday}{the day of the year (1 January is 1), not range-tested.}
}
\value{
  \code{datesequence}, \code{juliandaytoseqnum}: the day sequence numbers, an integer
  vector. \code{sequencedate}: a data frame of the integer columns \code{day},
  \code{month} and \code{year}. \code{seqnumtojulianday}: a data frame of
  \code{julianday} and \code{year}. \code{daysinmonth}: the number of days of each
  month. \code{islastdayofmonth}: a logical vector.
}
\section{Conditions}{
  An element whose call fails (a year of 0 or less, a negative day sequence number), or
  an argument that is no whole number within 32 bits, signals an error condition of
  class \code{wenlo_calendar_error} (also \code{wenlo_error}, \code{error},
  \code{condition}) whose message is the library's, e.g. \code{"Year .LE. BaseYear"},
  and whose field \code{index} is the element's index; the first such element ends the
  call.
}
\seealso{\code{\link{qtrmonnumber}}, \code{\link{getnumyears}}}
\examples{
datesequence(1, 1, 2000)                  # 730426
datesequence(1:3, 1, 2000)
sequencedate(730426 + 0:2)
datesequence(30, 2, 1990) == datesequence(2, 3, 1990)
daysinmonth(1:12, 2000)
# R's Date from a day sequence number:
as.Date(730426 - datesequence(1, 1, 1970), origin = "1970-01-01")
tryCatch(datesequence(1, 1, 0), wenlo_calendar_error = function(e) conditionMessage(e))
}
\keyword{chron}
