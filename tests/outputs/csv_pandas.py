#!/usr/bin/env python3
"""lump --csv read by pandas.read_csv with parse_dates alone: the days of the series as dates and
each value the same float32 bits as the lumped value, and the coverage column 1 on every day of
a complete basin.

    csv_pandas.py LUMP WORK_DIR"""
import os
import shutil
import sys

from outputs_support import (VALUE_NAMES, check, expected_values, make_basin, need_module,
                             run_lump)

lump, work = sys.argv[1], os.path.join(sys.argv[2], "csv_pandas")
pandas = need_module("pandas", "python3-pandas")
np = need_module("numpy", "python3-numpy")
shutil.rmtree(work, ignore_errors=True)
days, subbasins = 800, 4
make_basin(work, days, subbasins, seed=20261220)
run_lump(lump, work, "--csv", "series.csv")

frame = pandas.read_csv(os.path.join(work, "series.csv"), parse_dates=["date"])
check(list(frame.columns) == ["date"] + VALUE_NAMES + ["coverage"],
      f"columns {list(frame.columns)}")
# All "1" here, which pandas reads as integers; a basin with gaps has floats (gaps_pandas_xarray).
check((frame["coverage"] == 1).all(), "coverage is not 1 on every day")
check(str(frame["date"].dtype) == "datetime64[ns]", f"dates read as {frame['date'].dtype}")
dates = pandas.date_range("1990-01-01", periods=days, freq="D")
check((frame["date"].values == dates.values).all(), "the dates are not each day of the series")
expected = expected_values(work, subbasins, days)
for c, name in enumerate(VALUE_NAMES):
    read = frame[name].to_numpy().astype(np.float32)
    differ = np.nonzero(read.view(np.uint32) != expected[:, c].view(np.uint32))[0]
    check(len(differ) == 0, f"{name} of day {differ[:1]} reads {read[differ[:1]]}, "
                            f"lumped {expected[differ[:1], c]}")
print(f"ok: {days} days of {subbasins} sub-basins read back bit for bit")
