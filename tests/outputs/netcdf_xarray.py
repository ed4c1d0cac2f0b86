#!/usr/bin/env python3
"""lump --netcdf read by xarray (through the netCDF4 module): the time coordinate decodes to the
days of the series, the values are the lumped float32 bits, the CF attributes are there, and
ncdump -h shows the header.

    netcdf_xarray.py LUMP WORK_DIR"""
import os
import re
import shutil
import subprocess
import sys

from outputs_support import (BASIN_LINE, VALUE_NAMES, check, expected_values, make_basin,
                             need_module, need_program, run_lump)

lump, work = sys.argv[1], os.path.join(sys.argv[2], "netcdf_xarray")
xarray = need_module("xarray", "python3-xarray")
need_module("netCDF4", "python3-netcdf4")
np = need_module("numpy", "python3-numpy")
pandas = need_module("pandas", "python3-pandas")
ncdump = need_program("ncdump", "netcdf-bin")
shutil.rmtree(work, ignore_errors=True)
days, subbasins = 1200, 3
make_basin(work, days, subbasins, seed=7)
run_lump(lump, work, "--netcdf", "series.nc")
path = os.path.join(work, "series.nc")

with xarray.open_dataset(path, engine="netcdf4") as data:
    dates = pandas.date_range("1990-01-01", periods=days, freq="D")
    check((data["time"].values == dates.values).all(), "time does not decode to the days")
    check(data["time"].encoding.get("calendar") == "proleptic_gregorian", "calendar")
    check(data["time"].attrs.get("standard_name") == "time" and data["time"].attrs.get("axis")
          == "T", f"time attributes {data['time'].attrs}")
    expected = expected_values(work, subbasins, days)
    for c, name in enumerate(VALUE_NAMES):
        variable = data[name]
        check(variable.dtype == np.float32, f"{name} is {variable.dtype}")
        check(variable.dims == ("time",), f"{name} on {variable.dims}")
        check(variable.attrs.get("units") == "cm" and variable.attrs.get("long_name"),
              f"{name} attributes {variable.attrs}")
        check((variable.values.view(np.uint32) == expected[:, c].view(np.uint32)).all(),
              f"{name} differs from the lumped values")
    check(list(data["subbasin"].values) == [1, 2, 3], f"subbasin {data['subbasin'].values}")
    check(abs(float(data["weight"].sum()) - 1.0) < 1e-12, "the weights do not add up to 1")
    area = data["area"].values
    check(np.allclose(data["weight"].values, area / area.sum(), rtol=0, atol=1e-15),
          "weight is not the area share")
    attrs = data.attrs
    check(attrs.get("Conventions") == "CF-1.8", f"Conventions {attrs.get('Conventions')}")
    check(attrs.get("title") == BASIN_LINE, f"title {attrs.get('title')!r}")
    check(re.fullmatch(r"lump \(wenlo\) \d+\.\d+\.\d+", attrs.get("source", "")),
          f"source {attrs.get('source')!r}")
    check(re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ lump --netcdf series\.nc",
                       attrs.get("history", "")), f"history {attrs.get('history')!r}")

header = subprocess.run([ncdump, "-h", path], capture_output=True, text=True, timeout=30)
check(header.returncode == 0, "ncdump -h: " + header.stderr)
for line in ['time = 1200 ;', 'double time(time) ;', 'time:calendar = "proleptic_gregorian" ;',
             'float RUNOFF(time) ;', 'RUNOFF:units = "cm" ;', ':Conventions = "CF-1.8" ;']:
    check(line in header.stdout, f"ncdump -h lacks {line!r}:\n{header.stdout}")
print(f"ok: {days} days, attributes and header as CF has them")
