#!/usr/bin/env python3
"""lump --plot: a standalone SVG that an XML parser takes (with a basin line full of markup) and
rsvg-convert renders, with the series drawn in the plot area.

    svg_rsvg.py LUMP WORK_DIR"""
import os
import re
import shutil
import subprocess
import sys

from outputs_support import (check, make_basin, need_module, need_program, png_pixels, run_lump,
                             series_coloured)

lump, work = sys.argv[1], os.path.join(sys.argv[2], "svg_rsvg")
etree = need_module("lxml.etree", "python3-lxml")
from lxml import etree  # noqa: E402

rsvg = need_program("rsvg-convert", "librsvg2-bin")
shutil.rmtree(work, ignore_errors=True)
# U+FFFE and U+FFFF are no XML characters: a file that held them would not parse.
hostile = "<svg onload=\"alert(1)\"> & ]]> \x1b[31m \ufffe\uffff \xe9"
make_basin(work, 5000, 2, seed=3, basin_line=hostile)
# The basin line's last byte as Latin-1, which is no UTF-8.
daily = os.path.join(work, "OUTPUT01.SUP")
with open(daily, "rb") as file:
    content = file.read().replace("\xe9".encode("utf-8"), b"\xe9", 1)
with open(daily, "wb") as file:
    file.write(content)
run_lump(lump, work, "--plot", "runoff.svg")
path = os.path.join(work, "runoff.svg")

root = etree.parse(path, etree.XMLParser(resolve_entities=False, no_network=True)).getroot()
check(root.tag == "{http://www.w3.org/2000/svg}svg", f"root element {root.tag}")
check(root.find(".//{http://www.w3.org/2000/svg}script") is None, "a script element")
check(all(not name.startswith("on") for element in root.iter() for name in element.attrib),
      "an event attribute")
title = root.find("{http://www.w3.org/2000/svg}title").text
check("<svg onload=\"alert(1)\"> & ]]>" in title, f"title {title!r}")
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
print(f"ok: {os.path.getsize(path)} bytes of SVG, {len(drawn)} pixels of the series drawn")
