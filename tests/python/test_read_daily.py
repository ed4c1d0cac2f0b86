"""wenlo.read_daily, read_area and read_basin against the independent reference reader: every
field form, on every record read path, the dates the run counts the records on, the undated
lines, and the unreadable lines and files."""
import datetime
import os
import pathlib
import random
import subprocess
import sys

import numpy as np
import pytest

import wenlo
from wenlo import _wenlo

from conftest import (HEADER, days, expected_day, expected_record, record_line, reference_lump,
                      write_area, write_daily)

sys.path.insert(0, os.path.dirname(reference_lump.__file__))
import random_basins  # noqa: E402

# One value field of each form the files hold, with what it means.
FIELD_FORMS = [
    (" 0.1234E+02", "the model's own form"),
    ("-0.9999E-35", "the model's form, negative, near the smallest normal"),
    ("      12345", "implied decimals: 1.2345"),
    ("12345      ", "implied decimals, left-aligned"),
    ("  123E2    ", "implied decimals before an exponent: 0.0123E2"),
    (" 0.1234D+02", "a D exponent"),
    ("   1.5d-3  ", "a lower-case d exponent"),
    ("     1.5+3 ", "an exponent of a sign alone: 1500"),
    ("    -1.5-3 ", "a negative value with an exponent of a sign alone"),
    (" 1 2 3.4 5 ", "blanks inside a number: 123.45"),
    ("- 1.5 E 0 1", "blanks everywhere: -15"),
    ("           ", "an all-blank field: 0"),
    ("   -0.0    ", "negative zero"),
    ("  .5       ", "a point without leading digits"),
    ("     7.    ", "a point without fraction digits"),
    ("  1.0E-50  ", "below the smallest subnormal: 0"),
    ("  1.401E-45", "the smallest subnormal"),
    ("  3.4028E38", "near the largest float"),
    (" 0.33333333", "a digit more than a float holds, rounded correctly"),
    ("0.1000000149011612", "a field of 11 columns out of a longer text"),
]


def bits(values):
    return np.asarray(values, dtype=np.float32).view(np.uint32)


def check_against_reference(lines, frame_or_arrays):
    """The records of `lines` that the reference dates, in order, with its values bit for bit."""
    expected_dates, expected_values, undated = [], [], 0
    for line in lines:
        (day, month, year), values = expected_record(line)
        if year <= 0:
            undated += 1
            continue
        expected_dates.append(expected_day(day, month, year))
        expected_values.append(values)
    dates, values = frame_or_arrays
    np.testing.assert_array_equal(dates, np.array(expected_dates, dtype="datetime64[D]"))
    np.testing.assert_array_equal(bits(values), bits(np.array(expected_values).reshape(-1, 6)))
    assert frame_or_arrays.undated_lines == undated


def test_every_field_form_reads_as_the_reference_reads_it_on_every_path(tmp_path,
                                                                        every_read_path):
    lines = []
    for k, (text, _) in enumerate(FIELD_FORMS):
        field = text[:11]
        date = datetime.date(1990, 1, 1) + datetime.timedelta(days=k)
        # The form in every column, so that each column's place in the kernels sees it.
        lines.append(f"{date.day:2d}{date.month:2d}{date.year:4d}" + field * 6)
    # Short lines read as blank-padded, also when they end inside a field.
    lines += [" 1 21990", " 2 21990 0.1234E+02", " 3 21990 0.1234E+02  12"]
    for line_end in ("\n", "\r\n"):
        path = write_daily(tmp_path / "OUTPUT01.SUP", lines, line_end=line_end)
        for read_path in every_read_path:
            assert _wenlo.use_read_path(read_path)
            check_against_reference(lines, wenlo.read_daily(path, as_frame=False))


def cut_short(rng, line):
    """The line cut at a random place where what is left still reads (not after a lone sign)."""
    while True:
        cut = line[:rng.randrange(8, len(line))]
        try:
            expected_record(cut)
            return cut
        except reference_lump.Unreadable:
            pass


def test_random_records_read_as_the_reference_reads_them_on_every_path(tmp_path,
                                                                      every_read_path):
    rng = random.Random(20261220)
    lines = []
    for date in days(datetime.date(1950, 1, 1), 4000):
        kind = rng.random()
        if kind < 0.01:
            lines.append("")  # blank: undated
            continue
        values = [rng.choice([0.0, rng.uniform(-1, 1) * 10 ** rng.randint(-8, 6)])
                  for _ in range(6)]
        line = random_basins.date_text(rng, date) + "".join(
            random_basins.value_text(rng, v, 0.7) for v in values)
        if kind < 0.02:
            line = line[:4] + "   0" + line[8:]  # dated in year 0: undated
        elif kind < 0.03:
            line = cut_short(rng, line)
        lines.append(line)
    path = write_daily(tmp_path / "OUTPUT01.SUP", lines)
    for read_path in every_read_path:
        assert _wenlo.use_read_path(read_path)
        check_against_reference(lines, wenlo.read_daily(path, as_frame=False))


@pytest.mark.parametrize("date_text, day", [
    (" 1 11990", "1990-01-01"),
    ("30 21990", "1990-03-02"),   # day and month count on linearly, as the run counts
    (" 0 31990", "1990-02-28"),   # day 0 is the last day of the month before
    ("29 22000", "2000-02-29"),
    ("29 21900", "1900-03-01"),
    ("01131990", "1991-01-01"),   # month 13 is January of the next year
    (" 1-11990", "1989-11-01"),   # month -1
    ("99 11990", "1990-04-09"),
    ("311 1990", "1990-01-31"),   # the month field "1 ": blanks are left out, not zeros
    (" 1 1   1", "0001-01-01"),
    (" 1 19999", "9999-01-01"),
])
def test_each_record_is_dated_on_the_day_the_run_counts_it_on(tmp_path, date_text, day):
    path = write_daily(tmp_path / "OUTPUT01.SUP", [date_text + " 0.1000E+01" * 6])
    dates = wenlo.read_daily(path, as_frame=False).dates
    (d, m, y), _ = expected_record(date_text)
    assert dates.tolist() == [np.datetime64(day, "D").item()]
    assert dates[0] == expected_day(d, m, y)


def test_the_frame_is_indexed_by_date_with_six_float32_columns(tmp_path):
    lines = [record_line(date, [k, 0.5, -1.25, 0, 1e-3, 2e4])
             for k, date in enumerate(days(datetime.date(1995, 12, 30), 4))]
    lines.insert(2, "")
    frame = wenlo.read_daily(write_daily(tmp_path / "OUTPUT01.SUP", lines))
    assert list(frame.columns) == list(wenlo.COLUMNS)
    assert all(str(dtype) == "float32" for dtype in frame.dtypes)
    assert frame.index.name == "date"
    assert [str(d.date()) for d in frame.index] == ["1995-12-30", "1995-12-31", "1996-01-01",
                                                    "1996-01-02"]
    assert frame["RUNOFF"].tolist() == [0, 1, 2, 3]
    assert frame.attrs["header"] == HEADER
    assert frame.attrs["undated_lines"] == 1
    assert frame.attrs["stopped_at_line"] is None


def test_undated_lines_are_left_out_and_counted(tmp_path):
    lines = [" 1 11990" + " 0.1000E+01" * 6,
             "",                                   # blank
             "        " + " 0.2000E+01" * 6,       # blank date
             " 2 1   0" + " 0.3000E+01" * 6,       # year 0
             " 3 1  -5" + " 0.4000E+01" * 6,       # a year before 0
             " 2 11990" + " 0.5000E+01" * 6]
    frame = wenlo.read_daily(write_daily(tmp_path / "OUTPUT01.SUP", lines))
    assert frame["RUNOFF"].tolist() == [1, 5]
    assert frame.attrs["undated_lines"] == 4


def test_header_lines_are_kept_and_an_empty_series_reads(tmp_path):
    path = write_daily(tmp_path / "OUTPUT01.SUP", [], header=["a", "", "c \xe9"])
    frame = wenlo.read_daily(path)
    assert len(frame) == 0 and list(frame.columns) == list(wenlo.COLUMNS)
    assert frame.attrs["header"] == ["a", "", "c \xe9"]


# A line that does not read, where it is found and lump's words for it.
UNREADABLE = [
    ("x1 11990" + " 0.1000E+01" * 6, 1, "the day (columns 1-2) 'x1' is unreadable"),
    (" 1 1199O" + " 0.1000E+01" * 6, 5, "the year (columns 5-8) '199O' is unreadable"),
    (" 1 11990 0.1x34E+00" + " 0.1000E+01" * 5, 9,
     "RUNOFF (columns 9-19) ' 0.1x34E+00' is unreadable"),
    (" 1 11990" + " 0.1000E+01" * 5 + " 1.0E+99   ", 64,
     "SNOW (columns 64-74) ' 1.0E+99   ' is unreadable"),
    (" 1 11990" + " 0.1000E+01" * 2 + "  1.2.3    ", 31,
     "LSZM (columns 31-41) '  1.2.3    ' is unreadable"),
    (" 1 11990\t0.1000E+01", 9, "RUNOFF (columns 9-19) '\\x090.1000E+01' is unreadable"),
]


@pytest.mark.parametrize("bad, column, what", UNREADABLE)
def test_an_unreadable_line_raises_format_error_naming_file_line_and_column(tmp_path, bad,
                                                                          column, what):
    lines = [record_line(date, [1] * 6) for date in days(datetime.date(1990, 1, 1), 3)]
    path = write_daily(tmp_path / "OUTPUT01.SUP", [*lines, bad, *lines])
    with pytest.raises(wenlo.FormatError) as raised:
        wenlo.read_daily(path)
    error = raised.value
    assert isinstance(error, ValueError)
    assert str(error) == f"{path}:7: {what}"
    assert (error.path, error.line, error.column) == (str(path), 7, column)


def test_stop_at_an_unreadable_line_returns_the_series_before_it(tmp_path, every_read_path):
    good = [record_line(date, [k, 0, 0, 0, 0, 0])
            for k, date in enumerate(days(datetime.date(1990, 1, 1), 5))]
    bad = " 6 11990 0.1x34E+00"
    path = write_daily(tmp_path / "OUTPUT01.SUP", [*good[:2], "", *good[2:], bad, *good])
    for read_path in every_read_path:
        assert _wenlo.use_read_path(read_path)
        frame = wenlo.read_daily(path, on_bad_line="stop")
        assert frame["RUNOFF"].tolist() == [0, 1, 2, 3, 4]
        assert frame.attrs["stopped_at_line"] == 10
        assert frame.attrs["undated_lines"] == 1
    first_bad = write_daily(tmp_path / "OUTPUT02.SUP", [bad, *good])
    assert len(wenlo.read_daily(first_bad, on_bad_line="stop")) == 0
    with pytest.raises(ValueError, match="on_bad_line"):
        wenlo.read_daily(path, on_bad_line="skip")


@pytest.mark.parametrize("header, what", [
    ([], "the file is empty; its first three lines are the header"),
    (["one", "two"], "the file ends after line 2, within the three header lines"),
])
def test_a_file_shorter_than_its_header_raises_format_error(tmp_path, header, what):
    path = write_daily(tmp_path / "OUTPUT01.SUP", [], header=header)
    with pytest.raises(wenlo.FormatError) as raised:
        wenlo.read_daily(path)
    assert str(raised.value) == f"{path}: {what}"
    assert raised.value.line is None


def test_files_that_cannot_be_read_raise_os_error(tmp_path):
    with pytest.raises(FileNotFoundError) as raised:
        wenlo.read_daily(tmp_path / "OUTPUT01.SUP")
    assert raised.value.filename == str(tmp_path / "OUTPUT01.SUP")
    with pytest.raises(IsADirectoryError):
        wenlo.read_daily(tmp_path)
    with pytest.raises(FileNotFoundError):
        wenlo.read_area(tmp_path / "Param01.SUP")


def test_a_line_beyond_1_mib_raises_os_error_naming_it_in_a_file_of_any_size(tmp_path):
    """A line beyond the limit raises what the run reports, even in a file whose size promises
    billions of records: a sparse one of 1 TiB, read with at most 2 GiB of address space."""
    record = record_line(datetime.date(1990, 1, 1), [1] * 6)
    long_line = write_daily(tmp_path / "OUTPUT01.SUP", [record, "x" * ((1 << 20) + 1), record])
    sparse = write_daily(tmp_path / "OUTPUT02.SUP", [record])
    os.truncate(sparse, 1 << 40)
    script = f"""
import resource, sys
resource.setrlimit(resource.RLIMIT_AS, (2 << 30, 2 << 30))
import wenlo
for path in sys.argv[1:]:
    try:
        wenlo.read_daily(path, as_frame=False)
    except OSError as error:
        print(type(error).__name__, error)
"""
    environment = dict(os.environ, OPENBLAS_NUM_THREADS="1", OMP_NUM_THREADS="1")
    completed = subprocess.run([sys.executable, "-c", script, str(long_line), str(sparse)],
                               capture_output=True, text=True, timeout=60, check=False,
                               env=environment)
    assert completed.returncode == 0, completed.stderr
    assert completed.stdout == (f"OSError {long_line}: line 5 is longer than 1048576 bytes\n"
                                f"OSError {sparse}: line 5 is longer than 1048576 bytes\n")


def test_path_like_and_bytes_names_read(tmp_path):
    path = write_daily(tmp_path / "OUTPUT01.SUP", [" 1 11990" + " 0.1000E+01" * 6])
    for name in (pathlib.Path(path), str(path), os.fsencode(path)):
        assert len(wenlo.read_daily(name)) == 1


def test_dates_beyond_the_nanosecond_index_need_the_arrays(tmp_path):
    path = write_daily(tmp_path / "OUTPUT01.SUP", [" 1 11500" + " 0.1000E+01" * 6])
    arrays = wenlo.read_daily(path, as_frame=False)
    assert str(arrays.dates[0]) == "1500-01-01"
    import pandas as pd
    if int(pd.__version__.split(".")[0]) < 2:
        with pytest.raises(ValueError, match="as_frame=False"):
            wenlo.read_daily(path)


@pytest.mark.parametrize("text", ["   1234567890", "    12.5", "-1", "1.5+3", "", "  1 2 3 4 5"])
def test_read_area_reads_line_2_as_the_reference_reads_it(tmp_path, text):
    path = write_area(tmp_path / "Param01.SUP", text.ljust(13) + "ignored after column 13")
    expected, negative = reference_lump.real_field(reference_lump.field(text.ljust(13), 1, 13), 6)
    assert np.float32(wenlo.read_area(path)) == np.float32(float(expected))
    assert isinstance(wenlo.read_area(path), float)


@pytest.mark.parametrize("content, message", [
    ("", "{path}: the file is empty; its line 2 holds the area"),
    ("line 1 only\n", "{path}: the file ends after line 1; line 2 holds the area"),
    ("line 1\n  12.5 km2\n", "{path}:2: columns 1-13 '  12.5 km2' hold no area"),
])
def test_read_area_raises_format_error_where_the_run_stops(tmp_path, content, message):
    path = tmp_path / "Param01.SUP"
    path.write_text(content)
    with pytest.raises(wenlo.FormatError) as raised:
        wenlo.read_area(path)
    assert str(raised.value) == message.format(path=path)


def test_read_basin_reads_every_sub_basin_there(tmp_path):
    for number, area in ((1, "  1.5"), (3, "  2.25"), (22, "  4.")):
        write_area(tmp_path / f"Param{number:02d}.SUP", area)
    for number in (1, 3):
        write_daily(tmp_path / f"OUTPUT{number:02d}.SUP",
                    [record_line(datetime.date(1990, 1, 1), [number] * 6)])
    basin = wenlo.read_basin(tmp_path)
    assert basin.areas.index.tolist() == [1, 3, 22]
    assert str(basin.areas.dtype) == "float32"
    assert basin.areas.tolist() == [1.5, 2.25, 4.0]
    assert sorted(basin.daily) == [1, 3]
    assert basin.daily[3]["SNOW"].tolist() == [3.0]


def test_read_basin_refuses_a_directory_that_is_not_there(tmp_path):
    with pytest.raises(FileNotFoundError) as raised:
        wenlo.read_basin(tmp_path / "missing")
    assert raised.value.filename == str(tmp_path / "missing")
    write_area(tmp_path / "Param01.SUP", "  1")
    with pytest.raises(NotADirectoryError):
        wenlo.read_basin(tmp_path / "Param01.SUP")
    # A directory without any of the files is an empty basin.
    (tmp_path / "empty").mkdir()
    assert wenlo.read_basin(tmp_path / "empty").daily == {}


def test_the_arrays_need_no_pandas():
    """With pandas unimportable the package imports and reads arrays; only a frame needs it."""
    script = f"""
import sys
sys.modules["pandas"] = None
sys.path.insert(0, {os.path.dirname(__file__)!r})
import tempfile, os
from conftest import write_daily
import wenlo
with tempfile.TemporaryDirectory() as directory:
    path = write_daily(os.path.join(directory, "OUTPUT01.SUP"), [" 1 11990" + " 0.1000E+01" * 6])
    arrays = wenlo.read_daily(path, as_frame=False)
    assert str(arrays.dates.dtype) == "datetime64[D]" and arrays.values.shape == (1, 6)
    assert str(arrays.values.dtype) == "float32"
    try:
        wenlo.read_daily(path)
    except ImportError:
        print("frame needs pandas")
"""
    completed = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                               timeout=60, check=False)
    assert completed.returncode == 0, completed.stderr
    assert completed.stdout == "frame needs pandas\n"
