#!/usr/bin/env python3
"""wenlo.read_daily against pandas.read_fwf on the same daily file, side by side.

    PYTHONPATH=build/default/python python3 bench/python_read_benchmark.py FILE [REPEATS]

FILE is a daily file, for example the OUTPUT01.SUP of `build/default/bench/generate_basin DIR
36525 1` (100 years). Each reader reads the whole file REPEATS times (default 20; read_fwf 5
times, as it is slow); the best time of each is shown, with the ratio to read_fwf. The values
read_fwf gets wrong (it knows no implied decimals, D exponents, exponents of a sign alone or
blanks inside a number) are counted against wenlo's.
"""
import sys
import time

import numpy as np
import pandas as pd

import wenlo

COLSPECS = [(0, 2), (2, 4), (4, 8)] + [(8 + 11 * i, 19 + 11 * i) for i in range(6)]


def read_fwf(path):
    """What a user writes with pandas alone: the fixed columns, the date from its three fields."""
    frame = pd.read_fwf(path, colspecs=COLSPECS, skiprows=3, header=None,
                        names=["day", "month", "year", *wenlo.COLUMNS])
    frame.index = pd.to_datetime(frame[["year", "month", "day"]])
    return frame[list(wenlo.COLUMNS)]


def best(function, repeats):
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        function()
        times.append(time.perf_counter() - start)
    return min(times)


def main():
    if len(sys.argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    path = sys.argv[1]
    repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    frame = wenlo.read_daily(path)  # also the first import of pandas' own parts
    runs = {
        "wenlo.read_daily (DataFrame)": (lambda: wenlo.read_daily(path), repeats),
        "wenlo.read_daily (as_frame=False)": (lambda: wenlo.read_daily(path, as_frame=False),
                                              repeats),
        "pandas.read_fwf": (lambda: read_fwf(path), max(1, repeats // 4)),
    }
    results = {name: best(function, count) for name, (function, count) in runs.items()}
    slowest = results["pandas.read_fwf"]
    print(f"{path}: {len(frame)} records")
    for name, seconds in results.items():
        print(f"  {name:36s} {seconds * 1000:9.2f} ms  {slowest / seconds:7.1f}x read_fwf")
    # What read_fwf leaves as text (a D exponent, ...) is no number at all; the rest may still
    # be a different number (implied decimals, blanks inside a number).
    other = read_fwf(path).apply(pd.to_numeric, errors="coerce").astype("float32").to_numpy()
    unread = int(np.count_nonzero(np.isnan(other)))
    different = int(np.count_nonzero(~np.isnan(other) & (other != frame.to_numpy())))
    print(f"  values read_fwf leaves as text: {unread}, reads as another number: {different}, "
          f"of {frame.size}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
