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
read_area(path, on_finding = c("warn", "error", "ignore"))
read_basin(dir, on_bad_line = c("error", "stop"),
           on_finding = c("warn", "error", "ignore"))
}
\arguments{
  \item{path}{the parameter file's name.}
  \item{dir}{the basin's directory.}
  \item{on_bad_line}{as for \code{\link{read_daily}}, for each daily file.}
  \item{on_finding}{as for \code{\link{read_daily}}, for each file: \code{"warn"}
    signals a \code{\link[=read_daily]{wenlo_finding}} warning for each finding,
    \code{"error"} a \code{wenlo_format_error} for the first, \code{"ignore"} none.}
}
\value{
  \code{read_area}: the area, the single-precision number the run reads, widened to a
  double. A file without a line 2, or a line 2 that holds no area, signals a
  \code{\link[=read_daily]{wenlo_format_error}}.

  \code{read_basin}: a list of \code{areas}, a numeric vector named by sub-basin number
  (\code{"1"}, \code{"3"}, ...), and \code{daily}, a list of the daily series as
  \code{\link{read_daily}} reads them, named likewise. A file that is there but cannot
  be read (also a dangling link) signals the reader's condition, as the run stops on it.
  A \code{dir} that is not there, or is not a directory, signals a
  \code{\link[=read_daily]{wenlo_file_error}} with the system's reason, as
  \command{lump -C} refuses it; one that is not a single, non-empty character string is
  an error saying so.
}
\section{Findings}{
  \code{read_area} says, in \command{lump}'s words, what \command{lump} says of line 2:
  that it holds more than one number (the file's title line is most likely missing, and
  the line of the model's constants was read, \code{"   0.2500   1.2000"} as 0.25001),
  that the area's digits are split by blanks, which read as one number, or that the area
  is written without a decimal point (\code{"          310"} reads as 0.00031 by the six
  implied decimals). The message is \code{"FILE:2: columns A-B: what"}; the area
  returned is the one the run reads all the same.

  \code{read_basin} says each file's findings as \code{read_area} and
  \code{\link{read_daily}} do. What only a run finds against the other files of the
  basin (days missing from the common range, a sub-basin without a daily file, an area
  of 0) is for \code{\link{lump}} to say.
}
\seealso{\code{\link{read_daily}}, \code{\link{lump}}}
\examples{
basin <- read_basin(system.file("extdata", "basin", package = "wenlo"))
basin$areas
sapply(basin$daily, function(series) mean(series$RUNOFF))
}
\keyword{file}
