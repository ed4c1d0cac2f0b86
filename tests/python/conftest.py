"""Shared pieces of the Python package's tests: the lump program of the build, the independent
reference reader (tests/reference/reference_lump.py, exact rational arithmetic, no code shared
with lump) and small basins written in a temporary directory.

CTest passes WENLO_LUMP (the build's lump) and WENLO_REFERENCE_DIR, and puts the build's package
on PYTHONPATH."""
import datetime
import os
import sys

import numpy as np
import pytest

REFERENCE_DIR = os.environ.get(
    "WENLO_REFERENCE_DIR", os.path.join(os.path.dirname(__file__), "..", "reference"))
sys.path.insert(0, REFERENCE_DIR)
import reference_lump  # noqa: E402

HEADER = ["Daily output of a test sub-basin", "Runoff and storages in cm",
          "DDMMYYYY     RUNOFF       USZM       LSZM     GROUND    SURFACE       SNOW"]


def lump_program():
    program = os.environ.get("WENLO_LUMP")
    if not program:
        pytest.skip("WENLO_LUMP names no lump program (the tests run through CTest)")
    return program


def expected_record(line):
    """The date fields and the six float32 values of a record line by the reference's field
    rules; reference_lump.Unreadable where it does not read."""
    date, fields = reference_lump.record_fields(line)
    values = [np.float32(-0.0) if value == 0 and negative else np.float32(float(value))
              for value, negative in fields]
    return date, np.array(values, dtype=np.float32)


EPOCH = reference_lump.datesequence(1, 1, 1970)


def expected_day(day, month, year):
    """The day the run counts a record on, by the reference's day count: a numpy datetime64[D]."""
    return np.datetime64("1970-01-01") + np.timedelta64(
        reference_lump.datesequence(day, month, year) - EPOCH, "D")


def record_line(date, values):
    """A record in the model's own form."""
    return f"{date.day:2d}{date.month:2d}{date.year:4d}" + "".join(
        model_form(v) for v in values)


def model_form(value):
    if value == 0:
        return " 0.0000E+00"
    mantissa, exponent = f"{abs(value):.3E}".split("E")
    digits = mantissa.replace(".", "")
    return ("-" if value < 0 else " ") + "0." + digits + f"E{int(exponent) + 1:+03d}"


def write_daily(path, lines, header=HEADER, line_end="\n"):
    with open(path, "w", newline="") as file:
        file.write("".join(line + line_end for line in [*header, *lines]))
    return path


def write_area(path, area_text):
    with open(path, "w") as file:
        file.write(f"Parameters of a test sub-basin\n{area_text}\n")
    return path


def days(first, count):
    return [first + datetime.timedelta(days=k) for k in range(count)]


@pytest.fixture
def every_read_path():
    """Yields the record read paths this build and processor have; the fastest is in use again
    after the test."""
    from wenlo import _wenlo

    fastest = _wenlo.read_path()
    yield _wenlo.read_paths()
    _wenlo.use_read_path(fastest)
