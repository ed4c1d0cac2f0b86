#!/usr/bin/env python3
"""lump --csv read by pandas.read_csv with parse_dates alone: the days of the series as dates and
each value the same float32 bits as the lumped value, and the coverage column 1 on every day of
a complete basin. With --observed the gauge's column is in the unit of the column it is compared
with, so that the NSE worked out with numpy from the CSV's two columns is the run's.

    csv_pandas.py LUMP WORK_DIR"""
import html
import os
import random
import re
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

# A gauge near the lumped series (RUNOFF in cm/day, the discharge in m3/s over km2), some days
# without a value and some beyond the lumped days; its unit and the areas' decide the column the
# observed one is compared with: the discharge with --area-unit, else RUNOFF.
run_lump(lump, work, "--area-unit", "km2", "--csv", "series.csv")
lumped = pandas.read_csv(os.path.join(work, "series.csv"), parse_dates=["date"])
rng = random.Random(1970)
cases = [("m3/s", ["--area-unit", "km2"], "discharge", 1.0),
         ("mm/day", [], "RUNOFF", 10.0),
         ("mm/day", ["--area-unit", "acre"], "discharge", 10.0)]
for unit, area, compared, scale in cases:
    source = lumped["discharge" if unit == "m3/s" else "RUNOFF"].to_numpy() * scale
    lines = ["date,value", "1989-12-31,3"]
    for date, value in zip(lumped["date"].dt.strftime("%Y-%m-%d"), source):
        gauge = rng.choice(["", "NA", "-9999"]) if rng.random() < 0.05 else \
            repr(value * rng.uniform(0.7, 1.3))
        lines.append(f"{date},{gauge}")
    with open(os.path.join(work, "gauge.csv"), "w") as out:
        out.write("\n".join(lines) + "\n")
    run_lump(lump, work, *area, "--observed", "gauge.csv", "--observed-unit", unit, "--csv",
             "series.csv", "--report", "report.html")
    frame = pandas.read_csv(os.path.join(work, "series.csv"), float_precision="round_trip")
    s, o = frame[compared].to_numpy(), frame["observed"].to_numpy()
    if compared == "RUNOFF":
        s = s.astype(np.float32).astype(np.float64)  # the single-precision value it reads back as
    both = ~np.isnan(s) & ~np.isnan(o)
    check(both.sum() < len(frame) and np.isnan(o).sum() == len(frame) - both.sum(),
          f"{unit} {area}: the days without a gauge value are not the empty fields")
    s, o = s[both], o[both]
    nse = 1 - np.sum((s - o) ** 2) / np.sum((o - o.mean()) ** 2)
    # --scores writes six digits; the report holds the run's value exactly.
    with open(os.path.join(work, "report.html"), encoding="utf-8") as page:
        exact = float(html.unescape(re.search(r'data-score="nse" data-value="([^"]+)"',
                                              page.read()).group(1)))
    check(abs(nse - exact) <= 1e-9 * abs(exact),
          f"{unit} {area}: the NSE of the CSV's {compared} and observed is {nse!r}, the run's "
          f"{exact!r}")
print(f"ok: {days} days of {subbasins} sub-basins read back bit for bit, the gauge's column "
      f"scored as the run scores it in {len(cases)} units")
