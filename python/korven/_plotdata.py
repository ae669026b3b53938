"""Reads the results of a run from its plot-data file and p-y curve file.

This is the one place that knows the layout of those files. Its values carry
the file's five significant digits; _results reads the results file of a
run at full precision where there is one, and this file otherwise.

The plot-data file holds, per problem, in this order: the earth-pressure
block, the p-y block and the results block. A run that ends early leaves
out the blocks it never reached; a stop code leaves out the results block
too. Blocks are told apart by the number of values on their first line.
"""

import math

# Values of a station line of the results block, of an earth-pressure row,
# of a tie-back or strut line and of a wale line: in the order of the
# columns of the tables of _results.
STATION_VALUES = 7
EARTH_PRESSURE_VALUES = 9
SUPPORT_VALUES = 10  # number, station, then eight values
WALE_VALUES = 5  # number, wale type, then three values


def _number(token):
    try:
        return float(token)
    except ValueError:
        return math.nan  # a field too narrow for its value prints as asterisks


class _Lines:
    """The lines of a file as lists of numbers, read front to back; each
    line is split and read once."""

    def __init__(self, text):
        self.raw = [line for line in text.splitlines() if line.strip()]
        self.pos = 0
        self.values = None  # the numbers of the line at pos, once read

    def peek(self):
        if self.pos >= len(self.raw):
            return None
        if self.values is None:
            self.values = [_number(t) for t in self.raw[self.pos].split()]
        return self.values

    def peek_text(self):
        return self.raw[self.pos].split() if self.pos < len(self.raw) else []

    def take(self, width=None):
        values = self.peek()
        if values is None or (width is not None and len(values) != width):
            raise _Truncated()
        self.pos += 1
        self.values = None
        return values


class _Truncated(Exception):
    """The file ends or changes shape inside a block: the run stopped there."""


def _count(value):
    if math.isnan(value) or value < 0 or value != int(value):
        raise _Truncated()
    return int(value)


def _earth_pressure(lines):
    head = lines.take()
    if len(head) == 1:  # no earth pressure in this problem
        return []
    return [lines.take(EARTH_PRESSURE_VALUES) for _ in range(_count(head[0]))]


def _py_block(lines):
    iunit, count = lines.take(2)
    curves = []
    for _ in range(_count(count)):
        where = lines.peek_text()
        first, npts = lines.take(2)
        curve = {"depth": None, "station": None, "y": [], "p": []}
        if math.isnan(first):
            pass  # a depth too large for its field
        elif "." in where[0]:
            curve["depth"] = first  # a depth (length unit) written with decimals
        else:
            curve["station"] = int(first)  # a user curve gives its station
        for _ in range(_count(npts)):
            y, p = lines.take(2)
            curve["y"].append(y)
            curve["p"].append(p)
        curves.append(curve)
    return int(iunit), curves


def _supports(lines):
    """The lines of the tie backs (or struts) and of their wales."""
    supports = [lines.take(SUPPORT_VALUES) for _ in range(_count(lines.take(1)[0]))]
    wales = []
    if supports and _count(lines.take(1)[0]) > 0:
        wales = [lines.take(WALE_VALUES) for _ in supports]
    return supports, wales


def _results(lines):
    stage, n, iunit = lines.take(3)
    n = _count(n)
    block = {"stage": int(stage), "iunit": int(iunit), "printed": False, "stations": [],
             "ties": [], "tie_wales": [], "struts": [], "strut_wales": []}
    following = lines.peek()
    # The block of a problem without results is its header alone; a printed
    # block has at least one station line of seven values after it.
    if n == 0 or following is None or len(following) != STATION_VALUES:
        return block
    block["stations"] = [lines.take(STATION_VALUES) for _ in range(n)]
    block["ties"], block["tie_wales"] = _supports(lines)
    block["struts"], block["strut_wales"] = _supports(lines)
    block["printed"] = True
    return block


def read_plot_data(text):
    """The problems of a plot-data file, in order.

    Each is a dict with "earth_pressure" (rows of values), "py_iunit" and
    "py_curves" (the curves as the solver used them, p as a force per
    length) and "results" (a dict of the stage, unit system, station rows
    and the rows of the tie backs, struts and their wales, or None when the
    file ends before it). A part the file does not hold is None.
    """
    lines = _Lines(text)
    problems = []
    while lines.peek() is not None:
        problem = {"earth_pressure": None, "py_iunit": None, "py_curves": None, "results": None}
        problems.append(problem)
        try:
            if len(lines.peek()) in (1, 2):
                problem["earth_pressure"] = _earth_pressure(lines)
            if lines.peek() is not None and len(lines.peek()) == 2:
                problem["py_iunit"], problem["py_curves"] = _py_block(lines)
            if lines.peek() is not None:
                problem["results"] = _results(lines)
        except _Truncated:
            break
    return problems


def read_py_file(text):
    """The curves of a p-y curve file: user curves as (station, points of
    (p, y)), generated curves as depth and the (y, p) points of the
    excavation side and of the backfill side."""
    lines = _Lines(text)
    curves = []
    try:
        count = _count(lines.take(1)[0])
        for _ in range(count):
            head_text = lines.peek_text()
            first, npts = lines.take(2)
            points = [lines.take(3) for _ in range(_count(npts))]
            if "." not in head_text[0] and "E" not in head_text[0].upper():
                curves.append({"station": int(first), "points": [(y, p) for _, p, y in points]})
                continue
            half = len(points) // 2
            curves.append({
                "depth": first,
                "excavation": [(y, p) for _, p, y in points[:half]],
                "backfill": [(y, p) for _, p, y in points[half:]],
            })
    except _Truncated:
        pass
    return curves
