\name{read_area}
\alias{read_area}
\alias{read_basin}
\title{Read the Areas and Daily Series of a Basin}
\description{
  \code{read_area} reads the area of a sub-basin's parameter file
  (\file{Paramnn.SUP}) as the run reads it: line 2, columns 1-13, with six implied
  decimals. \code{read_basin} reads every parameter file \file{Param01.SUP} to
  \file{Param22.SUP} and every daily file \file{OUTPUT01.SUP} to \file{OUTPUT22.SUP}
  that a basin directory holds.
}
\usage{
read_area(path)
read_basin(dir, on_bad_line = c("error", "stop"))
}
\arguments{
  \item{path}{the parameter file's name.}
  \item{dir}{the basin's directory.}
  \item{on_bad_line}{as for \code{\link{read_daily}}, for each daily file.}
}
\value{
  \code{read_area}: the area, the single-precision number the run reads, widened to a
  double. A file without a line 2, or a line 2 that holds no area, signals a
  \code{\link[=read_daily]{wenlo_format_error}}.

  \code{read_basin}: a list of \code{areas}, a numeric vector named by sub-basin number
  (\code{"1"}, \code{"3"}, ...), and \code{daily}, a list of the daily series as
  \code{\link{read_daily}} reads them, named likewise. A file that is there but cannot
  be read (also a dangling link) signals the reader's condition, as the run stops on it.
}
\seealso{\code{\link{read_daily}}, \code{\link{lump}}}
\examples{
basin <- read_basin(system.file("extdata", "basin", package = "wenlo"))
basin$areas
sapply(basin$daily, function(series) mean(series$RUNOFF))
}
\keyword{file}
