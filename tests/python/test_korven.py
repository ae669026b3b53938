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
        self.assertEqual(sorted(mine.files), ["monitor", "plot", "report"])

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
                    self.assertEqual(depths, [float('%.4e' % (j * h)) for j in range(len(depths))])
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


if __name__ == "__main__":
    unittest.main()
