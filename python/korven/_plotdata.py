"""Reads the results of a run from its plot-data file and p-y curve file.

This is the one place that knows the layout of those files; everything else
works on the plain lists it returns, so a reader of another output (such as
a JSON file) can take its place behind the same functions.

The plot-data file holds, per problem, in this order: the earth-pressure
block, the p-y block and the results block. A run that ends early leaves
out the blocks it never reached; a stop code leaves out the results block
too. Blocks are told apart by the number of values on their first line.
"""

import math

# Columns of a station line of the results block.
STATION_COLUMNS = (
    "depth",  # depth of the station below the top of the wall (in / m)
    "deflection",  # (in / m)
    "moment",  # (in-lb / kN-m)
    "shear",  # (lb / kN)
    "net_force",  # net force per station (lb / kN)
    "ei",  # flexural rigidity (lb-in2 / kN-m2)
    "soil_reaction",  # (lb/in / kN/m)
)

# Columns of a row of the earth-pressure block, each a pressure times the
# loaded width (lb/in / kN/m) except the depth.
EARTH_PRESSURE_COLUMNS = (
    "depth",  # depth below the top of the wall (in / m)
    "pressure",  # the load on the wall
    "pload",  # the pressure that loads the wall
    "pgross",  # active pressure without cohesion, less the uniform-surcharge share
    "pquni",  # uniform-surcharge share
    "papp",  # apparent-diagram pressure
    "pqs",  # pressure of the listed surcharge loads
    "pwnet",  # net water pressure
    "pcoh",  # cohesion term
)

# Values of a tie-back or strut line after its number and station.
_SUPPORT_VALUES = (
    "depth",  # as entered (ft / m)
    "spacing",  # (ft / m)
    "area",  # cross-section area (in2 / m2)
    "angle",  # (degrees)
    "horizontal_force_per_station",  # (lb / kN)
    "force_per_station",  # (lb / kN)
    "force",  # force per tie back or strut (lb / kN)
    "prestress",  # (lb / kN)
)

# Values of a wale line after its number and wale type.
_WALE_VALUES = (
    "wale_horizontal_reaction",  # (lb / kN)
    "wale_equivalent_load",  # equivalent distributed load (lb/ft / kN/m)
    "wale_max_moment",  # (lb-ft / kN-m)
)


# Columns of a support dict: tie backs first, then struts.
SUPPORT_COLUMNS = (("kind", "number", "station") + _SUPPORT_VALUES + ("wale_type",)
                   + _WALE_VALUES)


def _number(token):
    try:
        return float(token)
    except ValueError:
        return math.nan  # a field too narrow for its value prints as asterisks


class _Lines:
    """The lines of a file as lists of numbers, read front to back."""

    def __init__(self, text):
        self.raw = [line for line in text.splitlines() if line.strip()]
        self.pos = 0

    def peek(self):
        if self.pos >= len(self.raw):
            return None
        return [_number(t) for t in self.raw[self.pos].split()]

    def peek_text(self):
        return self.raw[self.pos].split() if self.pos < len(self.raw) else []

    def take(self, width=None):
        values = self.peek()
        if values is None or (width is not None and len(values) != width):
            raise _Truncated()
        self.pos += 1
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
    rows = []
    for _ in range(_count(head[0])):
        rows.append(dict(zip(EARTH_PRESSURE_COLUMNS, lines.take(len(EARTH_PRESSURE_COLUMNS)))))
    return rows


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


def _supports(lines, kind):
    supports = []
    for _ in range(_count(lines.take(1)[0])):
        values = lines.take(2 + len(_SUPPORT_VALUES))
        support = {"kind": kind, "number": int(values[0]), "station": int(values[1])}
        support.update(zip(_SUPPORT_VALUES, values[2:]))
        support["wale_type"] = None
        for name in _WALE_VALUES:
            support[name] = None
        supports.append(support)
    if supports and _count(lines.take(1)[0]) > 0:
        for support in supports:
            values = lines.take(2 + len(_WALE_VALUES))
            support["wale_type"] = int(values[1])
            support.update(zip(_WALE_VALUES, values[2:]))
    return supports


def _results(lines):
    stage, n, iunit = lines.take(3)
    n = _count(n)
    block = {"stage": int(stage), "iunit": int(iunit), "printed": False, "stations": [],
             "supports": []}
    following = lines.peek()
    # The block of a problem without results is its header alone; a printed
    # block has at least one station line of seven values after it.
    if n == 0 or following is None or len(following) != len(STATION_COLUMNS):
        return block
    for _ in range(n):
        block["stations"].append(dict(zip(STATION_COLUMNS, lines.take(len(STATION_COLUMNS)))))
    block["supports"] = _supports(lines, "tie back") + _supports(lines, "strut")
    block["printed"] = True
    return block


def read_plot_data(text):
    """The problems of a plot-data file, in order.

    Each is a dict with "earth_pressure" (rows), "py_iunit" and "py_curves"
    (the curves as the solver used them, p as a force per length) and
    "results" (a dict, or None when the file ends before it). A part the
    file does not hold is None.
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
