#!/usr/bin/env python3
"""Runs lump and the reference implementation on many random basins and compares the exit
status, the console bytes and OUTPUTDM.SUP byte for byte, with lump on each of the given record
read paths that this build and processor have (LUMP_READ_PATH; the others are left out and named).

    random_basins.py LUMP_BINARY [COUNT] [SEED] [PATH,PATH,...]
"""
import datetime
import os
import random
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
import reference_lump  # noqa: E402

# Longer series cross the reader's buffer boundaries; the reference is slow on them.
MAX_DAYS = int(os.environ.get("RANDOM_BASIN_MAX_DAYS", "120"))


def value_text(rng: random.Random, value: float, model_share: float) -> str:
    """A value in one of the field forms that files hold, 11 columns; the model's own form
    " 0.1235E+02" with the given share."""
    form = 1 if rng.random() < model_share else rng.randrange(8)
    if form <= 2:
        text = f"{value:11.4E}"                         # 1.2345E+01
        if form == 1:                                    # 0.1235E+02, as the model writes
            mantissa, exponent = text.split("E")
            e = int(exponent) + 1
            digits = f"{abs(float(mantissa)) / 10:.4f}"[1:]
            text = ("-" if value < 0 else " ") + "0" + digits + f"E{e:+03d}"
            if float(text) == 0 and value != 0:
                text = f"{value:11.4E}"
    elif form == 3:
        text = f"{value:.4f}".replace("E", "D")        # plain with a point
    elif form == 4:
        text = str(int(round(value * 10000)))           # implied decimals
    elif form == 5:
        text = f"{value:10.3E}".replace("E", "D")
    elif form == 6:
        mantissa, exponent = f"{value:.3E}".split("E")
        text = mantissa + exponent                      # sign-only exponent: 1.234+01
    else:
        text = f"{value:.2f}"
        if rng.random() < 0.5:
            text = text[:2] + " " + text[2:]            # an embedded blank
    text = text.strip()
    if len(text) > 11:
        text = f"{value:11.4E}"
    return text.rjust(11) if rng.random() < 0.8 else text.ljust(11)


def date_text(rng, day):
    if rng.random() < 0.5:
        return f"{day.day:2d}{day.month:2d}{day.year:4d}"
    return f"{day.day:02d}{day.month:02d}{day.year:04d}"


def make_basin(rng: random.Random, directory: str) -> None:
    count = rng.randint(1, 6)
    numbers = sorted(rng.sample(range(1, 23), count))
    first = datetime.date(rng.randint(1901, 2050), rng.randint(1, 12), rng.randint(1, 28))
    days = rng.randint(1, MAX_DAYS)
    crlf_everywhere = rng.random() < 0.2
    # Most basins are sound, so that the lumped values themselves get compared; the rest carry
    # faults of every kind.
    fault = 1.0 if rng.random() < 0.4 else 0.0
    # Some basins are written almost wholly in the model's own form, as real ones are.
    model_share = rng.choice([0.0, 0.95])
    for number in numbers:
        eol = "\r\n" if crlf_everywhere or rng.random() < 0.1 else "\n"
        if rng.random() < 0.95:
            area = rng.choice([f"{rng.uniform(0.5, 500):13.4f}", str(rng.randint(1, 10 ** 9)),
                               f"{rng.uniform(1, 900):.2f}", "0.0", f"{rng.uniform(1, 50):.3E}"])
            if rng.random() < 0.05 * fault:
                area = rng.choice(["abc", "-5.0", "", "0.0"])
            elif area == "0.0" and rng.random() < 0.8:
                area = "1.5"
            text = "params" + eol + area + eol + "more" + eol
            if rng.random() < 0.01 * fault:
                text = "params" + eol
            with open(os.path.join(directory, f"Param{number:02d}.SUP"), "w", newline="") as f:
                f.write(text)
        if rng.random() < 0.05:
            continue  # a sub-basin without daily file
        if rng.random() < 0.02 * fault:
            with open(os.path.join(directory, f"OUTPUT{number:02d}.SUP"), "w") as f:
                f.write(rng.choice(["", "one\n", "one\ntwo\n", "one\ntwo\nthree\n"]))
            continue
        start = first + datetime.timedelta(days=(rng.choice([0] * 10 + [1, -1]) if fault else 0))
        length = days + (rng.choice([0] * 10 + [1, -1]) if fault else 0)
        lines = ["header one", "header two", "DDMMYYYY ..."]
        day = start
        for index in range(max(length, 1)):
            roll = rng.random()
            if roll < 0.02 and 0 < index < length - 1:
                day += datetime.timedelta(days=1)   # a missing day
                continue
            values = [rng.choice([0.0, rng.uniform(-1, 1) * 10 ** rng.randint(-6, 4)])
                      for _ in range(6)]
            line = date_text(rng, day) + "".join(value_text(rng, v, model_share) for v in values)
            lines.append(line)
            if roll > 0.98:
                lines.append(line)                   # a day twice
            if rng.random() < 0.01:
                lines.append("")                     # a blank line
            if rng.random() < 0.003 * fault:
                lines.append(line[:20] + "x")        # an unreadable line
            if rng.random() < 0.005 and index < length - 1:
                lines.append("       0" + line[8:])      # year 0: its values go to the day before
            if rng.random() < 0.002 * fault:
                lines.append(date_text(rng, start - datetime.timedelta(days=1)) + line[8:])
            day += datetime.timedelta(days=1)
        if rng.random() < 0.1:
            lines.append("")
        text = eol.join(lines) + (eol if rng.random() < 0.9 else "")
        with open(os.path.join(directory, f"OUTPUT{number:02d}.SUP"), "w", newline="") as f:
            f.write(text)


def path_environment(path: str) -> dict:
    environment = dict(os.environ)
    if path:
        environment["LUMP_READ_PATH"] = path
    return environment


def available_paths(binary: str, paths: list) -> list:
    """The paths lump accepts here: an unknown one is refused before anything is read."""
    available = []
    with tempfile.TemporaryDirectory(prefix="lump-paths-") as empty:
        for path in paths:
            run = subprocess.run([binary], cwd=empty, capture_output=True,
                                 env=path_environment(path))
            if b"not a read path" in run.stderr:
                print(f"read path {path}: not on this build and processor, left out")
            else:
                available.append(path)
    return available


def run_lump(binary: str, directory: str, path: str) -> dict:
    output_path = os.path.join(directory, "OUTPUTDM.SUP")
    if os.path.exists(output_path):
        os.remove(output_path)
    run = subprocess.run([binary], cwd=directory, capture_output=True, env=path_environment(path))
    actual_output = open(output_path, "rb").read().decode("latin-1") \
        if os.path.exists(output_path) else None
    # The reference gives the first line, the stop text or report that callers look for; lump's
    # detail line after a stop and its warnings on irregular series are its own.
    lines = [line for line in run.stderr.decode("latin-1").splitlines(keepends=True)
             if not line.startswith("lump: warning: ")]
    return {"status": run.returncode, "stdout": run.stdout.decode("latin-1"),
            "stderr": lines[0] if lines else "", "output": actual_output}


def main() -> int:
    binary = os.path.abspath(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 300
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    paths = available_paths(binary, sys.argv[4].split(",")) if len(sys.argv) > 4 else [""]
    if not paths:
        print("no read path to test")
        return 1
    rng = random.Random(seed)
    outcomes = {}
    for case in range(count):
        directory = tempfile.mkdtemp(prefix="lump-random-")
        make_basin(rng, directory)
        expected = reference_lump.lump(directory)
        for path in paths:
            actual = run_lump(binary, directory, path)
            if actual == expected:
                continue
            for key in expected:
                if actual[key] != expected[key]:
                    print(f"case {case} (seed {seed}, read path {path or 'default'}) differs in "
                          f"{key}; basin kept in {directory}")
                    a, e = str(actual[key]), str(expected[key])
                    at = next((i for i in range(min(len(a), len(e))) if a[i] != e[i]),
                              min(len(a), len(e)))
                    print("  lump:     ", repr(a[max(0, at - 80):at + 80]))
                    print("  reference:", repr(e[max(0, at - 80):at + 80]))
            return 1
        outcome = expected["stderr"].strip().split(" in OUTPUT")[0] or "written"
        outcomes[outcome] = outcomes.get(outcome, 0) + 1
        shutil.rmtree(directory)
    print(f"{count} random basins agree on read paths {', '.join(p or 'default' for p in paths)}:",
          ", ".join(f"{v} {k}" for k, v in sorted(outcomes.items())))
    return 0


if __name__ == "__main__":
    sys.exit(main())
