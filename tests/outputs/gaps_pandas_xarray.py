#!/usr/bin/env python3
"""A basin with a missing and a repeated day under each --gaps choice, the CSV read by pandas and
the NetCDF file by xarray: both hold each day's coverage (the share of the total area with a
record of it that the run trusts), the choice's values as float32 bits (the repeated day counted
twice by keep, once by area, and written as missing by missing), and on a day written as missing
empty fields (NaN in pandas) and the fill value (NaN in xarray).

    gaps_pandas_xarray.py LUMP WORK_DIR"""
import os
import shutil
import sys

from outputs_support import (VALUE_NAMES, bend_basin, check, irregular_expected, make_basin,
                             need_module, run_lump)

lump, work = sys.argv[1], os.path.join(sys.argv[2], "gaps_pandas_xarray")
pandas = need_module("pandas", "python3-pandas")
np = need_module("numpy", "python3-numpy")
netcdf = "--no-netcdf" not in sys.argv
if netcdf:
    xarray = need_module("xarray", "python3-xarray")
    need_module("netCDF4", "python3-netcdf4")
days, subbasins, missing_day, repeated_day = 400, 3, 100, 200


def same(read, expected) -> bool:
    """float32 bits equal, NaN where NaN is expected."""
    read = np.asarray(read, dtype=np.float32)
    nan = np.isnan(expected)
    return (np.isnan(read) == nan).all() and (
        read[~nan].view(np.uint32) == expected[~nan].view(np.uint32)).all()


for gaps in ("keep", "area", "missing"):
    directory = os.path.join(work, gaps)
    shutil.rmtree(directory, ignore_errors=True)
    make_basin(directory, days, subbasins, seed=2027)
    bend_basin(directory, missing=(2, missing_day), repeated=(3, repeated_day))
    values, coverage = irregular_expected(directory, subbasins, days, gaps)
    # Under keep and missing the repeated day is as untrusted as the missing one; area counts it
    # once.
    partial = [missing_day] if gaps == "area" else [missing_day, repeated_day]
    check((coverage[partial] < 1).all() and (np.delete(coverage, partial) == 1).all(),
          "the fixture's coverage")
    check((np.isnan(values[partial]).all(axis=1) == (gaps == "missing")).all(),
          "the fixture's values")
    outputs = ["--csv", "series.csv"] + (["--netcdf", "series.nc"] if netcdf else [])
    run_lump(lump, directory, "--gaps", gaps, *outputs)

    frame = pandas.read_csv(os.path.join(directory, "series.csv"), parse_dates=["date"])
    check(list(frame.columns) == ["date"] + VALUE_NAMES + ["coverage"],
          f"{gaps}: columns {list(frame.columns)}")
    check(same(frame["coverage"], coverage), f"{gaps}: the CSV's coverage")
    for c, name in enumerate(VALUE_NAMES):
        check(same(frame[name], values[:, c]), f"{gaps}: the CSV's {name}")
    if not netcdf:
        continue
    with xarray.open_dataset(os.path.join(directory, "series.nc"), engine="netcdf4") as data:
        check(same(data["coverage"].values, coverage), f"{gaps}: the NetCDF coverage")
        check(data.attrs.get("gaps") == gaps, f"{gaps}: the gaps attribute")
        check(len(data.attrs.get("warnings", "").split("\n")) == 2, f"{gaps}: the warnings")
        for c, name in enumerate(VALUE_NAMES):
            check(same(data[name].values, values[:, c]), f"{gaps}: the NetCDF {name}")
print(f"ok: keep, area and missing over {days} days with a missing and a repeated day")
