#!/usr/bin/env python3
"""Embedment study of the README wall (examples/anchored-wall.dat).

The anchored sheet-pile wall is excavated to 18 ft and held by one tie back
at 5 ft. This script lengthens or shortens the wall below the excavation,
runs the variants at once on a thread pool (each run in this process, on a
store of its own) and prints the largest moment and the top deflection
against the embedment; with matplotlib it also plots them.

    PYTHONPATH=build/release/python python3 examples/embedment_study.py

The example is read as a korven.Problem (korven.load) and each variant is a
copy that changes its named values: the wall's increments and height, the bottom of
its one section, the specified earth pressure diagram (cut off at the wall
tip, where the pressure falls to zero) and the user p-y curves, one every
6 ft from the excavation line down to the tip, with an ultimate resistance
that grows with depth as in the example: 80, 480 and 960 lb/in at 0, 6 and
12 ft below the excavation, then 80 lb/in more per foot. The section, the
tie back and everything else stay as they are.
"""

import os
import sys
from concurrent.futures import ThreadPoolExecutor

import korven

HERE = os.path.dirname(os.path.abspath(__file__))
EXCAVATION_FT = 18  # depth of the excavation line below the wall top

# Shape of every p-y curve: deflections (in) and resistance as a fraction of
# the ultimate resistance (positive resistance at negative deflection).
CURVE_Y = [-10.0, -3.0, -1.0, -0.2, 0.0, 0.2, 1.0, 3.0, 10.0]
CURVE_P = [1.0, 1.0, 0.75, 0.25, 0.0, -0.25, -0.75, -1.0, -1.0]


def ultimate_resistance(depth_ft):
    """lb/in at depth_ft below the excavation line."""
    if depth_ft <= 6.0:
        return 80.0 + 400.0 / 6.0 * depth_ft
    return 480.0 + 80.0 * (depth_ft - 6.0)


def pressure_to(diagram, tip):
    """The diagram ([depth in, pressure lb/in] points) down to the tip (in):
    cut there, or carried on at zero pressure below its last point. Cut
    pressures are kept to a tenth, as the example gives its values."""
    points = [[z, p] for z, p in diagram if z < tip]
    last_depth = diagram[-1][0]
    if tip <= last_depth:
        for (z0, p0), (z1, p1) in zip(diagram, diagram[1:]):
            if z0 < tip <= z1:
                points.append([tip, round(p0 + (p1 - p0) * (tip - z0) / (z1 - z0), 1)])
    else:
        points += [list(diagram[-1]), [tip, 0.0]]
    return points


def variant(example, embedment_ft):
    """A copy of the example (a korven.Problem) with the wall embedment_ft
    below the excavation line, named after its embedment."""
    model = korven.Problem(example.to_dict(), "embedment-%02d" % embedment_ft)
    length_ft = EXCAVATION_FT + embedment_ft
    wall = model.wall
    wall.increments = int(round(length_ft * 12.0 / wall.increment_length))
    wall.height = length_ft * 12.0  # in
    (section,) = model.wall_section
    section.bottom = float(length_ft)  # the one wall section reaches the tip (ft)
    model.specified_pressure = pressure_to(example.specified_pressure, length_ft * 12.0)
    stations = list(range(EXCAVATION_FT, length_ft, 6)) + [length_ft]
    model.py_curve = [
        {
            "station": station,
            "p_multiplier": 1.0,
            "y_multiplier": 1.0,
            "points": [[y, round(f * ultimate_resistance(station - EXCAVATION_FT), 1)]
                       for y, f in zip(CURVE_Y, CURVE_P)],
        }
        for station in stations
    ]
    return model


def solve(problem):
    """(largest moment in lb-ft, top deflection in in, note) of a variant;
    the note says why a variant has no results."""
    try:
        wall = korven.run(problem).problems[0]
    except korven.KorvenError as e:
        return None, None, e.message or e.run.ending
    if not wall.completed:
        return None, None, wall.message
    return abs(wall.largest("moment")["moment"]) / 12.0, wall.stations[0]["deflection"], ""


def main():
    example = korven.load(os.path.join(HERE, "anchored-wall.dat"))
    embedments = list(range(6, 19, 2))
    with ThreadPoolExecutor(max_workers=os.cpu_count() or 1) as pool:
        solved = pool.map(solve, [variant(example, e) for e in embedments])
        rows = [(e,) + outcome for e, outcome in zip(embedments, solved)]

    print("%10s  %16s  %16s" % ("embedment", "largest moment", "top deflection"))
    print("%10s  %16s  %16s" % ("ft", "lb-ft", "in"))
    for embedment, moment, top, note in rows:
        if moment is None:
            print("%10d  %s" % (embedment, note))
        else:
            print("%10d  %16.0f  %16.4f" % (embedment, moment, top))

    try:
        import matplotlib

        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        return 0
    solved = [r for r in rows if r[1] is not None]
    figure, (left, right) = plt.subplots(1, 2, figsize=(9, 3.5))
    left.plot([r[0] for r in solved], [r[1] for r in solved], "o-")
    left.set_xlabel("embedment (ft)")
    left.set_ylabel("largest moment (lb-ft)")
    right.plot([r[0] for r in solved], [r[2] for r in solved], "o-")
    right.set_xlabel("embedment (ft)")
    right.set_ylabel("top deflection (in)")
    figure.tight_layout()
    figure.savefig("embedment_study.png", dpi=100)
    print("plot: embedment_study.png")
    return 0


if __name__ == "__main__":
    sys.exit(main())
