\name{getnumyears}
\alias{getnumyears}
\alias{getnummonths}
\alias{getnumqtrmons}
\alias{getnumweeks}
\title{Counts of Whole Periods}
\description{
  The number of whole calendar years, calendar months, quarter-months and 7-day weeks
  from a start day to an end day, both given as day sequence numbers and both included.
  Vectorised as \code{\link{datesequence}} is.
}
\usage{
getnumyears(start, end)
getnummonths(start, end)
getnumqtrmons(start, end)
getnumweeks(start, end)
}
\arguments{
  \item{start, end}{the first and the last day, day sequence numbers.}
}
\value{
  Integer vectors of counts. A span that holds no whole period may count 0 or less;
  \code{getnumweeks} counts the weeks from the start day, 0 for a span shorter than a
  week.
}
\section{Conditions}{
  As for \code{\link{datesequence}}, a \code{wenlo_calendar_error}.
}
\seealso{\code{\link{datesequence}}, \code{\link{qtrmonnumber}}}
\examples{
start <- datesequence(1, 1, 2000)
end <- datesequence(31, 12, 2001)
c(years = getnumyears(start, end), months = getnummonths(start, end),
  quarter_months = getnumqtrmons(start, end), weeks = getnumweeks(start, end))
}
\keyword{chron}
