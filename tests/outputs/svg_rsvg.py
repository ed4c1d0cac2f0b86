#!/usr/bin/env python3
"""lump --plot: a standalone SVG that an XML parser takes (with a basin name full of markup, bytes
that are no UTF-8 and characters XML refuses) and rsvg-convert renders, with the series drawn in
the plot area but for 200 days written as missing, where the line breaks and the marks under
the plot area show the days under full coverage.

    svg_rsvg.py LUMP WORK_DIR"""
import os
import re
import shutil
import subprocess
import sys

from outputs_support import (check, coverage_coloured, make_basin, need_module, need_program,
                             png_pixels, run_lump, series_coloured)

lump, work = sys.argv[1], os.path.join(sys.argv[2], "svg_rsvg")
etree = need_module("lxml.etree", "python3-lxml")
from lxml import etree  # noqa: E402

rsvg = need_program("rsvg-convert", "librsvg2-bin")
shutil.rmtree(work, ignore_errors=True)
days, gap_from, gap_to = 5000, 2000, 2199
make_basin(work, days, 2, seed=3)
daily = os.path.join(work, "OUTPUT02.SUP")
with open(daily) as file:
    lines = file.read().split("\n")
with open(daily, "w") as file:
    file.write("\n".join(lines[:3 + gap_from] + lines[3 + gap_to + 1:]))
# U+FFFE and U+FFFF (EF BF BE, EF BF BF) are no XML characters: a file that held them would not
# parse; the last byte is Latin-1, which is no UTF-8.
hostile = b"<svg onload=\"alert(1)\"> & ]]> \x1b[31m \xef\xbf\xbe\xef\xbf\xbf \xe9"
run_lump(lump, work, "--gaps", "missing", "--name", hostile, "--plot", "runoff.svg")
path = os.path.join(work, "runoff.svg")

root = etree.parse(path, etree.XMLParser(resolve_entities=False, no_network=True)).getroot()
check(root.tag == "{http://www.w3.org/2000/svg}svg", f"root element {root.tag}")
check(root.find(".//{http://www.w3.org/2000/svg}script") is None, "a script element")
check(all(not name.startswith("on") for element in root.iter() for name in element.attrib),
      "an event attribute")
title = root.find("{http://www.w3.org/2000/svg}title").text
check(title.startswith("RUNOFF (cm/day) \u2014 <svg onload=\"alert(1)\"> & ]]>"),
      f"title {title!r}")
check(title.endswith(" \ufffd[31m \ufffd\ufffd \ufffd"), f"title {title!r}")
area = root.find(".//{http://www.w3.org/2000/svg}rect[@class='plot-area']")
left, top = float(area.get("x")), float(area.get("y"))
width, height = float(area.get("width")), float(area.get("height"))

png = os.path.join(work, "runoff.png")
result = subprocess.run([rsvg, "-o", png, path], capture_output=True, text=True, timeout=60)
check(result.returncode == 0, "rsvg-convert: " + result.stderr)
rows = png_pixels(png)
check(len(rows) == int(root.get("height")) and len(rows[0]) == int(root.get("width")),
      "the picture is not the SVG's size")
drawn = [x for y in range(int(top) + 1, int(top + height)) for x in
         range(int(left) + 1, int(left + width)) if series_coloured(rows[y][x])]
check(len(drawn) > 1000, f"only {len(drawn)} pixels of the series in the plot area")
check(min(drawn) <= left + 3 and max(drawn) >= left + width - 3,
      "the series does not run from the left edge to the right edge")
series = root.find(".//{http://www.w3.org/2000/svg}path[@class='series']")
check(series.get("d").count("M") == 2, "the line does not break once at the missing days")
gap_left = left + width * gap_from / (days - 1)
gap_right = left + width * gap_to / (days - 1)
inside = [x for x in drawn if gap_left + 2 < x < gap_right - 2]
check(not inside, f"the series is drawn over the missing days, at x {inside[:5]}")
check(any(gap_left - 3 < x <= gap_left for x in drawn) and
      any(gap_right <= x < gap_right + 3 for x in drawn), "the series stops short of the gap")
marked = [x for y in range(int(top + height) + 1, int(top + height) + 8)
          for x in range(int(left), int(left + width) + 1) if coverage_coloured(rows[y][x])]
check(marked and min(marked) >= gap_left - 2 and max(marked) <= gap_right + 2 and
      max(marked) - min(marked) >= gap_right - gap_left - 3,
      f"the marks under the plot area span {min(marked or [0])} to {max(marked or [0])}, the gap "
      f"{gap_left:.1f} to {gap_right:.1f}")
print(f"ok: {os.path.getsize(path)} bytes of SVG, {len(drawn)} pixels of the series drawn")
