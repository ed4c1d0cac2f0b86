\name{qtrmonnumber}
\alias{qtrmonnumber}
\alias{enddayofqtrmon}
\alias{isfirstdayofqtrmon}
\alias{islastdayofqtrmon}
\alias{firstdayofqtrmon}
\alias{lastdayofqtrmon}
\title{Quarter-Months}
\description{
  The quarter-months of the model's calendar: each month is split into four, days 1-7,
  8-14, 15-21 and 22 to the end in a month of 28 or 29 days, and days 1-8, 9-15, 16-23
  and 24 to the end in a month of 30 or 31 days. Vectorised as
  \code{\link{datesequence}} is.
}
\usage{
qtrmonnumber(day, month, year)
enddayofqtrmon(month_length, qtrmon)
isfirstdayofqtrmon(day, month, year)
islastdayofqtrmon(day, month, year)
firstdayofqtrmon(day, month, year)
lastdayofqtrmon(day, month, year)
}
\arguments{
  \item{day, month, year}{the date, as for \code{\link{datesequence}}.}
  \item{month_length}{the number of days of a month, 28 to 31.}
  \item{qtrmon}{the quarter-month, 1 to 4.}
}
\value{
  \code{qtrmonnumber}: the quarter-month (1 to 4) that holds each day; day 0 or less
  gives 1. \code{enddayofqtrmon}: the last day of the quarter-month in a month of that
  length; 0 for quarter-month 0, and for a number outside 0 to 4.
  \code{isfirstdayofqtrmon}, \code{islastdayofqtrmon}: whether the day begins (ends) a
  quarter-month; day 1 always begins one. \code{firstdayofqtrmon},
  \code{lastdayofqtrmon}: the day of the month on which the day's quarter-month begins
  (ends).
}
\section{Conditions}{
  As for \code{\link{datesequence}}, a \code{wenlo_calendar_error}. Where there is no
  answer, for which the library's routine would hand back the result of an earlier
  call, the element fails too: a day beyond the end of its month in
  \code{qtrmonnumber}, a month length outside 28 to 31 in \code{enddayofqtrmon}.
}
\seealso{\code{\link{datesequence}}, \code{\link{getnumqtrmons}}}
\examples{
qtrmonnumber(1:31, 1, 2000)
enddayofqtrmon(28:31, 4)
firstdayofqtrmon(20, 2, 2001)
}
\keyword{chron}
