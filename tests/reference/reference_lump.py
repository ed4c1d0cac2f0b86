#!/usr/bin/env python3
"""An independent implementation of the lumping run in exact rational arithmetic, sharing no code
with lump; random_basins.py compares the two on random basins.

    reference_lump.py DIRECTORY   ->  prints a JSON object {status, stdout, stderr, output}
"""
import json
import os
import re
import sys
from fractions import Fraction

MAX_SUBBASINS = 22
MAX_DAYS = 36525
FLOAT_MAX = (2 - Fraction(1, 2 ** 23)) * 2 ** 127


class Unreadable(Exception):
    pass


def to_float32(x: Fraction) -> Fraction:
    """Rounds an exact rational to the nearest single-precision value, ties to even. Overflow is
    None; values below the smallest subnormal round as IEEE does."""
    if x == 0:
        return Fraction(0)
    sign = -1 if x < 0 else 1
    a = abs(x)
    e = a.numerator.bit_length() - a.denominator.bit_length()
    if Fraction(2) ** e > a:
        e -= 1
    while Fraction(2) ** (e + 1) <= a:
        e += 1
    e = max(e, -126)
    quantum = Fraction(2) ** (e - 23)
    q = a / quantum
    n = q.numerator // q.denominator
    rest = q - n
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and n % 2 == 1):
        n += 1
    result = n * quantum
    if result > FLOAT_MAX:
        return None
    return sign * result


def integer_field(text: str) -> int:
    t = text.replace(" ", "")
    if t == "":
        return 0
    if not re.fullmatch(r"[+-]?[0-9]+", t):
        raise Unreadable
    v = int(t)
    if not -2 ** 31 <= v < 2 ** 31:
        raise Unreadable
    return v


REAL = re.compile(r"([+-]?)([0-9]*)(\.?)([0-9]*)(?:[EeDd]([+-]?[0-9]+)|([+-][0-9]+))?")


def real_field(text: str, implied: int):
    t = text.replace(" ", "")
    if t == "":
        return Fraction(0), False
    m = REAL.fullmatch(t)
    if not m or (m.group(2) + m.group(4)) == "":
        raise Unreadable
    sign, whole, point, fraction, exp1, exp2 = m.groups()
    digits = whole + fraction
    scale = len(fraction) if point else implied
    exponent = int(exp1 or exp2 or "0")
    negative = sign == "-"
    if int(digits) == 0:
        return Fraction(0), negative
    if exponent > 100:
        raise Unreadable
    if exponent < -100:
        return Fraction(0), negative
    value = Fraction(int(digits)) * Fraction(10) ** (exponent - scale)
    rounded = to_float32(value)
    if rounded is None:
        raise Unreadable
    return (-rounded if negative else rounded), negative


def field(line: str, first: int, width: int) -> str:
    return line[first - 1:first - 1 + width]


def record_fields(line: str):
    """A record line's date fields and six values by the field rules: ((day, month, year),
    [(value, negative), ...]), each value a Fraction, correctly rounded to float32, and whether
    its field holds a minus sign (for -0); raises Unreadable where a field does not read."""
    day, month, year = (integer_field(field(line, first, width))
                        for first, width in ((1, 2), (3, 2), (5, 4)))
    return (day, month, year), [real_field(field(line, 9 + 11 * i, 11), 4) for i in range(6)]


def read_lines(path: str):
    with open(path, "rb") as f:
        data = f.read().decode("latin-1")
    lines = data.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    return [l[:-1] if l.endswith("\r") else l for l in lines]


def datesequence(day, month, year):
    if year <= 0:
        return None
    def div(a, b):  # truncation toward zero
        q = abs(a) // abs(b)
        return q if (a >= 0) == (b >= 0) else -q
    def mod(a, b):
        return a - b * div(a, b)
    y = year - 1 + div(month + 9, 12)
    m = mod(month + 9, 12)
    q = div(y, 100)
    return day + div(153 * m + 2, 5) + 365 * y + div(y, 4) - (q - div(q, 4))


def sequencedate(s):
    # From the day count: 1 March of year 0 is 1.
    import datetime
    d = datetime.date(2000, 3, 1) + datetime.timedelta(days=s - datesequence(1, 3, 2000))
    return d.day, d.month, d.year


def exponent_form(v: Fraction) -> str:
    if v == 0:
        return " 0.0000E+00"
    sign = "-" if v < 0 else " "
    a = abs(v)
    e = 0
    while a >= Fraction(10) ** e:
        e += 1
    while a < Fraction(10) ** (e - 1):
        e -= 1
    q = a / Fraction(10) ** (e - 4)
    n = q.numerator // q.denominator
    rest = q - n
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and n % 2 == 1):
        n += 1
    if n == 10000:
        n = 1000
        e += 1
    return f"{sign}0.{n:04d}E{'-' if e < 0 else '+'}{abs(e):02d}"


def lump(directory: str):
    out = {"status": 0, "stdout": "", "stderr": "", "output": None}

    def stop(text):
        out["status"] = 1
        out["stderr"] = text + "\n"
        return out

    def exists(name):
        return os.path.isfile(os.path.join(directory, name))

    areas = [Fraction(-9999)] * (MAX_SUBBASINS + 1)
    for i in range(1, MAX_SUBBASINS + 1):
        name = f"Param{i:02d}.SUP"
        if not exists(name):
            continue
        lines = read_lines(os.path.join(directory, name))
        try:
            if len(lines) < 2:
                raise Unreadable
            areas[i], _ = real_field(field(lines[1], 1, 13), 6)
        except Unreadable:
            return stop("Could not read area !")

    reference = next((i for i in range(1, MAX_SUBBASINS + 1) if exists(f"OUTPUT{i:02d}.SUP")), 0)
    if reference == 0:
        return stop("No valid OUTPUTxx files present")

    def daily_lines(i):
        name = f"OUTPUT{i:02d}.SUP"
        lines = read_lines(os.path.join(directory, name))
        if len(lines) < 3:
            out["status"] = 2
            out["stderr"] = f"lump: {name}: unexpected end of file before line {len(lines) + 1}\n"
            return None
        return lines[3:]

    def date_of(line):
        return (integer_field(field(line, 1, 2)), integer_field(field(line, 3, 2)),
                integer_field(field(line, 5, 4)))

    records = daily_lines(reference)
    if records is None:
        return out
    dates = []
    for line in records:
        try:
            dates.append(date_of(line))
        except Unreadable:
            break
    name = f"OUTPUT{reference:02d}.SUP"
    if not dates or dates[0][2] <= 0:
        return stop("No valid first daily record in " + name)
    start = datesequence(*dates[0])
    end = start
    for d in dates:
        s = datesequence(*d)
        end = s if s is not None else end

    sums = {}
    total = 0.0  # the total area is a double-precision sum
    for i in range(1, MAX_SUBBASINS + 1):
        name = f"OUTPUT{i:02d}.SUP"
        out["stdout"] += f"\rReading {name}"
        if not exists(name):
            continue
        if areas[i] < 0:
            return stop("Missing area (parameter file)")
        total += float(areas[i])
        records = daily_lines(i)
        if records is None:
            return out
        parsed = []
        for line in records:
            try:
                date = date_of(line)
                values = [real_field(field(line, 9 + 11 * c, 11), 4)[0] for c in range(6)]
            except Unreadable:
                break
            parsed.append((date, values))
        if not parsed or parsed[0][0][2] <= 0:
            return stop("No valid first daily record in " + name if i == reference
                        else "Mismatch in start date")
        seq = datesequence(*parsed[0][0])
        if seq != start:
            return stop("Mismatch in start date")
        for date, values in parsed:
            s = datesequence(*date)
            seq = s if s is not None else seq
            k = seq - start + 1
            if k > MAX_DAYS:
                return stop("Insufficient array dimension")
            if k < 1:
                return stop("Record before the start date in " + name)
            day = sums.setdefault(k, [Fraction(0)] * 6)
            for c in range(6):
                # double(sum) + double(area) * double(value): the product is exact in double.
                exact = float(day[c]) + float(areas[i] * values[c])
                rounded = to_float32(Fraction(exact))
                day[c] = rounded if rounded is not None else Fraction(10) ** 40
        if seq != end:
            return stop("Mismatch in end date")
    if total == 0:
        return stop("Total area of the lumped sub-basins is zero")
    out["stdout"] += "\rWriting OUTPUTDM.SUP\r" + " " * 20
    lines = ["This is the distributed model output lumped together for SUP.",
             "Output from KAVO.  Runoff and storages are in cm over the basin.",
             "DDMMYYYY     RUNOFF       USZM       LSZM     GROUND    SURFACE       SNOW"]
    r = 1.0 / total
    for k in range(1, end - start + 2):
        d, m, y = sequencedate(start + k - 1)
        values = sums.get(k, [Fraction(0)] * 6)
        text = f"{d:2d}{m:2d}{y:4d}"
        for v in values:
            text += exponent_form(to_float32(Fraction(float(v) * r)))
        lines.append(text)
    out["output"] = "".join(l + "\n" for l in lines)
    return out


if __name__ == "__main__":
    print(json.dumps(lump(sys.argv[1])))
