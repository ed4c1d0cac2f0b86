\name{wenlo-package}
\alias{wenlo-package}
\alias{wenlo}
\docType{package}
\title{The Files of a Basin, Their Lumping and the Model's Calendar}
\description{
  The readers of the lumping program \command{lump} itself, for R: a daily file
  (three header lines, then one fixed-column record a day) is read by the same field
  rules and the same fast paths as the lumping run, so that implied decimals, D and E
  exponents, exponents of a sign alone (\code{1.5+3}) and blanks inside a number read
  as the model means them, every value is the single-precision number the run adds
  (widened to a double), and every record is dated on the day the run counts it on.
  \code{read.fwf} reads none of these as the model means them. A file that reads but is
  not as the model writes it (shifted fields, a last line cut short, a repeated day, a
  parameter file without its title line, ...) gives a \code{wenlo_finding} warning in
  \command{lump}'s words, with the line and the columns.

  \describe{
    \item{\code{\link{read_daily}}}{a daily file as a data frame}
    \item{\code{\link{read_area}}, \code{\link{read_basin}}}{the areas and the daily
      series of a basin's sub-basins}
    \item{\code{\link{lump}}}{runs \command{lump} on a basin and returns the lumped series}
    \item{\code{\link{datesequence}} and the others of its page,
      \code{\link{qtrmonnumber}} and the quarter-month functions,
      \code{\link{getnumyears}} and the counts of whole periods}{the model's calendar on
      day sequence numbers (1 March of year 0 is day 1), vectorised}
  }
}
\details{
  The package is built with the lumping program and links its libraries; its
  functions share their process-wide state (the table of open files, the record read
  path, the calendar's error state), which each call leaves as it found it.
}
\seealso{\code{\link{read_daily}}, \code{\link{lump}}, \code{\link{datesequence}}}
\keyword{package}
