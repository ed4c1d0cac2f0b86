"""lump --scores against numpy: random basins with days of zero flow, observed series with days
outside the lumped ones, out of order, and without a value (empty, NaN, -9999), in cm/day, in
mm/day and in m3/s with each area unit. The scores are worked out here from their definitions
over the lumped RUNOFF as the CSV carries it (exactly, single precision) and the observed values
as written; lump's line must agree with them to its six significant digits.

Usage: scores_numpy.py LUMP WORK_DIR. Exits 77 (skipped) without numpy, except in CI."""
import datetime
import os
import random
import shutil
import subprocess
import sys

SKIP = 77
try:
    import numpy as np
except ImportError:
    if os.environ.get("CI") == "true":
        print("FAILED: numpy is missing (Debian: python3-numpy, which CI installs)")
        sys.exit(1)
    print("skipped: numpy is missing (Debian: python3-numpy)")
    sys.exit(SKIP)

SQUARE_METRES = {"km2": 1e6, "ha": 1e4, "m2": 1.0, "mi2": 2589988.110336, "acre": 4046.8564224}
FIRST_DAY = datetime.date(1999, 12, 20)


def model_value(value):
    """A value in the model's 11 columns, with its decimal point: ' 1.2346E+00'."""
    return f"{value:11.4E}"


def write_basin(directory, rng, subbasins, days):
    os.makedirs(directory)
    for number in range(1, subbasins + 1):
        area = rng.choice([0.5, 2.25, 13.0, 107.5, 0.031])
        with open(os.path.join(directory, f"Param{number:02d}.SUP"), "w") as out:
            out.write(f"parameters\n{area:.6f}\n")
        lines = ["header", "header", "header"]
        for k in range(days):
            day = FIRST_DAY + datetime.timedelta(days=k)
            # Many days of no runoff at all, some of a little, some floods.
            runoff = rng.choice([0.0, 0.0, rng.uniform(0, 0.01), rng.uniform(0, 3),
                                 rng.uniform(0, 40)])
            values = [runoff] + [rng.uniform(0, 50) for _ in range(5)]
            lines.append(f"{day.day:2d}{day.month:2d}{day.year:4d}" +
                         "".join(model_value(v) for v in values))
        with open(os.path.join(directory, f"OUTPUT{number:02d}.SUP"), "w") as out:
            out.write("\n".join(lines) + "\n")


def lumped(directory):
    """The days and RUNOFF of the CSV: each value read as the single-precision value it is."""
    with open(os.path.join(directory, "lumped.csv")) as lines:
        rows = [line.rstrip("\n").split(",") for line in lines][1:]
    return ([datetime.date.fromisoformat(row[0]) for row in rows],
            np.array([np.float32(row[1]) for row in rows], dtype=np.float64))


def write_observed(directory, rng, days, simulated):
    """A gauge near the simulated series, with its gaps; the observed value of each lumped day
    (NaN where none)."""
    observed = np.full(len(days), np.nan)
    lines = []
    for k, day in enumerate(days):
        kind = rng.random()
        if kind < 0.05:
            lines.append(f"{day.isoformat()},{rng.choice(['', 'NaN', '-9999', 'na', '-1.5'])}")
            continue
        if kind < 0.10:
            continue  # no line at all
        value = 0.0 if kind < 0.2 else simulated[k] * rng.uniform(0.5, 1.6) + rng.uniform(0, 0.2)
        text = repr(value)
        observed[k] = float(text)
        lines.append(f"{day.isoformat()},{text}")
    # Days before and after the lumped ones, which are not compared.
    for offset in (-3, -1, len(days), len(days) + 5):
        lines.append(f"{(days[0] + datetime.timedelta(days=offset)).isoformat()},5.5")
    rng.shuffle(lines)
    with open(os.path.join(directory, "gauge.csv"), "w") as out:
        out.write("date,value\n" + "\n".join(lines) + "\n")
    return observed


def expected_scores(simulated, observed):
    both = ~np.isnan(simulated) & ~np.isnan(observed)
    s, o = simulated[both], observed[both]
    nse = 1 - np.sum((s - o) ** 2) / np.sum((o - o.mean()) ** 2)
    r = np.corrcoef(s, o)[0, 1]
    alpha = s.std() / o.std()
    beta = s.mean() / o.mean()
    gamma = (s.std() / s.mean()) / (o.std() / o.mean())
    offset = o.mean() / 100
    ls, lo = np.log(s + offset), np.log(o + offset)
    return {
        "days_compared": int(both.sum()),
        "nse": nse,
        "log_nse": 1 - np.sum((ls - lo) ** 2) / np.sum((lo - lo.mean()) ** 2),
        "kge": 1 - np.sqrt((r - 1) ** 2 + (alpha - 1) ** 2 + (beta - 1) ** 2),
        "kge_r": r,
        "kge_alpha": alpha,
        "kge_beta": beta,
        "kge_gamma": gamma,
        "kge_2012": 1 - np.sqrt((r - 1) ** 2 + (gamma - 1) ** 2 + (beta - 1) ** 2),
        "pbias": 100 * np.sum(s - o) / np.sum(o),
        "rmse": np.sqrt(np.mean((s - o) ** 2)),
    }


def scores_line(standard_error):
    lines = [line for line in standard_error.splitlines() if line.startswith("lump: scores: ")]
    if len(lines) != 1:
        raise AssertionError(f"no single scores line in: {standard_error!r}")
    return dict(item.split("=") for item in lines[0][len("lump: scores: "):].split(" "))


def check(lump, directory, rng, unit, area_unit):
    days, runoff = lumped(directory)
    if unit == "m3/s":
        areas = [np.float64(np.float32(open(os.path.join(directory, name)).read().split()[1]))
                 for name in sorted(os.listdir(directory)) if name.startswith("Param")]
        simulated = runoff * (sum(areas) * SQUARE_METRES[area_unit]) / 8.64e6
    else:
        simulated = runoff * (10.0 if unit == "mm/day" else 1.0)
    observed = write_observed(directory, rng, days, simulated)
    arguments = [lump, "-q", "--observed", "gauge.csv", "--observed-unit", unit, "--scores"]
    if area_unit:
        arguments += ["--area-unit", area_unit]
    run = subprocess.run(arguments, cwd=directory, capture_output=True, text=True, timeout=60)
    if run.returncode != 0:
        raise AssertionError(f"lump ended with {run.returncode}: {run.stderr}")
    got = scores_line(run.stderr)
    failures = []
    for name, value in expected_scores(simulated, observed).items():
        written = got.get(name)
        if name == "days_compared":
            if written != str(value):
                failures.append(f"{name}: lump {written}, numpy {value}")
        elif written is None or not abs(float(written) - value) <= 6e-6 * abs(value) + 1e-15:
            failures.append(f"{name}: lump {written}, numpy {value!r}")
    return failures


def main():
    lump, work = sys.argv[1], sys.argv[2]
    root = os.path.join(work, "scores_numpy")
    shutil.rmtree(root, ignore_errors=True)
    failures = []
    cases = [("cm/day", ""), ("mm/day", "")] + [("m3/s", unit) for unit in SQUARE_METRES]
    for seed in range(4):
        for unit, area_unit in cases:
            rng = random.Random(f"{seed} {unit} {area_unit}")
            directory = os.path.join(root, f"{seed}-{unit.replace('/', '_')}-{area_unit}")
            write_basin(directory, rng, rng.randint(1, 5), rng.randint(30, 900))
            plain = subprocess.run([lump, "-q", "--csv", "lumped.csv"], cwd=directory,
                                   capture_output=True, text=True, timeout=60)
            if plain.returncode != 0:
                failures.append(f"{directory}: lump ended with {plain.returncode}: {plain.stderr}")
                continue
            failures += [f"{directory}: {failure}"
                         for failure in check(lump, directory, rng, unit, area_unit)]
    for failure in failures:
        print(failure)
    cases_run = 4 * len(cases)
    print(f"{cases_run - len({f.split(': ')[0] for f in failures})} passed, "
          f"{len({f.split(': ')[0] for f in failures})} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
