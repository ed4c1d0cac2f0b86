"""What the readers say of a damaged file, against lump's own words for it: one table of damaged
copies of a clean daily file and a clean parameter file, each with the findings it gives (the
line, the columns, the text), read through read_daily, read_area and read_basin with each
on_finding choice, and run through lump; the values read are still those of the field rules."""
import datetime
import shutil
import subprocess
import warnings

import numpy as np
import pytest

import wenlo

from conftest import (HEADER, days, expected_day, expected_record, lump_program, record_line,
                      reference_lump, write_area)

# Ten days over the end of a month, each of its own values.
CLEAN = [record_line(date, [0.1149 + k / 100, 1.38, 19.03 + k, 3.978, 0, 0])
         for k, date in enumerate(days(datetime.date(1990, 1, 25), 10))]
CLEAN_AREA = ["Sub-basin 1 parameters (area in km2, then model constants)", "     125.4000",
              "   0.2500   1.2000  45.0000   0.0300"]


def shifted(lines):
    """Every record's values one column to the right, as an editor's stray blank puts them."""
    return [line[:8] + " " + line[8:] for line in lines]


def replaced(lines, index, line):
    return lines[:index] + [line] + lines[index + 1:]


# A damaged copy: its name, its header, its records, whether its last line has a line end, and
# the findings on it as (line, (first column, last column), what).
DAILY = [
    ("shifted", HEADER, shifted(CLEAN), True, [
        (4, (75, 75), "10 lines longer than the record's 74 columns, with more than blanks past "
                      "them (line 4: 75 columns, columns 75-75 '0', SNOW (columns 64-74) "
                      "'0 0.0000E+0' read as 0, ...): the fields are most likely shifted")]),
    ("cut in a field", HEADER, [*CLEAN[:-1], CLEAN[-1][:35]], False, [
        (13, (31, 41), "the last line 13 has no line end and only 35 of 74 columns, its missing "
                       "columns read as blanks: LSZM's field (columns 31-41) is cut to ' 0.28'")]),
    ("a split number", HEADER,
     replaced(CLEAN, 1, CLEAN[1][:19] + " 0.13 0E+01" + CLEAN[1][30:73]), True, [
         (5, (20, 30), "1 line with a blank inside a number, which reads as nothing and joins "
                       "what stands either side (line 5: USZM (columns 20-30) ' 0.13 0E+01' "
                       "read as 1.3)")]),
    ("a repeated day", HEADER, [*CLEAN[:3], CLEAN[2], *CLEAN[3:]], True, [
        (7, (1, 8), "1 day repeated (1990-01-27)")]),
    ("a missing day", HEADER, [*CLEAN[:4], *CLEAN[5:]], True, [
        (8, (1, 8), "1 day missing (1990-01-29)")]),
    ("records out of order", HEADER, [*CLEAN[:3], CLEAN[4], CLEAN[3], *CLEAN[5:]], True, [
        (8, (1, 8), "1 record out of order (line 8)")]),
    ("a blank line", HEADER, [*CLEAN[:2], "", *CLEAN[2:]], True, [
        (6, (1, 8), "1 blank or year-0 line (line 6), counted for the day before")]),
    ("a day of no calendar", HEADER, replaced(CLEAN, 7, "32 11990" + CLEAN[7][8:]), True, [
        (11, (1, 8), "1 record dated on no day of the calendar (line 11: '32 11990' counted as "
                     "1990-02-01)")]),
    ("a negative value", HEADER,
     replaced(CLEAN, 1, CLEAN[1][:30] + "-0.1000E+01" + CLEAN[1][41:]), True, [
         (5, (31, 41), "1 record with a negative RUNOFF or storage (1990-01-26)")]),
    ("no header", [], CLEAN, True, [
        (1, (1, 8), "line 1 of the header reads as a daily record dated 1990-01-25, so the "
                    "header is most likely missing")]),
]

# A damaged parameter file: its name, its lines and its finding, on line 2.
AREA = [
    ("no title line", CLEAN_AREA[1:], (1, 36),
     "line 2 holds more than one number ('   0.2500   1.2000  45.0000   0.0300'), and its "
     "columns 1-13 '   0.2500   1' read as the area 0.25001: the file's first line, its title, "
     "is most likely missing"),
    ("an area without a point", [CLEAN_AREA[0], "      1254000"], (1, 13),
     "the area '      1254000' is written without a decimal point, so it reads as 1.254 (six "
     "implied decimals)"),
    ("split digits", [CLEAN_AREA[0], "   12 5.4"], (1, 13),
     "the area (columns 1-13) '   12 5.4' has digits split by blanks, which read as one number, "
     "125.4"),
]


def write_lines(path, lines, terminated=True):
    with open(path, "w", newline="") as file:
        file.write("\n".join(lines) + ("\n" if terminated else ""))
    return path


def message(path, line, columns, what):
    return f"{path}:{line}: columns {columns[0]}-{columns[1]}: {what}"


def reading(call):
    """What `call` returns and the warnings it issues, each shown."""
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        result = call()
    return result, caught


def check_values(records, arrays):
    """The dates and values as the independent reference's field rules read `records`."""
    dates, values = [], []
    for line in records:
        (day, month, year), record = expected_record(line)
        if year > 0:
            dates.append(expected_day(day, month, year))
            values.append(record)
    np.testing.assert_array_equal(arrays.dates, np.array(dates, dtype="datetime64[D]"))
    np.testing.assert_array_equal(arrays.values.view(np.uint32),
                                  np.array(values, dtype=np.float32).view(np.uint32))


def reference_area(lines):
    area, _ = reference_lump.real_field(reference_lump.field(lines[1], 1, 13), 6)
    return np.float32(float(area))


@pytest.mark.parametrize("name, header, records, terminated, expected", DAILY,
                         ids=[case[0] for case in DAILY])
def test_a_damaged_daily_file_warns_where_and_what_lump_finds(tmp_path, name, header, records,
                                                             terminated, expected):
    path = write_lines(tmp_path / "OUTPUT01.SUP", [*header, *records], terminated)
    arrays, caught = reading(lambda: wenlo.read_daily(path, as_frame=False))
    assert [(w.message.line, w.message.columns, w.message.what) for w in caught] == expected
    for warning, (line, columns, what) in zip(caught, expected):
        assert warning.category is wenlo.FindingWarning
        assert issubclass(warning.category, UserWarning)
        assert str(warning.message) == message(path, line, columns, what)
        assert warning.message.path == str(path)
        # Shown at the caller's line, not inside the package.
        assert warning.filename == __file__
    assert arrays.findings == [wenlo.Finding(str(path), *finding) for finding in expected]
    # A file without its header has its first three records taken for it.
    check_values(records if header else records[3:], arrays)

    with pytest.raises(wenlo.FormatError) as raised:
        wenlo.read_daily(path, on_finding="error")
    line, columns, what = expected[0]
    error = raised.value
    assert str(error) == message(path, line, columns, what)
    assert (error.line, error.column, error.columns, error.what) == (line, columns[0], columns,
                                                                     what)

    ignored, caught = reading(lambda: wenlo.read_daily(path, on_finding="ignore"))
    assert caught == []
    assert ignored.attrs["findings"] == arrays.findings
    assert np.array_equal(ignored.to_numpy().view(np.uint32), arrays.values.view(np.uint32))


@pytest.mark.parametrize("name, lines, columns, what", AREA, ids=[case[0] for case in AREA])
def test_a_damaged_parameter_file_warns_where_and_what_lump_finds(tmp_path, name, lines,
                                                                  columns, what):
    path = write_lines(tmp_path / "Param01.SUP", lines)
    area, caught = reading(lambda: wenlo.read_area(path))
    assert [str(w.message) for w in caught] == [message(path, 2, columns, what)]
    assert (caught[0].message.line, caught[0].message.columns) == (2, columns)
    assert caught[0].filename == __file__
    assert np.float32(area) == reference_area(lines)
    with pytest.raises(wenlo.FormatError, match=f"^{path}:2: columns "):
        wenlo.read_area(path, on_finding="error")
    ignored, caught = reading(lambda: wenlo.read_area(path, on_finding="ignore"))
    assert caught == [] and ignored == area


def one_file_basin(directory, daily_lines, terminated=True, area_lines=CLEAN_AREA):
    directory.mkdir()
    write_lines(directory / "OUTPUT01.SUP", daily_lines, terminated)
    write_lines(directory / "Param01.SUP", area_lines)
    return directory


def lump_warnings(directory):
    completed = subprocess.run([lump_program(), "--no-progress"], cwd=directory,
                               capture_output=True, timeout=60, check=False)
    assert completed.returncode == 0, completed.stderr
    return completed.stderr.decode()


@pytest.mark.parametrize("name, header, records, terminated, expected", DAILY,
                         ids=[case[0] for case in DAILY])
def test_the_daily_findings_are_in_lumps_words_for_the_file_alone(tmp_path, name, header,
                                                                  records, terminated, expected):
    """A basin of this file alone: lump's warning holds each finding's text (after it, for a day
    missing or repeated, what that does to the lumped day)."""
    stderr = lump_warnings(one_file_basin(tmp_path / "basin", [*header, *records], terminated))
    for _, _, what in expected:
        assert f"lump: warning: OUTPUT01.SUP: {what}" in stderr or f"; {what}" in stderr


@pytest.mark.parametrize("name, lines, columns, what", AREA, ids=[case[0] for case in AREA])
def test_the_area_findings_are_in_lumps_words(tmp_path, name, lines, columns, what):
    stderr = lump_warnings(one_file_basin(tmp_path / "basin", [*HEADER, *CLEAN],
                                          area_lines=lines))
    assert f"lump: warning: Param01.SUP:2: {what}\n" in stderr


def test_a_clean_basin_reads_without_a_warning(tmp_path):
    basin = one_file_basin(tmp_path / "basin", [*HEADER, *CLEAN])
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        frame = wenlo.read_daily(basin / "OUTPUT01.SUP")
        assert wenlo.read_area(basin / "Param01.SUP") == np.float32(125.4)
        read = wenlo.read_basin(basin)
    assert frame.attrs["findings"] == [] and read.daily[1].attrs["findings"] == []
    assert lump_warnings(basin) == ""


def test_read_basin_says_each_files_findings_as_on_finding_asks(tmp_path):
    basin = one_file_basin(tmp_path / "basin", [*HEADER, *DAILY[3][2]], area_lines=AREA[0][1])
    shutil.copy(basin / "OUTPUT01.SUP", basin / "OUTPUT02.SUP")
    write_lines(basin / "Param02.SUP", CLEAN_AREA)
    read, caught = reading(lambda: wenlo.read_basin(basin))
    assert [(w.message.path, w.message.line) for w in caught] == [
        (str(basin / "Param01.SUP"), 2), (str(basin / "OUTPUT01.SUP"), 7),
        (str(basin / "OUTPUT02.SUP"), 7)]
    assert caught[0].filename == __file__
    assert read.areas.tolist() == [np.float32(0.25001), np.float32(125.4)]
    with pytest.raises(wenlo.FormatError, match="Param01.SUP:2: "):
        wenlo.read_basin(basin, on_finding="error")
    _, caught = reading(lambda: wenlo.read_basin(basin, on_finding="ignore"))
    assert caught == []
    for reader in (wenlo.read_basin, wenlo.read_daily, wenlo.read_area):
        with pytest.raises(ValueError, match="on_finding must be"):
            reader(basin / "OUTPUT01.SUP", on_finding="stop")


def test_lump_returns_the_runs_findings_beside_its_warnings(tmp_path):
    basin = one_file_basin(tmp_path / "basin", [*HEADER, *DAILY[3][2]], area_lines=AREA[0][1])
    write_lines(basin / "OUTPUT02.SUP", [*HEADER, *CLEAN])
    write_lines(basin / "Param02.SUP", CLEAN_AREA)
    write_lines(basin / "Param03.SUP", CLEAN_AREA)  # no OUTPUT03.SUP: left out
    with pytest.warns(wenlo.LumpWarning):
        frame = wenlo.lump(basin, program=lump_program())
    found = frame.attrs["findings"]
    assert [(f.path, f.line, f.columns) for f in found] == [
        (str(basin / "Param01.SUP"), 2, None), (str(basin / "Param03.SUP"), None, None),
        (str(basin / "OUTPUT01.SUP"), None, None)]
    assert [f"lump: warning: {f.path[len(str(basin)) + 1:]}:{f.line}: {f.what}" if f.line else
            f"lump: warning: {f.path[len(str(basin)) + 1:]}: {f.what}"
            for f in found] == frame.attrs["warnings"]
    assert found[0].what == AREA[0][3]
    assert found[2].what.startswith("1 day repeated (1990-01-27): the mean of that day counts ")
    quiet = wenlo.lump(basin, program=lump_program(), quiet=True)
    assert quiet.attrs["findings"] == [] and quiet.attrs["warnings"] == []
