"""The korven Python package over libkorven.

Run by ctest with the system python3: PYTHONPATH names the package of the
build tree, KORVEN_CLI and KORVEN_PROGRAM the korven program and
KORVEN_SOURCE_DIR the sources.
"""

import csv
import io
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest
from concurrent.futures import ThreadPoolExecutor
from unittest import mock

import korven

SOURCE = os.environ["KORVEN_SOURCE_DIR"]
CLI = os.environ["KORVEN_CLI"]
EXAMPLE = os.path.join(SOURCE, "examples", "anchored-wall.dat")
GOLDEN = os.path.join(SOURCE, "tests", "golden")


def read(path):
    with open(path, encoding="latin-1") as f:
        return f.read()


def without_version(report):
    """The report without its version line: the program writes its version
    there, a run through KORVEN_RUN has none to write."""
    return "\n".join(line for line in report.splitlines() if "Version" not in line)


def write(path, text):
    with open(path, "w", encoding="latin-1") as f:
        f.write(text)


def with_wall(text, defmax=None, kcont=None):
    """The example input with another allowable deflection or CONTINUE."""
    lines = text.splitlines()
    if defmax is not None:
        wall = lines[2].split()
        wall[2] = defmax
        lines[2] = " ".join(wall)
    if kcont is not None:
        lines[-1] = str(kcont)
    return "\n".join(lines) + "\n"


# The soft-clay cantilever whose overlapping layers put a curve below the
# soil of the excavation side: the p-y services stop the run with code 4.
STOP_CODE_INPUT = """SOFT CLAY RUN
1 0 1 1 0 1 2 0 0 0 0 0 0 0 0
30 12.0 10.0 0.0001 0.0 12.0 360.0 100 0 0 0
0.0 30.0 1
0 0 6 0
PZ27 SHEET PILE
18.0 0.0 18.0 12.0 0.0 0.0 0.375 0.375
0.0 0.0 0.0 184.2 0.0 0.0 0.0 0.0 29000000.0 0.0 0.0 0
0 0 0.0 0 0 0 0 1 2 0
PZ27
0 0
0
0
3
0.0 0.0
180.0 30.0
360.0 30.0
180.0 12.0 12.0 600.0 600.0 1.0 0 0.0 0.0
0 0 0 0 0 0
0
2 1 0
1 0 240
0.065 6 0 0.01 0 0
0.065 6 0 0.01 0 0
1 200 260
0.065 6 0 0.01 0 0
0.065 6 0 0.01 0 0
0
"""


class Scratch(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="korven-test-")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def file(self, name, text):
        path = os.path.join(self.dir, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        write(path, text)
        return path


class AnchoredWall(Scratch):
    """The README wall: results read from the files agree with statics."""

    @classmethod
    def setUpClass(cls):
        cls.result = korven.run(EXAMPLE)
        cls.wall = cls.result.problems[0]

    def test_run_completes_with_one_problem(self):
        self.assertTrue(self.result.completed)
        self.assertEqual(self.result.status, korven.COMPLETED)
        self.assertEqual(len(self.result.problems), 1)
        self.assertTrue(self.wall.completed)
        self.assertEqual(self.wall.message, "ANALYSIS COMPLETED")
        self.assertEqual(self.wall.title, read(EXAMPLE).splitlines()[0].strip())
        self.assertGreater(self.wall.iterations, 0)
        self.assertEqual(self.wall.system, "English")

    def test_stations_in_equilibrium(self):
        # The net force per station holds the loads, the soil reaction and
        # the support forces: a free wall sums them, and their moments, to 0.
        stations = self.wall.stations
        self.assertEqual(len(stations), 31)
        self.assertEqual([s["depth"] for s in stations], [12.0 * j for j in range(31)])
        scale = max(abs(s["net_force_per_station"]) for s in stations)
        force = sum(s["net_force_per_station"] for s in stations)
        moment = sum(s["net_force_per_station"] * s["depth"] for s in stations)
        self.assertLess(abs(force), 1e-3 * scale)
        self.assertLess(abs(moment), 1e-3 * scale * 360.0)
        # The shear is the slope of the moment along the wall.
        for above, here, below in zip(stations, stations[1:], stations[2:]):
            slope = (below["moment"] - above["moment"]) / 24.0
            self.assertAlmostEqual(here["shear"], slope, delta=1e-3 * abs(slope) + 1.0)

    def test_tie_back_forces_follow_its_geometry(self):
        (tie,) = self.wall.supports
        self.assertEqual((tie["kind"], tie["number"], tie["station"]), ("tie back", 1, 5))
        self.assertEqual((tie["depth"], tie["spacing"], tie["angle"]), (5.0, 8.0, 15.0))
        self.assertEqual(tie["prestress"], 30000.0)
        along = tie["horizontal_force_per_station"] / math.cos(math.radians(tie["angle"]))
        self.assertAlmostEqual(tie["force_per_station"], along, delta=1e-4 * abs(along))
        self.assertAlmostEqual(tie["force_per_support"], tie["force_per_station"] * tie["spacing"],
                               delta=1.0)
        # The tie back is the only support: it carries the net force of its station.
        at_tie = self.wall.stations[tie["station"]]["net_force_per_station"]
        load = self.wall.stations[tie["station"] - 1]["net_force_per_station"]
        self.assertAlmostEqual(at_tie, tie["horizontal_force_per_station"] + load, delta=1.0)
        (wale,) = self.wall.wales
        self.assertEqual((wale["kind"], wale["number"], wale["type"]),
                         ("tie back", 1, "continuous"))
        self.assertAlmostEqual(wale["equivalent_distributed_load"],
                               -tie["horizontal_force_per_station"], delta=1.0)

    def test_earth_pressure_is_the_specified_diagram(self):
        rows = self.wall.earth_pressure
        self.assertEqual([(r["depth"], r["total"]) for r in rows],
                         [(0.0, 0.0), (43.2, 38.6), (216.0, 38.6), (300.0, 15.0), (360.0, 0.0)])
        self.assertTrue(all(r["load"] == r["total"] for r in rows))
        self.assertEqual(self.wall.units["earth_pressure"]["total"], "lb/in")

    def test_user_py_curves_at_their_stations(self):
        curves = self.wall.py_curves
        self.assertEqual([(c["station"], c["depth"]) for c in curves],
                         [(18, 216.0), (24, 288.0), (30, 360.0)])
        self.assertEqual(curves[2]["y"], [-10.0, -3.0, -1.0, -0.2, 0.0, 0.2, 1.0, 3.0, 10.0])
        self.assertEqual(curves[2]["p"][0], 960.0)

    def test_outputs_equal_the_korven_program_byte_for_byte(self):
        mine = korven.run(EXAMPLE, out_dir=os.path.join(self.dir, "py"))
        subprocess.run([CLI, "run", EXAMPLE, "--out", os.path.join(self.dir, "cli")], check=True,
                       stdout=subprocess.DEVNULL)
        for ext in ("out", "plt", "mon"):
            ours = read(os.path.join(self.dir, "py", "anchored-wall." + ext))
            theirs = read(os.path.join(self.dir, "cli", "anchored-wall." + ext))
            if ext == "out":
                ours, theirs = without_version(ours), without_version(theirs)
            self.assertEqual(ours, theirs, ext)
        self.assertEqual(mine.report, read(mine.files["report"]))
        self.assertEqual(sorted(mine.files), ["monitor", "plot", "report", "results"])

    def test_tables_are_the_csv_export(self):
        # Every table of korven run --csv, as DataFrames: the CSV's column
        # names with their units in attrs, the same rows and values.
        try:
            import pandas  # noqa: F401
        except ImportError:
            self.skipTest("pandas is not installed")
        for case in ("anchored", "sand", "generated-cantilever-si"):
            with self.subTest(case=case):
                source = os.path.join(GOLDEN, case, "input.dat")
                folder = os.path.join(self.dir, case)
                subprocess.run([CLI, "run", source, "--out", folder, "--csv", folder],
                               check=True, stdout=subprocess.DEVNULL)
                frames = korven.run(source).to_pandas()
                tables = 0
                for name, frame in frames.items():
                    path = os.path.join(folder, "input-p1-%s.csv" % name)
                    if not os.path.exists(path):
                        self.assertEqual(len(frame), 0, name)
                        continue
                    tables += 1
                    with open(path, newline="", encoding="utf-8") as f:
                        head, *rows = list(csv.reader(f))
                    units = frame.attrs["units"]
                    self.assertEqual(list(frame.columns)[0], "problem")
                    self.assertEqual(["%s (%s)" % (c, units[c]) if units[c] else c
                                      for c in frame.columns[1:]], head)
                    self.assertEqual(len(frame), len(rows))
                    for got, want in zip(frame.itertuples(index=False), rows):
                        self.assertEqual(got[0], 1)
                        for value, text in zip(got[1:], want):
                            if text == "":
                                self.assertTrue(value is None or math.isnan(value))
                            elif isinstance(value, str):
                                self.assertEqual(value, text)
                            else:
                                self.assertEqual(value, float(text), (name, head))
                self.assertGreaterEqual(tables, 2)
        frames = self.result.to_pandas()
        self.assertEqual(frames["stations"]["moment"].abs().max(),
                         abs(self.wall.largest("moment")["moment"]))
        self.assertEqual(list(frames["supports"]["force per support"]),
                         [self.wall.supports[0]["force_per_support"]])
        self.assertEqual(frames["wales"].attrs["units"]["largest moment"], "lb-ft")

    def test_to_pandas_without_pandas_says_what_is_missing(self):
        saved = sys.modules.get("pandas")
        sys.modules["pandas"] = None  # makes "import pandas" fail
        try:
            with self.assertRaisesRegex(ImportError, "needs pandas"):
                self.result.to_pandas()
        finally:
            if saved is None:
                del sys.modules["pandas"]
            else:
                sys.modules["pandas"] = saved


class Runs(Scratch):
    def test_each_call_gives_what_the_input_gives_alone(self):
        other = os.path.join(GOLDEN, "sand", "input.dat")
        first = korven.run(EXAMPLE, out_dir=os.path.join(self.dir, "a"))
        korven.run(other, out_dir=os.path.join(self.dir, "b"))
        again = korven.run(EXAMPLE, out_dir=os.path.join(self.dir, "c"))
        for key in ("report", "plot", "monitor"):
            self.assertEqual(read(first.files[key]), read(again.files[key]), key)

    def test_two_problems_and_a_failed_solve(self):
        text = read(EXAMPLE)
        both = self.file("long.dat", with_wall(text, kcont=1) + with_wall(text, defmax="1.0E-6"))
        alone = korven.run(EXAMPLE)
        run = korven.run(both)
        first, second = run.problems
        self.assertTrue(first.completed)
        self.assertEqual(first.stations, alone.problems[0].stations)
        self.assertEqual(first.supports, alone.problems[0].supports)
        self.assertFalse(second.completed)
        self.assertRegex(second.message, r"^MAX ALLOWABLE DEFLECTION EXCEEDED AT \d+ STATIONS$")
        self.assertEqual(second.stations, [])
        self.assertEqual(len(second.py_curves), 3)
        self.assertTrue(second.title.startswith("Long Term :"))

    def test_engine_endings_raise_with_its_message(self):
        lines = read(EXAMPLE).splitlines()
        cases = [
            (korven.ErrorStop, os.path.join(GOLDEN, "specdef-error-stop", "input.dat"),
             r"^ERROR STOP -- STATIONS NOT IN ORDER$"),
            (korven.StopCode, self.file("stop.dat", STOP_CODE_INPUT), r"^4$"),
            (korven.InputError, self.file("short.dat", "\n".join(lines[:9]) + "\n"),
             r"line 10"),
            (korven.NotHeld, os.path.join(SOURCE, "fuzz", "corpus", "not-held.dat"),
             r"^the wall is not held"),
        ]
        for error, path, message in cases:
            with self.subTest(error=error.__name__):
                with self.assertRaises(error) as caught:
                    korven.run(path)
                self.assertIsInstance(caught.exception, korven.KorvenError)
                self.assertRegex(caught.exception.message, message)
                self.assertIn(caught.exception.message, str(caught.exception))
                partial = caught.exception.run
                self.assertFalse(partial.completed)
                self.assertEqual(partial.status, caught.exception.status)
                # The results of the problem that ended early are not believed
                # (the closing block repeats what the store held).
                self.assertEqual(partial.problems[-1].stations, [])
                self.assertFalse(partial.problems[-1].completed)

    def test_problems_before_an_error_stop_keep_their_results(self):
        text = with_wall(read(EXAMPLE), kcont=1) + read(
            os.path.join(GOLDEN, "specdef-error-stop", "input.dat"))
        with self.assertRaises(korven.ErrorStop) as caught:
            korven.run(self.file("second.dat", text))
        first, second = caught.exception.run.problems
        self.assertTrue(first.completed)
        self.assertEqual(first.stations, korven.run(EXAMPLE).problems[0].stations)
        self.assertEqual(second.stations, [])

    def test_missing_input(self):
        with self.assertRaises(FileNotFoundError):
            korven.run(os.path.join(self.dir, "none.dat"))

    def test_caller_folder_untouched_and_threads_take_turns(self):
        # Two inputs of the same name write to the same folder at once: each
        # call must read back its own results.
        text = read(EXAMPLE)
        soft = self.file("soft/wall.dat", with_wall(text, defmax="1.0E-6"))
        stiff = self.file("stiff/wall.dat", text)
        here = os.getcwd()
        out = os.path.join(self.dir, "out")
        results = {}

        def work(name, path):
            for n in range(3):
                results[(name, n)] = korven.run(path, out_dir=out)

        threads = [threading.Thread(target=work, args=a) for a in (("soft", soft),
                                                                    ("stiff", stiff))]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        self.assertEqual(os.getcwd(), here)
        for n in range(3):
            self.assertFalse(results[("soft", n)].problems[0].completed)
            self.assertTrue(results[("stiff", n)].problems[0].completed)
            self.assertEqual(results[("stiff", n)].problems[0].stations,
                             results[("stiff", 0)].problems[0].stations)


class GeneratedCurves(Scratch):
    def test_curves_of_the_py_file_match_the_solver_curves(self):
        run = korven.run(os.path.join(GOLDEN, "sand", "input.dat"))
        (sand,) = run.problems
        self.assertEqual(len(sand.py_curves), 5)
        for curve in sand.py_curves:
            excavation, backfill = curve["excavation"], curve["backfill"]
            self.assertEqual((len(excavation), len(backfill)), (17, 17))
            self.assertEqual(curve["station"], round(curve["depth"] / 12.0))
            # The solver's curve: backfill mirrored to negative deflection,
            # then the excavation side from its second point, opposing it.
            expect_y = [-y for y, _ in reversed(backfill)] + [y for y, _ in excavation[1:]]
            expect_p = [p for _, p in reversed(backfill)] + [-p for _, p in excavation[1:]]
            for got, want in zip(curve["y"] + curve["p"], expect_y + expect_p):
                self.assertAlmostEqual(got, want, delta=1e-3 * abs(want) + 1e-9)

    def test_every_golden_case_solves_to_a_wall_in_equilibrium(self):
        # The net forces of the stations (loads, soil, supports and the
        # reactions of specified points) of a solved wall sum to zero.
        solved = 0
        # A wall whose tip is held in slope as well as deflection carries a
        # couple there that no station's net force shows; the golden test
        # checks those walls with the couple read from the report.
        held_in_slope = {"nonlinear-cantilever"}
        for case in sorted(set(os.listdir(GOLDEN)) - held_in_slope):
            with self.subTest(case=case):
                try:
                    run = korven.run(os.path.join(GOLDEN, case, "input.dat"))
                except korven.KorvenError as e:
                    run = e.run
                for problem in run.problems:
                    if not problem.completed:
                        continue
                    solved += 1
                    depths = [s["depth"] for s in problem.stations]
                    h = depths[1] - depths[0]
                    # Depths at full precision: station j at j times the increment.
                    for j, depth in enumerate(depths):
                        self.assertAlmostEqual(depth, j * h, delta=1e-12 * max(1.0, abs(j * h)))
                    forces = [s["net_force_per_station"] for s in problem.stations]
                    self.assertLess(abs(sum(forces)), 1e-3 * max(map(abs, forces)) + 1e-9)
        self.assertGreater(solved, 5)


class PlotDataReader(unittest.TestCase):
    """The reader on small plot-data texts of the shapes a run can leave."""

    STATIONS = ("    0.0000E+00    1.0000E-01    0.0000E+00    0.0000E+00    5.0000E+00"
                "    1.0000E+09    0.0000E+00\n"
                "    1.2000E+01    5.0000E-02    6.0000E+01    5.0000E+00   -5.0000E+00"
                "    1.0000E+09   -2.0000E+00\n")
    TIE = ("1\n     1      1     1.000E+00       8.0000E+00       1.5000E+00       1.5000E+01"
           "      -5.0000E+00      -5.1764E+00      -4.1411E+01       0.0000E+00\n"
           "1\n     1      1     4.000E+01       5.0000E+00       3.0000E+01\n0\n")

    def test_shapes(self):
        from korven import _plotdata

        ep = "2 1\n" + "   0.00000E+00" * 9 + "  \n" + "   0.12000E+02" * 9 + "  \n"
        cases = {
            # A solved problem with a tie back on a wale, then one whose solve
            # failed: its block is the header alone, stage code 0 as well.
            "two problems": (ep + "1 0\n0 2 1\n" + self.STATIONS + self.TIE + "0\n1 0\n0 2 1\n",
                             [(2, 1, True, 1), (0, 1, False, 0)]),
            # A run that ended before its first earth-pressure block.
            "closing block only": ("0 0 2\n", [(None, None, False, 0)]),
            # A stop code in the second problem: its file ends after the
            # earth-pressure block.
            "stopped": (ep + "2 0\n0 2 2\n" + self.STATIONS + "0\n0\n" + ep,
                        [(2, 2, True, 0), (2, None, None, None)]),
        }
        for name, (text, expected) in cases.items():
            with self.subTest(name):
                problems = _plotdata.read_plot_data(text)
                got = []
                for p in problems:
                    r = p["results"]
                    got.append((None if p["earth_pressure"] is None else len(p["earth_pressure"]),
                                p["py_iunit"],
                                None if r is None else r["printed"],
                                None if r is None else len(r["ties"]) + len(r["struts"])))
                self.assertEqual(got, expected)
        first = _plotdata.read_plot_data(cases["two problems"][0])[0]
        (tie,) = first["results"]["ties"]
        (wale,) = first["results"]["tie_wales"]
        self.assertEqual((tie[1], tie[8], wale[1], wale[4]), (1, -41.411, 1, 30.0))
        self.assertEqual(first["results"]["stations"][1][6], -2.0)
        self.assertEqual(first["earth_pressure"][1][8], 12.0)


class NamedInputs(Scratch):
    """TOML and JSON inputs run as the program's classic translation; the
    named model comes from, and goes back to, the korven program."""

    def convert(self, source, to):
        path = os.path.join(self.dir, "wall." + to)
        subprocess.run([CLI, "convert", source, "--to", to, "-o", path], check=True)
        return path

    def test_named_inputs_give_what_the_program_gives(self):
        classic = korven.run(EXAMPLE).problems[0]
        for form in ("toml", "json"):
            with self.subTest(form=form):
                named = self.convert(EXAMPLE, form)
                out = os.path.join(self.dir, "out-" + form)
                mine = korven.run(named, out_dir=out)
                # The outputs are named after the translation that ran.
                ours = {e: read(os.path.join(out, "wall.%s.%s" % (form, e)))
                        for e in ("out", "plt", "mon")}
                self.assertEqual(mine.files["report"], os.path.join(out, "wall.%s.out" % form))
                subprocess.run([CLI, "run", named, "--out", out], check=True,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                theirs = {e: read(os.path.join(out, "wall." + e)) for e in ("out", "plt", "mon")}
                self.assertEqual(ours["plt"], theirs["plt"])
                self.assertEqual(ours["mon"], theirs["mon"])
                # The reports differ in the names of the output files alone.
                names = "Name of output file         : wall.%s.out" % form
                self.assertIn(names, ours["out"])
                self.assertEqual(without_version(ours["out"].replace(".%s.out" % form, ".out")
                                                 .replace(".%s.plt" % form, ".plt")),
                                 without_version(theirs["out"]))
                self.assertIn("Name of input data file     : wall.%s.dat" % form, mine.report)
                (wall,) = mine.problems
                self.assertEqual(wall.stations, classic.stations)
                self.assertEqual(wall.supports, classic.supports)
                self.assertEqual(wall.py_curves, classic.py_curves)

    def test_the_named_model_of_every_form_is_the_same(self):
        model = korven.load_named(EXAMPLE)
        self.assertEqual(model["units"], "english")
        self.assertEqual((model["wall"]["increments"], model["wall"]["height"]), (30, 360.0))
        self.assertEqual(model["wall_section"], [{"top": 0.0, "bottom": 30.0, "cross_section": 1}])
        self.assertEqual(model["specified_pressure"][1], [43.2, 38.6])
        self.assertEqual([c["station"] for c in model["py_curve"]], [18, 24, 30])
        self.assertEqual(model["py_curve"][2]["points"][0], [-10.0, 960.0])
        for form in ("toml", "json"):
            with self.subTest(form=form):
                self.assertEqual(korven.load_named(self.convert(EXAMPLE, form)), model)
        # Several problems are a list.
        text = read(EXAMPLE)
        both = korven.load_named(self.file("two.dat", with_wall(text, kcont=1) + text))
        self.assertEqual(list(both), ["problem"])
        self.assertEqual(len(both["problem"]), 2)
        self.assertEqual(both["problem"][1], model)

    def test_a_saved_model_runs_with_its_changes(self):
        model = korven.load_named(EXAMPLE)
        model["wall"]["deflection_limit"] = 1.0e-6
        saved = os.path.join(self.dir, "soft.json")
        korven.save_named(model, saved)
        with open(saved, encoding="utf-8") as f:
            self.assertEqual(json.load(f), model)
        self.assertEqual(korven.load_named(saved), model)
        (soft,) = korven.run(saved).problems
        self.assertFalse(soft.completed)
        self.assertRegex(soft.message, r"^MAX ALLOWABLE DEFLECTION EXCEEDED AT \d+ STATIONS$")
        # Units written as text are the program's to read.
        model["wall"]["deflection_limit"] = "6 in"
        model["wall"]["height"] = "30 ft"
        korven.save_named(model, saved)
        self.assertEqual(korven.load_named(saved), korven.load_named(EXAMPLE))
        self.assertEqual(korven.run(saved).problems[0].stations,
                         korven.run(EXAMPLE).problems[0].stations)
        # Only a .json path is read back as a named model.
        with self.assertRaisesRegex(ValueError, r"\.json"):
            korven.save_named(model, os.path.join(self.dir, "wall.dat"))

    def test_faults_of_a_named_input_raise_input_error_with_the_programs_message(self):
        model = korven.load_named(EXAMPLE)
        typed = dict(model, wall=dict(model["wall"], increments="thirty"))
        unknown = dict(model, wall=dict(model["wall"], bogus=1))
        cases = [
            ("syntax.toml", "title = \n", r"^\S*syntax\.toml:1: column \d+: "),
            ("syntax.json", "{\"title\": \n", r"^\S*syntax\.json: not valid JSON"),
            ("typed.json", json.dumps(typed), r"^\S*typed\.json\b.*wall\.increments: "),
            ("unknown.json", json.dumps(unknown), r"^\S*unknown\.json: wall\.bogus: unknown key"),
        ]
        for name, text, message in cases:
            path = self.file(name, text)
            for call in (korven.run, korven.load_named):
                with self.subTest(name=name, call=call.__name__):
                    with self.assertRaises(korven.InputError) as caught:
                        call(path)
                    self.assertRegex(caught.exception.message, message)
                    self.assertEqual(str(caught.exception), caught.exception.message)
                    self.assertEqual(caught.exception.status, korven.INPUT_ERROR)
                    self.assertIsNone(caught.exception.run)
        with self.assertRaises(FileNotFoundError):
            korven.load_named(os.path.join(self.dir, "none.toml"))

    def test_a_path_that_looks_like_an_option_is_still_a_path(self):
        here = os.getcwd()
        shutil.copy(self.convert(EXAMPLE, "toml"), os.path.join(self.dir, "-wall.toml"))
        os.chdir(self.dir)
        try:
            self.assertEqual(korven.load_named("-wall.toml"), korven.load_named(EXAMPLE))
            self.assertTrue(korven.run("-wall.toml").completed)
        finally:
            os.chdir(here)


class Program(Scratch):
    """The korven program: KORVEN_PROGRAM, the one built or installed with
    the package, then PATH."""

    def test_found_through_the_environment_beside_the_package_and_on_path(self):
        from korven import _settings

        cli = os.path.realpath(CLI)
        bin_dir = os.path.join(self.dir, "bin")
        os.makedirs(bin_dir)
        os.symlink(cli, os.path.join(bin_dir, "korven"))
        with mock.patch.dict(os.environ, {"KORVEN_PROGRAM": CLI}):
            self.assertEqual(korven.find_program(), os.path.abspath(CLI))
        with mock.patch.dict(os.environ):
            os.environ.pop("KORVEN_PROGRAM", None)
            # The package of the build tree knows the program built with it.
            self.assertEqual(os.path.realpath(korven.find_program()), cli)
            with mock.patch.object(_settings, "PROGRAM_RELATIVE", None):
                os.environ["PATH"] = bin_dir
                self.assertEqual(korven.find_program(), os.path.join(bin_dir, "korven"))
                os.environ["PATH"] = self.dir
                with self.assertRaisesRegex(korven.ProgramNotFound, "KORVEN_PROGRAM"):
                    korven.find_program()
                # Reading, writing and running need no program.
                self.assertEqual(korven.load_named(EXAMPLE)["wall"]["increments"], 30)
                self.assertIn("[wall]", korven.load(EXAMPLE).to_toml())
            os.environ["KORVEN_PROGRAM"] = os.path.join(self.dir, "no-such-program")
            with self.assertRaisesRegex(korven.ProgramNotFound, "KORVEN_PROGRAM names no file"):
                korven.find_program()
        with mock.patch.dict(os.environ, {"KORVEN_PROGRAM": os.path.join(self.dir, "none")}):
            self.assertTrue(korven.run(EXAMPLE).completed)
            self.assertTrue(korven.run(self.convert_toml()).completed)

    def convert_toml(self):
        path = os.path.join(self.dir, "wall.toml")
        korven.load(EXAMPLE).save(path)
        return path


class EmbedmentStudy(Scratch):
    def test_variant_at_the_example_embedment_is_the_example(self):
        sys.path.insert(0, os.path.join(SOURCE, "examples"))
        try:
            import embedment_study
        finally:
            sys.path.pop(0)
        example = korven.load(EXAMPLE)
        twelve = embedment_study.variant(example, 12)
        self.assertEqual(json.loads(twelve.to_json()), json.loads(example.to_json()))
        same = korven.run(twelve)
        self.assertEqual(same.problems[0].stations, korven.run(EXAMPLE).problems[0].stations)
        # The variant is a copy: the example's model is left as it was.
        self.assertEqual(example.to_dict(), korven.load_named(EXAMPLE))
        longer = korven.run(embedment_study.variant(example, 16))
        self.assertEqual(len(longer.problems[0].stations), 18 + 16 + 1)
        self.assertEqual([c["station"] for c in longer.problems[0].py_curves], [18, 24, 30, 34])
        # Past the example's tip the pressure is zero; above it, cut there
        # (at 6 ft of embedment, to a tenth as the example's values).
        self.assertEqual([r["total"] for r in longer.problems[0].earth_pressure][-2:],
                         [0.0, 0.0])
        self.assertEqual(embedment_study.pressure_to(example.specified_pressure, 288.0)[-2:],
                         [[216.0, 38.6], [288.0, 18.4]])


class Library(Scratch):
    def test_found_beside_the_package_and_through_korven_library(self):
        package = os.path.dirname(korven.__file__)
        library = korven.find_library()
        copy = os.path.join(self.dir, "korven")
        shutil.copytree(package, copy, ignore=shutil.ignore_patterns("__pycache__"))
        write(os.path.join(copy, "_settings.py"),
              read(os.path.join(package, "_settings.py")).replace(
                  "LIBRARY_RELATIVE =", "LIBRARY_RELATIVE = None and"))
        os.symlink(library, os.path.join(copy, "libkorven.so"))
        env = dict(os.environ, PYTHONPATH=self.dir)
        env.pop("KORVEN_LIBRARY", None)
        probe = "import korven; print(korven.find_library()); korven.run(%r)" % EXAMPLE
        found = subprocess.run([sys.executable, "-c", probe], env=env, check=True,
                               stdout=subprocess.PIPE, text=True).stdout.strip()
        self.assertEqual(found, os.path.join(copy, "libkorven.so"))
        env["KORVEN_LIBRARY"] = os.path.join(self.dir, "no-such-lib.so")
        failed = subprocess.run([sys.executable, "-c", probe], env=env,
                                stderr=subprocess.PIPE, text=True)
        self.assertNotEqual(failed.returncode, 0)
        self.assertIn("LibraryNotFound: KORVEN_LIBRARY names no file", failed.stderr)

    def test_a_library_that_cannot_load_is_an_error_not_a_hang(self):
        not_a_library = self.file("libkorven.so", "not a shared object\n")
        saved = os.environ.get("KORVEN_LIBRARY")
        os.environ["KORVEN_LIBRARY"] = not_a_library
        try:
            with self.assertRaisesRegex(korven.LibraryNotFound, "cannot load libkorven"):
                korven.run(EXAMPLE)
            with self.assertRaisesRegex(korven.KorvenError, "ended without a status"):
                korven.run(EXAMPLE, isolate=True)
        finally:
            if saved is None:
                del os.environ["KORVEN_LIBRARY"]
            else:
                os.environ["KORVEN_LIBRARY"] = saved


class ThreadPool(Scratch):
    """Runs from a thread pool go at once, each on a store of its own."""

    CASES = ("anchored", "sand", "soft-clay", "stiff-clay-wet", "generated-anchored",
             "generated-cantilever-si", "terzaghi-peck", "weak-rock")

    @staticmethod
    def outputs(run):
        return {k: read(v) for k, v in run.files.items()}

    def test_eight_walls_at_once_give_what_each_gives_alone(self):
        inputs = [os.path.join(GOLDEN, c, "input.dat") for c in self.CASES]
        alone = [self.outputs(korven.run(path, os.path.join(self.dir, "alone", c)))
                 for c, path in zip(self.CASES, inputs)]

        def together(job):
            case, path = job
            try:
                return korven.run(path, os.path.join(self.dir, "pool", case))
            except korven.KorvenError as e:
                return e.run

        for _ in range(2):
            with ThreadPoolExecutor(max_workers=8) as pool:
                runs = list(pool.map(together, zip(self.CASES, inputs)))
            for case, run, want in zip(self.CASES, runs, alone):
                with self.subTest(case=case):
                    self.assertEqual(sorted(run.files), sorted(want))
                    self.assertEqual(self.outputs(run), want)
                    self.assertGreater(len(want["report"]), 1000)

    def test_one_run_read_from_many_threads_at_once_reads_as_alone(self):
        # The tables and curves of a run are built when first read, once.
        path = os.path.join(GOLDEN, "generated-anchored", "input.dat")

        def tables(run):
            return [(p.stations, p.supports, p.earth_pressure, p.py_curves) for p in run.problems]

        want = tables(korven.run(path))
        self.assertTrue(any("excavation" in c for p in want for c in p[3]))
        # The threads take turns every few bytecodes, inside every build.
        interval = sys.getswitchinterval()
        sys.setswitchinterval(1e-6)
        try:
            for _ in range(8):
                run = korven.run(path)
                with ThreadPoolExecutor(max_workers=8) as pool:
                    seen = list(pool.map(lambda _: tables(run), range(8)))
                for got in seen:
                    self.assertEqual(got, want)
        finally:
            sys.setswitchinterval(interval)

    def test_runs_overlap_in_time(self):
        # While one thread is inside the engine another one is too: the
        # interpreter lock is let go during the foreign call and no lock of
        # the package holds runs of different files apart.
        from korven import _library

        path = os.path.join(SOURCE, "examples", "anchored-generated.dat")
        spans = []
        engine = _library.run_texts

        def timed(*args):
            start = time.perf_counter()
            try:
                return engine(*args)
            finally:
                spans.append((start, time.perf_counter()))

        with mock.patch.object(_library, "run_texts", timed):
            with ThreadPoolExecutor(max_workers=4) as pool:
                list(pool.map(lambda _: korven.run(path), range(16)))
        spans.sort()
        self.assertEqual(len(spans), 16)
        overlaps = sum(1 for (_, end), (start, _) in zip(spans, spans[1:]) if start < end)
        self.assertGreater(overlaps, 0)


class InMemory(Scratch):
    """A run without out_dir makes no file, not even a temporary one: its
    texts come back from the library in memory."""

    CASES = ("anchored", "generated-anchored", "terzaghi-peck", "specdef-error-stop")

    def test_a_run_without_a_folder_writes_nothing_and_gives_what_a_kept_run_gives(self):
        from korven import _results

        empty = os.path.join(self.dir, "empty")
        os.mkdir(empty)
        for case in self.CASES:
            with self.subTest(case=case):
                source = os.path.join(GOLDEN, case, "input.dat")
                out = os.path.join(self.dir, case)
                runs = []
                for folder in (out, None):
                    with mock.patch.object(tempfile, "tempdir", empty):
                        try:
                            runs.append(korven.run(source, folder))
                        except korven.KorvenError as e:
                            runs.append(e.run)
                kept, mine = runs
                self.assertEqual(os.listdir(empty), [])
                self.assertEqual((mine.out_dir, mine.files), (None, {}))
                self.assertEqual((mine.status, mine.message), (kept.status, kept.message))
                # The report names its files without their folder.
                self.assertEqual(mine.report, read(kept.files["report"]))
                # Both against the run's files as the package reads them.
                from_files, _ = _results.read(kept.status, _results.output_paths(out, "input"))
                for run in (mine, kept):
                    self.assertEqual(len(run.problems), len(from_files))
                    for a, b in zip(run.problems, from_files):
                        for name in ("stations", "supports", "earth_pressure", "py_curves"):
                            self.assertEqual(getattr(a, name), getattr(b, name), name)
                        self.assertEqual(a.summary, b.summary)

    def test_a_named_input_and_a_problem_without_a_folder_leave_nothing_behind(self):
        named = os.path.join(self.dir, "wall.toml")
        korven.new("cantilever").save(named)
        kept = korven.run(named, os.path.join(self.dir, "kept"))
        empty = os.path.join(self.dir, "empty")
        os.mkdir(empty)
        with mock.patch.object(tempfile, "tempdir", empty):
            runs = [korven.run(named), korven.run(korven.load(named))]
        self.assertEqual(os.listdir(empty), [])
        for mine in runs:
            self.assertEqual(mine.files, {})
            self.assertEqual(mine.problems[0].stations, kept.problems[0].stations)


class ModelAttributes(Scratch):
    """A Problem seen through attributes, written back into its model."""

    def test_reading(self):
        p = korven.load(EXAMPLE)
        self.assertEqual(p.name, "anchored-wall")
        self.assertEqual(p.title, read(EXAMPLE).splitlines()[0].strip())
        self.assertEqual((p.wall.increments, p.wall.height), (30, 360.0))
        self.assertEqual(p.tie_back[0].depth, 5.0)
        self.assertEqual(len(p.tie_back), 1)
        self.assertEqual(p.specified_pressure[1], [43.2, 38.6])
        self.assertIsInstance(p.specified_pressure, list)
        self.assertEqual([c.station for c in p.py_curve], [18, 24, 30])
        self.assertIsNone(p.soil)  # a key the input leaves out
        self.assertIn("increments", dir(p.wall))
        layered = korven.new("cantilever")
        self.assertEqual(layered.soil.layer[0].friction_angle,
                         korven.load_named(self.save(layered, "c.json"))["soil"]["layer"][0]
                         ["friction_angle"])

    def save(self, problem, name):
        path = os.path.join(self.dir, name)
        problem.save(path)
        return path

    def test_unknown_names_raise_naming_the_close_keys(self):
        p = korven.load(EXAMPLE)
        cases = [
            (lambda: p.wall.incremnts, r"wall has no key 'incremnts'; did you mean increments"),
            (lambda: p.tieback, r"no key 'tieback'; did you mean tie_back"),
            (lambda: p.tie_back[0].dept, r"tie_back\[i\] has no key 'dept'; did you mean depth"),
            (lambda: setattr(p.wall, "hieght", 1.0), r"did you mean height"),
            (lambda: delattr(p.wall, "zzz"), r"wall has no key 'zzz'$"),
        ]
        for call, message in cases:
            with self.subTest(message=message):
                with self.assertRaisesRegex(AttributeError, message):
                    call()
        self.assertEqual(p.to_dict(), korven.load_named(EXAMPLE))  # nothing was written

    def test_assignment_writes_into_the_model_and_runs(self):
        p = korven.load(EXAMPLE)
        p.wall.deflection_limit = 1.0e-6
        (soft,) = korven.run(p).problems
        self.assertFalse(soft.completed)
        self.assertRegex(soft.message, r"^MAX ALLOWABLE DEFLECTION EXCEEDED AT \d+ STATIONS$")
        p.wall.deflection_limit = "6 in"  # a text with its unit is korven's to read
        self.assertEqual(korven.run(p).problems[0].stations,
                         korven.run(EXAMPLE).problems[0].stations)
        # A second tie back, copied from the first and moved: lists of objects
        # take dicts and objects and write them into the model.
        p.tie_back.append(p.tie_back[0])
        p.tie_back[1].depth = 12.0
        self.assertEqual(p.tie_back[0].depth, 5.0)  # the append was a copy
        self.assertEqual(p.to_dict()["tie_back"][1]["depth"], 12.0)
        (two,) = korven.run(p).problems
        self.assertEqual([(s["kind"], s["depth"]) for s in two.supports],
                         [("tie back", 5.0), ("tie back", 12.0)])
        del p.tie_back[1]
        p.wall = dict(p.to_dict()["wall"], increments=30)
        self.assertEqual(p.to_dict()["wall"]["increments"], 30)
        p.wall.iteration_limit = None  # left out
        self.assertNotIn("iteration_limit", p.to_dict()["wall"])
        # A Problem is made from a copy of its dict.
        model = korven.load_named(EXAMPLE)
        q = korven.Problem(model, "copy")
        q.wall.height = 1.0
        self.assertEqual(model["wall"]["height"], 360.0)

    def test_a_problem_of_several(self):
        text = read(EXAMPLE)
        both = korven.load(self.file("two.dat", with_wall(text, kcont=1) + text))
        self.assertEqual(len(both.problem), 2)
        self.assertEqual(both.problem[1].wall.increments, 30)
        with self.assertRaisesRegex(AttributeError, "did you mean increments"):
            both.problem[0].wall.incremnt
        both.problem[1].wall.deflection_limit = 1.0e-6
        first, second = korven.run(both).problems
        self.assertTrue(first.completed)
        self.assertFalse(second.completed)


class RoundTrips(Scratch):
    """load, new and save agree with one another in every form."""

    def test_load_save_load(self):
        for source in (EXAMPLE, os.path.join(GOLDEN, "generated-cantilever-si", "input.dat")):
            p = korven.load(source)
            model = p.to_dict()
            for ext in ("toml", "json", "dat"):
                with self.subTest(source=os.path.basename(source), form=ext):
                    path = os.path.join(self.dir, "wall." + ext)
                    p.save(path)
                    self.assertEqual(korven.load(path).to_dict(), model)
                    text = {"toml": p.to_toml, "json": p.to_json, "dat": p.to_classic}[ext]()
                    with open(path, "rb") as f:
                        self.assertEqual(text.encode("latin-1" if ext == "dat" else "utf-8"),
                                         f.read())
            self.assertEqual(json.loads(p.to_json()), model)
            # The classic text runs to the outputs of the input it came from.
            path = self.file("again.dat", p.to_classic())
            self.assertEqual(korven.run(path).problems[0].stations,
                             korven.run(source).problems[0].stations)

    def test_every_template_runs(self):
        for kind in ("cantilever", "anchored", "braced", "soldier-pile"):
            for si in (False, True):
                with self.subTest(kind=kind, si=si):
                    p = korven.new(kind, si=si)
                    self.assertEqual(p.name, kind)
                    self.assertEqual(p.units, "si" if si else "english")
                    path = os.path.join(self.dir, "%s-%d.toml" % (kind, si))
                    p.save(path)
                    self.assertEqual(korven.load(path).to_dict(), p.to_dict())
                    run = korven.run(p)
                    self.assertTrue(run.completed)
                    self.assertEqual(run.problems[0].system, "SI" if si else "English")
                    self.assertIsNotNone(run.problems[0].largest("moment"))
        with self.assertRaisesRegex(ValueError, "no template \"bogus\"; choose one of"):
            korven.new("bogus")

    def test_a_problem_runs_as_its_classic_translation(self):
        p = korven.load(EXAMPLE)
        p.name = "mine"
        out = os.path.join(self.dir, "out")
        run = korven.run(p, out)
        self.assertEqual(read(os.path.join(out, "mine.json.dat")), p.to_classic())
        self.assertEqual(run.files["report"], os.path.join(out, "mine.json.out"))
        self.assertEqual(run.problems[0].stations, korven.run(EXAMPLE).problems[0].stations)
        with self.assertRaises(ValueError):
            p.name = "a/b"


class Isolation(Scratch):
    def test_isolated_run_gives_what_the_run_in_process_gives(self):
        ours = korven.run(EXAMPLE, os.path.join(self.dir, "in"))
        theirs = korven.run(EXAMPLE, os.path.join(self.dir, "child"), isolate=True, timeout=120)
        self.assertEqual(sorted(ours.files), sorted(theirs.files))
        for key in ours.files:
            self.assertEqual(read(ours.files[key]), read(theirs.files[key]), key)
        with self.assertRaises(korven.ErrorStop) as caught:
            korven.run(os.path.join(GOLDEN, "specdef-error-stop", "input.dat"), isolate=True)
        self.assertEqual(caught.exception.message, "ERROR STOP -- STATIONS NOT IN ORDER")

    def test_timeout_kills_the_child(self):
        start = time.monotonic()
        with self.assertRaisesRegex(korven.RunTimeout, r"did not end within 0\.001 s") as caught:
            korven.run(EXAMPLE, isolate=True, timeout=0.001)
        self.assertIsInstance(caught.exception, TimeoutError)
        self.assertLess(time.monotonic() - start, 30)
        for timeout in (0, -1.0):
            with self.assertRaisesRegex(ValueError, "timeout"):
                korven.run(EXAMPLE, isolate=True, timeout=timeout)
        with self.assertRaisesRegex(ValueError, "needs isolate=True"):
            korven.run(EXAMPLE, timeout=10)


class Paths(Scratch):
    """Every path the file system holds reaches the library as its bytes."""

    def test_non_ascii_and_non_utf8_names(self):
        alone = korven.run(EXAMPLE).problems[0].stations
        text = read(EXAMPLE)
        folder = os.fsencode(self.dir)
        cases = [
            ("non-ASCII", os.path.join(self.dir, "mur en été", "paroi-ø.dat"),
             os.path.join(self.dir, "résultats")),
            ("non-UTF-8 bytes", os.path.join(folder, b"wall-\xff\xfe.dat"),
             os.path.join(folder, b"out-\xe9")),
            ("non-UTF-8 str", os.fsdecode(os.path.join(folder, b"\xe9t\xe9.dat")),
             os.fsdecode(os.path.join(folder, b"sortie-\xe9"))),
        ]
        for name, path, out in cases:
            for isolate in (False, True):
                with self.subTest(name, isolate=isolate):
                    os.makedirs(os.path.dirname(path), exist_ok=True)
                    with open(path, "w", encoding="latin-1") as f:
                        f.write(text)
                    run = korven.run(path, out, isolate=isolate)
                    self.assertEqual(run.problems[0].stations, alone)
                    self.assertTrue(os.path.isfile(run.files["report"]))
                    stem = os.path.splitext(os.path.basename(os.fsencode(path)))[0]
                    self.assertTrue(os.path.isfile(os.path.join(os.fsencode(out),
                                                                stem + b".plt")))
                    p = korven.load(path)
                    self.assertEqual(os.fsencode(p.name), stem)
                    toml = os.fsencode(path) + b".toml"
                    p.save(toml)
                    self.assertEqual(korven.run(toml, out).problems[0].stations, alone)
                    self.assertEqual(korven.run(p, out, isolate=isolate).problems[0].stations,
                                     alone)

    def test_caller_folder_is_the_base_of_relative_paths_and_is_not_changed(self):
        here = os.getcwd()
        shutil.copy(EXAMPLE, os.path.join(self.dir, "wall.dat"))
        os.chdir(self.dir)
        try:
            run = korven.run("wall.dat", "out")
            self.assertEqual(run.files["report"], os.path.join(self.dir, "out", "wall.out"))
            self.assertEqual(os.getcwd(), self.dir)
        finally:
            os.chdir(here)


class Faults(Scratch):
    """Whatever a caller passes gives a Python exception, never a crash."""

    def test_arguments_that_are_no_input(self):
        not_a_file = self.file("plain.txt", "x\n")
        cases = [
            ((None,), TypeError, r"input: a path"),
            ((42,), TypeError, r"not int"),
            ((3.5,), TypeError, r"not float"),
            (("",), ValueError, r"not a path"),
            (("wall\0.dat",), ValueError, r"not a path"),
            ((b"wall\0.dat",), ValueError, r"not a path"),
            ((self.dir,), IsADirectoryError, r"is a folder"),
            ((os.fsencode(self.dir),), IsADirectoryError, r"is a folder"),
            ((os.path.join(self.dir, "none.dat"),), FileNotFoundError, r"none\.dat"),
            ((EXAMPLE, 17), TypeError, r"out_dir"),
            ((EXAMPLE, "out\0"), ValueError, r"out_dir"),
            ((EXAMPLE, os.path.join(not_a_file, "sub")), korven.InputError,
             r"cannot create the output folder"),
            ((EXAMPLE, "/proc/korven-out"), korven.InputError, r"output folder"),
            ((korven.load(EXAMPLE), os.path.join(not_a_file, "sub")), korven.InputError,
             r"output folder"),
            ((korven.load(EXAMPLE).wall,), TypeError, r"a part of a problem"),
        ]
        for args, error, message in cases:
            for isolate in (False, True):
                with self.subTest(args=repr(args)[:60], isolate=isolate):
                    with self.assertRaisesRegex(error, message):
                        korven.run(*args, isolate=isolate)
        for call in (korven.load, korven.load_named):
            for arg, error in ((None, TypeError), (self.dir, IsADirectoryError),
                               ("a\0b", ValueError)):
                with self.subTest(call=call.__name__, arg=arg):
                    with self.assertRaises(error):
                        call(arg)
        for kind in (None, b"anchored", 3):
            with self.assertRaises(TypeError):
                korven.new(kind)
        with self.assertRaises(ValueError):
            korven.new("anchored\0")

    def test_input_errors_name_the_file_line_and_field(self):
        lines = read(EXAMPLE).splitlines()
        bad_wall = "\n".join(lines[:2] + ["30 12.0 ten"] + lines[3:]) + "\n"
        toml = korven.load(EXAMPLE).to_toml()
        increments_line = toml[:toml.index("\nincrements = 30")].count("\n") + 2
        cases = [
            ("short.dat", "\n".join(lines[:9]) + "\n", r"line 10"),
            ("bad-toml.toml", "title = \n", r"bad-toml\.toml:1:"),
            ("bad-type.toml", toml.replace("\nincrements = 30", '\nincrements = "thirty"'),
             r"bad-type\.toml:%d:\d+: wall\.increments: " % increments_line),
            ("bad-wall.dat", bad_wall, r"line 3"),
        ]
        for name, text, message in cases:
            path = self.file(name, text)
            for call in (korven.run, korven.load):
                with self.subTest(name=name, call=call.__name__):
                    try:
                        call(path)
                    except korven.InputError as e:
                        self.assertRegex(e.message, message)
                        self.assertEqual(e.status, korven.INPUT_ERROR)
                        self.assertIsInstance(e, ValueError)
                    else:
                        # A classic input is read record by record as the
                        # engine runs; only the run can say where it fails.
                        self.assertTrue(name.endswith(".dat") and call is korven.load, name)
        # A fault in a Problem names the key, in the problem's own name.
        p = korven.load(EXAMPLE)
        p.wall.increments = "thirty"
        for call in (korven.run, lambda q: q.to_toml(), lambda q: q.save(
                os.path.join(self.dir, "x.dat"))):
            with self.assertRaisesRegex(korven.InputError, r"^anchored-wall\.json: wall\.increments: "):
                call(p)


class ResultsFile(Scratch):
    """The results of a run come from NAME.results.json, at full precision,
    where the run wrote one, and from the plot-data file otherwise."""

    def test_results_file_is_read_at_full_precision(self):
        from korven import _results

        for case in ("anchored", "generated-anchored", "sand"):
            with self.subTest(case=case):
                source = os.path.join(GOLDEN, case, "input.dat")
                out = os.path.join(self.dir, case)
                subprocess.run([CLI, "run", source, "--out", out, "--json",
                                os.path.join(out, "all.json")], check=True,
                               stdout=subprocess.DEVNULL)
                with open(os.path.join(out, "all.json"), encoding="utf-8") as f:
                    (doc,) = json.load(f)["runs"]
                paths = _results.output_paths(out, "input")
                from_plot, report = _results.read(korven.COMPLETED, paths)
                with open(paths["results"], "w", encoding="utf-8") as f:
                    json.dump(doc, f)
                from_json, again = _results.read(korven.COMPLETED, paths)
                self.assertEqual(report, again)
                for plot, full in zip(from_plot, from_json):
                    self.assertEqual((plot.title, plot.message, plot.iterations, plot.completed),
                                     (full.title, full.message, full.iterations, full.completed))
                    self.assertEqual(plot.units, full.units)
                    for name in ("stations", "supports", "wales", "earth_pressure"):
                        a, b = getattr(plot, name), getattr(full, name)
                        self.assertEqual(len(a), len(b), name)
                        for ra, rb in zip(a, b):
                            self.assertEqual(ra.keys(), rb.keys())
                            for k in ra:
                                if isinstance(ra[k], float):
                                    self.assertAlmostEqual(ra[k], rb[k],
                                                           delta=1e-4 * abs(rb[k]) + 1e-12)
                                else:
                                    self.assertEqual(ra[k], rb[k])
                    self.assertEqual([c["station"] for c in plot.py_curves],
                                     [c["station"] for c in full.py_curves])
                    self.assertEqual(full.summary["number"], full.number)
                    self.assertIsNone(plot.summary.get("moment"))
                    if full.stations:
                        # The summary is the store's; the tables are at full
                        # precision once the run writes its results model.
                        extreme = full.summary["moment"]["value"]
                        self.assertNotEqual(extreme, float("%.5g" % extreme))
                        self.assertAlmostEqual(full.largest("moment")["moment"], extreme,
                                               delta=1e-4 * abs(extreme))


class Keys(unittest.TestCase):
    def test_the_key_table_is_the_programs_schema(self):
        sys.path.insert(0, os.path.join(SOURCE, "python"))
        try:
            import generate_keys
        finally:
            sys.path.pop(0)
        schema = json.loads(subprocess.run([CLI, "schema"], check=True, stdout=subprocess.PIPE)
                            .stdout)
        with open(os.path.join(SOURCE, "python", "korven", "_keys.py"), encoding="utf-8") as f:
            self.assertEqual(f.read(), generate_keys.keys_source(schema),
                             "run: korven schema | python3 python/generate_keys.py "
                             "> python/korven/_keys.py")


if __name__ == "__main__":
    unittest.main()
