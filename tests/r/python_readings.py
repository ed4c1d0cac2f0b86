#!/usr/bin/env python3
"""Random basins (tests/reference/random_basins.py) and how Python reads them, for the R
package's agreement test: for every daily file, the reading of the Python package wenlo and that
of the independent reference (tests/reference/reference_lump.py, exact rational arithmetic); for
every parameter file, both areas; for every basin, the reference run's outcome.

    python_readings.py DIRECTORY COUNT SEED

Each basin goes to DIRECTORY/basin-N. Beside each file F it writes F.python and F.reference:
text lines "key value" (failed, days, undated, stopped, error, area) and, in F.python.values and
F.reference.values, the six columns one after the other as little-endian doubles (each float32
widened); in F.python.findings, the message of each FindingWarning of the file, one a line.
Beside each basin, lump.reference holds the run's status and first standard-error line, and
OUTPUTDM.reference the lumped file it writes.
"""
import os
import random
import sys
import warnings

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
REFERENCE_DIR = os.environ.get("WENLO_REFERENCE_DIR", os.path.join(HERE, "..", "reference"))
sys.path.insert(0, REFERENCE_DIR)
import random_basins  # noqa: E402
import reference_lump  # noqa: E402

import wenlo  # noqa: E402

EPOCH = reference_lump.datesequence(1, 1, 1970)


def reference_record(line):
    """The date fields and the six float32 values of a record line by the reference's rules."""
    date, fields = reference_lump.record_fields(line)
    return date, [np.float32(-0.0) if value == 0 and negative else np.float32(float(value))
                  for value, negative in fields]


def reference_daily(path):
    """The reference's reading of a whole daily file, as read_daily(on_bad_line="stop") reads
    it: the header, then the records up to the first line that does not read."""
    lines = reference_lump.read_lines(path)
    if len(lines) < 3:
        return {"failed": "the file is shorter than its header"}
    days, values, undated, stopped = [], [], 0, None
    for number, line in enumerate(lines[3:], start=4):
        try:
            (day, month, year), record = reference_record(line)
        except reference_lump.Unreadable:
            stopped = number
            break
        if year <= 0:
            undated += 1
            continue
        days.append(reference_lump.datesequence(day, month, year) - EPOCH)
        values.append(record)
    return {"days": days, "values": np.array(values, dtype=np.float32).reshape(-1, 6),
            "undated": undated, "stopped": stopped}


def finding_messages(call):
    """What `call` returns and the messages of the FindingWarnings it issues."""
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        result = call()
    return result, [str(w.message) for w in caught if w.category is wenlo.FindingWarning]


def python_daily(path):
    try:
        arrays, findings = finding_messages(
            lambda: wenlo.read_daily(path, on_bad_line="stop", as_frame=False))
    except wenlo.FormatError as error:
        return {"failed": str(error)}
    reading = {"days": arrays.dates.astype(np.int64).tolist(), "values": arrays.values,
               "undated": arrays.undated_lines, "stopped": arrays.stopped_at_line,
               "findings": findings}
    if arrays.stopped_at_line is not None:
        try:
            wenlo.read_daily(path, on_finding="ignore")
        except wenlo.FormatError as error:
            reading["error"] = f"{error.line} {error.column} {error}"
    return reading


def write_reading(base, reading):
    with open(base, "w", encoding="utf-8") as file:
        for key in ("failed", "days", "undated", "stopped", "error", "area"):
            if key not in reading:
                continue
            value = reading[key]
            if key == "days":
                value = " ".join(str(day) for day in value)
            file.write(f"{key} {'NA' if value is None else value}\n")
    if "findings" in reading:
        with open(base + ".findings", "w", encoding="utf-8") as file:
            file.write("".join(message + "\n" for message in reading["findings"]))
    if "values" in reading:
        with open(base + ".values", "wb") as file:
            file.write(np.ascontiguousarray(
                reading["values"].astype("<f8").T).tobytes())


def area_readings(path):
    try:
        area, findings = finding_messages(lambda: wenlo.read_area(path))
        python = {"area": float(area).hex(), "findings": findings}
    except wenlo.FormatError as error:
        python = {"error": str(error)}
    lines = reference_lump.read_lines(path)
    try:
        if len(lines) < 2:
            raise reference_lump.Unreadable
        area, _ = reference_lump.real_field(reference_lump.field(lines[1], 1, 13), 6)
        reference = {"area": float(np.float32(float(area))).hex()}
    except reference_lump.Unreadable:
        reference = {"error": "unreadable"}
    return python, reference


def main():
    directory, count, seed = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    rng = random.Random(seed)
    for case in range(count):
        basin = os.path.join(directory, f"basin-{case}")
        os.makedirs(basin)
        random_basins.make_basin(rng, basin)
        for name in sorted(os.listdir(basin)):
            path = os.path.join(basin, name)
            if name.startswith("OUTPUT"):
                write_reading(path + ".python", python_daily(path))
                write_reading(path + ".reference", reference_daily(path))
            elif name.startswith("Param"):
                python, reference = area_readings(path)
                write_reading(path + ".python", python)
                write_reading(path + ".reference", reference)
        run = reference_lump.lump(basin)
        with open(os.path.join(basin, "lump.reference"), "w", encoding="latin-1") as file:
            file.write(f"{run['status']}\n{run['stderr'].rstrip()}\n")
        if run["output"] is not None:
            with open(os.path.join(basin, "OUTPUTDM.reference"), "w", encoding="latin-1",
                      newline="") as file:
                file.write(run["output"])
    print(f"{count} random basins written to {directory}")


if __name__ == "__main__":
    main()
