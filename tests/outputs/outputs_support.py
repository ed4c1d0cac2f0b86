"""What the tests of lump's further outputs share: a random basin written in the model's field
forms, the lumped values it must give (the lumping rule in numpy over the values as the exact
reference reads them), running lump, and a missing tool's skip or failure."""
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "reference"))
import reference_lump  # noqa: E402

SKIP = 77  # the tests' SKIP_RETURN_CODE
VALUE_NAMES = ["RUNOFF", "USZM", "LSZM", "GROUND", "SURFACE", "SNOW"]


def missing(what: str) -> None:
    """A tool the test needs is not there: a failure in CI, a skip with the reason elsewhere."""
    if os.environ.get("CI") == "true":
        print(f"FAILED: {what} is missing (CI installs it)")
        sys.exit(1)
    print(f"skipped: {what} is missing")
    sys.exit(SKIP)


def need_module(name: str, package: str):
    try:
        return __import__(name)
    except ImportError:
        missing(f"the Python module {name} (Debian: {package})")


def need_program(name: str, package: str, setting: str = "") -> str:
    path = os.environ.get(setting) if setting else None
    path = path or shutil.which(name)
    if not path:
        missing(f"{name} (Debian: {package})")
    return path


def check(condition: bool, what: str) -> None:
    if not condition:
        print("FAILED: " + what)
        sys.exit(1)


def field_text(rng: random.Random, value: float) -> str:
    """The value in one of the model's forms, 11 columns: E or D exponent, a sign-only exponent,
    or implied decimals."""
    form = rng.randrange(4)
    if form == 0:
        return f"{value:11.4E}"
    if form == 1:
        return f"{value:11.4E}".replace("E", "D")
    if form == 2:
        mantissa, exponent = f"{value:.4E}".split("E")
        return f"{mantissa}{int(exponent):+d}".rjust(11)
    return f"{round(value * 10000):11d}"


BASIN_LINE = "Distributed model output, basin <Vecht & Regge> \"SUP\""


def make_basin(directory: str, days: int, subbasins: int, seed: int, basin_line: str = BASIN_LINE):
    """A basin of sub-basins 1..subbasins from 1990-01-01; returns the dates' day offsets."""
    rng = random.Random(seed)
    os.makedirs(directory, exist_ok=True)
    start = reference_lump.datesequence(1, 1, 1990)
    for i in range(1, subbasins + 1):
        with open(os.path.join(directory, f"Param{i:02d}.SUP"), "w") as out:
            out.write(f"Sub-basin {i}\n{rng.uniform(1, 500):13.4f}\n")
        lines = [basin_line if i == 1 else f"sub-basin {i}", "Runoff and storages in cm",
                 "DDMMYYYY     RUNOFF       USZM       LSZM     GROUND    SURFACE       SNOW"]
        for k in range(days):
            d, m, y = reference_lump.sequencedate(start + k)
            values = [rng.expovariate(3.0) * (40 if rng.random() < 0.01 else 1)] + [
                rng.uniform(0, 60) for _ in range(5)]
            lines.append(f"{d:2d}{m:2d}{y:4d}" + "".join(field_text(rng, v) for v in values))
        with open(os.path.join(directory, f"OUTPUT{i:02d}.SUP"), "w") as out:
            out.write("\n".join(lines) + "\n")


def expected_values(directory: str, subbasins: int, days: int):
    """The lumped float32 values, days x 6: each sum formed in double from the single-precision
    operands and rounded to single precision, then times 1 / total area, rounded once."""
    import numpy as np

    def as_float32(fraction):
        return np.float32(float(reference_lump.to_float32(fraction)))

    sums = np.zeros((days, 6), dtype=np.float32)
    total = 0.0
    for i in range(1, subbasins + 1):
        lines = reference_lump.read_lines(os.path.join(directory, f"Param{i:02d}.SUP"))
        area = as_float32(reference_lump.real_field(reference_lump.field(lines[1], 1, 13), 6)[0])
        total += float(area)
        lines = reference_lump.read_lines(os.path.join(directory, f"OUTPUT{i:02d}.SUP"))[3:]
        values = np.array([[as_float32(reference_lump.real_field(
            reference_lump.field(line, 9 + 11 * c, 11), 4)[0]) for c in range(6)]
            for line in lines], dtype=np.float32)
        sums = (sums.astype(np.float64) + np.float64(area) * values.astype(np.float64)).astype(
            np.float32)
    return (sums.astype(np.float64) * (1.0 / total)).astype(np.float32)


def run_lump(lump: str, directory: str, *arguments) -> str:
    """Runs lump in `directory`, which must succeed; returns its standard error. An argument may
    be bytes, as a POSIX command line takes them."""
    result = subprocess.run([lump, *arguments], cwd=directory, capture_output=True, text=True,
                            timeout=60)
    shown = " ".join(a.decode("utf-8", "replace") if isinstance(a, bytes) else a
                     for a in arguments)
    check(result.returncode == 0, f"lump {shown} ended with {result.returncode}: {result.stderr}")
    return result.stderr


def png_pixels(path: str):
    """The RGB(A) rows of an 8-bit, non-interlaced PNG (what chromium and rsvg-convert write),
    read with zlib alone: a list of rows, each a list of (r, g, b) tuples."""
    data = open(path, "rb").read()
    check(data[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is no PNG")
    position, idat, header = 8, b"", None
    while position < len(data):
        length = int.from_bytes(data[position:position + 4], "big")
        kind = data[position + 4:position + 8]
        body = data[position + 8:position + 8 + length]
        if kind == b"IHDR":
            header = body
        elif kind == b"IDAT":
            idat += body
        position += 12 + length
    width, height = int.from_bytes(header[0:4], "big"), int.from_bytes(header[4:8], "big")
    depth, colour, interlace = header[8], header[9], header[12]
    check(depth == 8 and colour in (2, 6) and interlace == 0, f"{path}: unexpected PNG form")
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - channels] if x >= channels else 0
            b = previous[x]
            c = previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x:x + 3]) for x in range(0, stride, channels)])
        previous = line
    return rows


def coverage_coloured(pixel) -> bool:
    """A pixel of the marks of the days under full coverage (#d95f02): red well above blue."""
    r, g, b = pixel
    return r > 150 and r - b > 100 and r - g > 60


def series_coloured(pixel) -> bool:
    """A pixel of the series' stroke (#1f5fa8) or of its antialiased edge: blue well above red."""
    r, g, b = pixel
    return b > 120 and b - r > 50


def irregular_expected(directory: str, subbasins: int, days: int, gaps: str):
    """The lumped float32 values (days x 6, NaN on a day written as missing) and each day's
    coverage (float32) of a basin from 1990-01-01 whose daily files may lack or repeat days: every
    record adds to its day's sum in file order, as expected_values does, but under gaps "area" a
    repeated day counts once, by its first record; the total area divides a sum, or under gaps
    "area" the area of the sub-basins with a record of that day, and under gaps "missing" a day
    that not every one has once, with an area above 0, is missing. The coverage counts a
    sub-basin with two records of a day as without one, but under "area"."""
    import numpy as np

    def as_float32(fraction):
        return np.float32(float(reference_lump.to_float32(fraction)))

    start = reference_lump.datesequence(1, 1, 1990)
    sums = np.zeros((days, 6), dtype=np.float32)
    present = np.zeros((days, subbasins), dtype=bool)
    repeated = np.zeros((days, subbasins), dtype=bool)
    areas = []
    for i in range(1, subbasins + 1):
        lines = reference_lump.read_lines(os.path.join(directory, f"Param{i:02d}.SUP"))
        area = as_float32(reference_lump.real_field(reference_lump.field(lines[1], 1, 13), 6)[0])
        areas.append(float(area))
        lines = reference_lump.read_lines(os.path.join(directory, f"OUTPUT{i:02d}.SUP"))[3:]
        for line in lines:
            d, m, y = int(line[0:2]), int(line[2:4]), int(line[4:8])
            k = reference_lump.datesequence(d, m, y) - start
            if present[k, i - 1]:
                repeated[k, i - 1] = True
                if gaps == "area":
                    continue
            present[k, i - 1] = True
            values = np.array([as_float32(reference_lump.real_field(
                reference_lump.field(line, 9 + 11 * c, 11), 4)[0]) for c in range(6)],
                dtype=np.float32)
            sums[k] = (sums[k].astype(np.float64) + np.float64(area) * values.astype(
                np.float64)).astype(np.float32)
    total = sum(areas)
    untrusted = present if gaps == "area" else present & ~repeated
    missing_area = np.array([sum(a for a, there in zip(areas, row) if not there)
                             for row in untrusted])
    covered = total - missing_area
    coverage = (covered / total).astype(np.float32)
    divisor = covered if gaps == "area" else np.full(days, total)
    values = np.empty((days, 6), dtype=np.float32)
    for k in range(days):
        if missing_area[k] > 0 and (gaps == "missing" or (gaps == "area" and covered[k] <= 0)):
            values[k] = np.nan
        else:
            values[k] = (sums[k].astype(np.float64) * (1.0 / divisor[k])).astype(np.float32)
    return values, coverage


def bend_basin(directory: str, missing: tuple, repeated: tuple) -> None:
    """Takes the record of day index missing[1] out of sub-basin missing[0]'s daily file, and
    gives sub-basin repeated[0] a second record of day index repeated[1], with the values of the
    record five days later."""
    def edit(subbasin, change):
        path = os.path.join(directory, f"OUTPUT{subbasin:02d}.SUP")
        with open(path) as file:
            lines = file.read().split("\n")
        change(lines)
        with open(path, "w") as file:
            file.write("\n".join(lines))

    edit(missing[0], lambda lines: lines.pop(3 + missing[1]))
    edit(repeated[0], lambda lines: lines.insert(
        4 + repeated[1], lines[3 + repeated[1]][:8] + lines[3 + repeated[1] + 5][8:]))


def find_chromium() -> str:
    """The browser to run: CHROMIUM, or chromium on PATH; missing() where there is none."""
    chromium = os.environ.get("CHROMIUM") or shutil.which("chromium") or shutil.which(
        "chromium-browser")
    if not chromium:
        need_program("chromium", "chromium", "CHROMIUM")
    return chromium


def browse(chromium: str, url: str, width: int, height: int, *arguments: str):
    """Runs chromium headless on the page at `url` in a fresh profile, the window `width` by
    `height` px, with the flags that keep it off the network; returns its output and log."""
    with tempfile.TemporaryDirectory() as profile:
        command = [chromium, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                   "--disable-background-networking", "--disable-component-update",
                   "--disable-sync", "--user-data-dir=" + profile, "--enable-logging=stderr",
                   "--v=0", f"--window-size={width},{height}", *arguments, url]
        if os.geteuid() == 0:
            command.insert(1, "--no-sandbox")  # chromium refuses to run its sandbox as root
        process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                   text=True, start_new_session=True,
                                   env=dict(os.environ, HOME=profile))
        try:
            out, log = process.communicate(timeout=90)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.communicate()
            check(False, "chromium did not finish within 90 s")
        check(process.returncode == 0, f"chromium ended with {process.returncode}:\n{log}")
        return out, log


def console_messages(log: str):
    """The lines of chromium's log that the page's console or a refused fetch wrote."""
    return [line for line in log.splitlines() if "CONSOLE" in line or "Uncaught" in line
            or "net::ERR" in line]
