"""korven: analysis of flexible retaining walls, from Python.

    import korven
    run = korven.run("examples/anchored-wall.dat")
    wall = run.problems[0]
    print(wall.largest("moment"), wall.stations[0]["deflection"])

    model = korven.load_named("examples/anchored-wall.dat")
    model["wall"]["deflection_limit"] = 3.0
    korven.save_named(model, "wall.json")
    korven.run("wall.json")

run takes classic input data files and named inputs (.toml, .json);
load_named gives any input as the named model, a dict whose keys are the
readable names of `korven reference`, and save_named writes one as JSON.
Named inputs are read and written by the korven program (korven convert),
found through KORVEN_PROGRAM, beside the package's installed tree or on PATH.

Each call runs the engine (libkorven, through ctypes) in a child process of
its own, in a temporary working folder that holds the run's NAMES.dat, so
every call gives exactly what the same input gives when run alone and the
caller's working folder is never touched. Calls from several threads are
taken one at a time.
"""

import json
import os
import subprocess
import sys
import tempfile
import threading

from . import _plotdata, _settings
from ._library import LibraryNotFound, find_library
from ._program import ConversionFailed, ProgramNotFound, find_program, is_named
from ._program import convert as _convert

__all__ = [
    "run",
    "load_named",
    "save_named",
    "Run",
    "Problem",
    "KorvenError",
    "InputError",
    "StopCode",
    "ErrorStop",
    "NotHeld",
    "LibraryNotFound",
    "find_library",
    "ProgramNotFound",
    "find_program",
    "__version__",
]

__version__ = _settings.VERSION

# How the last run ended, as IKORVEN_STATUS returns it (include/korven.h).
NO_RUN = 0
COMPLETED = 1
ERROR_STOP = 2
STOP_CODE = 3
INPUT_ERROR = 4
NOT_HELD = 5

_ENDINGS = {
    NO_RUN: "no run",
    COMPLETED: "completed",
    ERROR_STOP: "error stop",
    STOP_CODE: "stop code",
    INPUT_ERROR: "input error",
    NOT_HELD: "wall not held",
}

_MAX_PATH = 255  # the engine reads the first 255 characters of each path of NAMES.dat

# The engine keeps one store per process; runs are taken one at a time.
_lock = threading.Lock()

_UNITS = {
    1: {
        "system": "English",
        "depth": "in",
        "deflection": "in",
        "moment": "in-lb",
        "shear": "lb",
        "net_force": "lb",
        "ei": "lb-in2",
        "soil_reaction": "lb/in",
        "pressure": "lb/in",
        "y": "in",
        "p": "lb/in",
        "force": "lb",
        "support_depth": "ft",
    },
    2: {
        "system": "SI",
        "depth": "m",
        "deflection": "m",
        "moment": "kN-m",
        "shear": "kN",
        "net_force": "kN",
        "ei": "kN-m2",
        "soil_reaction": "kN/m",
        "pressure": "kN/m",
        "y": "m",
        "p": "kN/m",
        "force": "kN",
        "support_depth": "m",
    },
}


class KorvenError(Exception):
    """A run that did not complete. `status` is the engine's status code,
    `message` its closing message and `run` the Run with whatever the
    engine wrote before it stopped (None when the engine did not run)."""

    def __init__(self, text, status=None, message="", run=None):
        super().__init__(text)
        self.status = status
        self.message = message
        self.run = run


class InputError(KorvenError):
    """The run files or the input data could not be read. For a named input
    that the korven program cannot translate, `message` is the program's
    message (file, line, key) and `run` is None."""


class StopCode(KorvenError):
    """A generator ended the run because the soil data cannot be used; the
    message holds the stop code."""


class ErrorStop(KorvenError):
    """An error stop ended the run (stations out of order, too much data,
    table data beyond the wall's end)."""


class NotHeld(KorvenError):
    """Nothing holds the wall against its load (no support, spring,
    specified deflection or soil short of its ultimate resistance): the
    equations have no solution."""


_ERRORS = {
    INPUT_ERROR: InputError,
    STOP_CODE: StopCode,
    ERROR_STOP: ErrorStop,
    NOT_HELD: NotHeld,
}


class Problem:
    """One problem of a run (a stage, or a short- or long-term case).

    stations        one dict per station: depth, deflection, moment, shear,
                    net_force, ei, soil_reaction
    supports        one dict per tie back and strut: kind, number, station,
                    depth, spacing, area, angle, horizontal_force_per_station,
                    force_per_station, force, prestress and, with wales,
                    wale_type, wale_horizontal_reaction, wale_equivalent_load,
                    wale_max_moment
    earth_pressure  one dict per depth step of the earth-pressure diagram
    py_curves       one dict per p-y curve: depth, station, y and p lists as
                    the solver used them and, for generated curves whose
                    p-y curve file was kept, the excavation and backfill
                    (y, p) points
    units           the unit of each column in the problem's unit system
    """

    def __init__(self, number, title):
        self.number = number  # 1 for the first problem of the run
        self.title = title  # the problem line of the report header
        self.message = None  # how the solve ended, as the monitoring file says
        self.completed = False  # the solve completed and its results were written
        self.iterations = None  # iteration count of the solve
        self.iunit = None  # 1 English, 2 SI
        self.stage = None  # stage code of the results block
        self.stations = []
        self.supports = []
        self.earth_pressure = []
        self.py_curves = []

    @property
    def units(self):
        return _UNITS.get(self.iunit, {})

    def largest(self, column):
        """The station dict whose value in column is largest in magnitude."""
        if not self.stations:
            return None
        return max(self.stations, key=lambda s: abs(s[column]))

    def __repr__(self):
        text = "Problem(%d, %r, %s" % (self.number, self.title, self.message or "not solved")
        if self.stations:
            units = self.units
            top = self.stations[0]["deflection"]
            big = self.largest("moment")
            text += ", top deflection %.4g %s, largest moment %.4g %s at %.4g %s" % (
                top,
                units.get("deflection", ""),
                big["moment"],
                units.get("moment", ""),
                big["depth"],
                units.get("depth", ""),
            )
        return text + ")"


class Run:
    """The outcome of one korven.run call."""

    def __init__(self, status, message, problems, report, stderr, out_dir, files):
        self.status = status  # IKORVEN_STATUS code
        self.ending = _ENDINGS.get(status, "status %d" % status)
        self.message = message  # the engine's closing message
        self.completed = status == COMPLETED  # the run reached its normal end
        self.problems = problems
        self.report = report  # text of the report file
        self.stderr = stderr  # what the engine wrote to standard error
        self.out_dir = out_dir  # folder of the output files, None when not kept
        self.files = files  # output file paths by kind, when kept

    def to_pandas(self):
        """The tables of every problem as pandas DataFrames, in a dict with
        the keys "stations", "supports", "earth_pressure" and "py_curves";
        each has a "problem" column (1 for the first problem)."""
        try:
            import pandas
        except ImportError as exc:
            raise ImportError("Run.to_pandas needs pandas (Debian: python3-pandas)") from exc
        tables = {"stations": [], "supports": [], "earth_pressure": [], "py_curves": []}
        for problem in self.problems:
            for name in ("stations", "supports", "earth_pressure"):
                rows = getattr(problem, name)
                tables[name] += [dict(row, problem=problem.number) for row in rows]
            for curve_number, curve in enumerate(problem.py_curves, start=1):
                for y, p in zip(curve["y"], curve["p"]):
                    tables["py_curves"].append({
                        "problem": problem.number,
                        "curve": curve_number,
                        "depth": curve["depth"],
                        "station": curve["station"],
                        "y": y,
                        "p": p,
                    })
        columns = {
            "stations": ["problem"] + list(_plotdata.STATION_COLUMNS),
            "earth_pressure": ["problem"] + list(_plotdata.EARTH_PRESSURE_COLUMNS),
            "py_curves": ["problem", "curve", "depth", "station", "y", "p"],
            "supports": ["problem"] + list(_plotdata.SUPPORT_COLUMNS),
        }
        return {
            name: pandas.DataFrame(rows, columns=columns[name]) for name, rows in tables.items()
        }

    def __repr__(self):
        text = "Run(%s" % self.ending
        if self.message:
            text += ": %s" % self.message.strip()
        for problem in self.problems:
            text += "\n  %r" % (problem,)
        return text + ")"


def _read(path):
    try:
        with open(path, encoding="latin-1") as f:
            return f.read()
    except OSError:
        return ""


def _problem_titles(report):
    """The problem line of each report header: the first line after the
    date line that is not empty."""
    titles = []
    after_date = False
    for line in report.splitlines():
        if "Date:  " in line and "Time:  " in line:
            after_date = True
        elif after_date and line.strip():
            titles.append(line.strip())
            after_date = False
    return titles


def _solve_endings(monitor):
    """Per solved problem, the messages of the monitoring file that ended
    its solve, without their asterisks."""
    endings = []
    for line in monitor.splitlines():
        if line.strip() == "ITERATION MONITORING":
            endings.append([])
        elif "*****" in line and endings:
            endings[-1].append(" ".join(line.replace("*", " ").split()))
    return ["; ".join(messages) for messages in endings]


def _iteration_counts(report):
    counts = []
    for line in report.splitlines():
        if line.startswith("     NUMBER OF ITERATIONS : "):
            try:
                counts.append(int(line.split(":")[1]))
            except ValueError:
                counts.append(None)
    return counts


def _attach_py_file(problems, curves):
    """Gives the generated curves of the p-y curve file (the last problem
    that generated curves) their excavation and backfill points."""
    generated = [c for c in curves if "depth" in c]
    if not generated:
        return
    for problem in reversed(problems):
        table = [c for c in problem.py_curves if c["depth"] is not None]
        if len(table) < len(generated):
            continue
        table = table[len(table) - len(generated):]
        if all(abs(t["depth"] - g["depth"]) <= 0.0051 for t, g in zip(table, generated)):
            for t, g in zip(table, generated):
                t["excavation"] = g["excavation"]
                t["backfill"] = g["backfill"]
            return


def _collect(status, paths):
    """The problems of a run from its output files."""
    report = _read(paths["report"])
    titles = _problem_titles(report)
    endings = _solve_endings(_read(paths["monitor"]))
    iterations = _iteration_counts(report)
    blocks = _plotdata.read_plot_data(_read(paths["plot"]))
    problems = []
    for i, title in enumerate(titles):
        problem = Problem(i + 1, title)
        if i < len(endings):
            problem.message = endings[i]
        if i < len(iterations):
            problem.iterations = iterations[i]
        block = blocks[i] if i < len(blocks) else {}
        results = block.get("results")
        # After an early end the closing results block of the last problem
        # repeats whatever results were stored, maybe of an earlier problem.
        if status != COMPLETED and i == len(titles) - 1:
            results = None
        problem.earth_pressure = block.get("earth_pressure") or []
        problem.py_curves = block.get("py_curves") or []
        problem.iunit = block.get("py_iunit")
        if results:
            problem.iunit = results["iunit"]
            problem.stage = results["stage"]
            problem.stations = results["stations"]
            problem.supports = results["supports"]
            problem.completed = results["printed"] and i < len(endings)
        problems.append(problem)
    # Matched before the user curves get depths: only curves that came
    # from the generator carry a depth in the plot-data file.
    if os.path.exists(paths["py"]):
        _attach_py_file(problems, _plotdata.read_py_file(_read(paths["py"])))
    for problem in problems:
        _place_curves(problem)
    return problems, report


def _place_curves(problem):
    """Gives every p-y curve both its station and its depth, when the
    station spacing is known from the results."""
    if len(problem.stations) < 2:
        return
    h = problem.stations[1]["depth"] - problem.stations[0]["depth"]
    if h <= 0:
        return
    for curve in problem.py_curves:
        if curve["depth"] is None and curve["station"] is not None:
            curve["depth"] = curve["station"] * h
        elif curve["station"] is None and curve["depth"] is not None:
            curve["station"] = int(round(curve["depth"] / h))


def _run_child(library, workdir):
    status_file = os.path.join(workdir, "korven-status.json")
    child = subprocess.run(
        [
            sys.executable,
            "-I",  # the child needs nothing but the standard library
            "-S",
            os.path.join(os.path.dirname(os.path.abspath(__file__)), "_child.py"),
            library,
            str(_settings.HANDSHAKE[0]),
            str(_settings.HANDSHAKE[1]),
            status_file,
        ],
        cwd=workdir,  # the child, not the caller, works in the run's folder
        stdin=subprocess.DEVNULL,
        stdout=subprocess.PIPE,
        stderr=subprocess.PIPE,
    )
    stderr = child.stderr.decode("latin-1")
    try:
        with open(status_file, encoding="utf-8") as f:
            outcome = json.load(f)
    except (OSError, ValueError):
        raise KorvenError(
            "the engine's process ended without a status (exit code %d): %s"
            % (child.returncode, stderr.strip()[-2000:])
        ) from None
    return outcome, stderr


def _input_error(failure):
    # The program's message names the file, line and key already.
    return InputError(str(failure), INPUT_ERROR, str(failure))


def _as_argument(path):
    """path as the program should get it: as the caller named it, so that
    its messages name it so too, but never taken for an option."""
    return os.path.join(".", path) if path.startswith("-") else path


def run(input_path, out_dir=None):
    """Runs every problem of the input input_path and returns a Run.

    The input is a classic input data file, or a named input (.toml or
    .json) that the korven program translates into one first; that
    translation, named after the input with .dat added, is written into
    the run's folder (out_dir when given), as the program does. A named
    input that cannot be translated raises InputError with the program's
    message.

    With out_dir the report (.out), plot data (.plt), monitoring (.mon),
    p-y curve (.pyc) and earth-pressure table (.ept) files are kept there,
    named after the input as the korven program names them; without it
    they live only for the call. Raises InputError, StopCode, ErrorStop or
    NotHeld (all KorvenError) when the run does not complete, with the engine's
    message and the partial Run.
    """
    given = os.fspath(input_path)
    source = os.path.abspath(given)
    if not os.path.isfile(source):
        raise FileNotFoundError("cannot read the input data file %s" % input_path)
    named = is_named(given)
    library = find_library()
    stem = os.path.splitext(os.path.basename(source))[0] or os.path.basename(source)
    with _lock, tempfile.TemporaryDirectory(prefix="korven-") as workdir:
        folder = os.path.abspath(os.fspath(out_dir)) if out_dir is not None else workdir
        os.makedirs(folder, exist_ok=True)
        base = os.path.join(folder, stem)
        paths = {
            "input": (
                os.path.join(folder, os.path.basename(source) + ".dat") if named else source
            ),
            "report": base + ".out",
            "plot": base + ".plt",
            "monitor": base + ".mon",
            "py": base + ".pyc",
            "earth_pressure": base + ".ept",
        }
        for path in paths.values():
            if len(path) > _MAX_PATH or "\n" in path:
                raise ValueError(
                    "path longer than %d characters or not one line: %s" % (_MAX_PATH, path)
                )
        if named:
            try:
                _convert(_as_argument(given), "dat", paths["input"])
            except ConversionFailed as failure:
                raise _input_error(failure) from None
        with open(os.path.join(workdir, "NAMES.dat"), "w", encoding="latin-1") as names:
            names.write(
                "%s\nkorven python package\n%s\n0\n" % (_settings.VERSION, paths["input"])
            )
            for key in ("input", "report", "plot", "monitor", "py", "earth_pressure"):
                names.write(paths[key] + "\n")
        outcome, stderr = _run_child(library, workdir)
        if outcome["rc"] != 0:
            raise KorvenError(
                "the engine refused the handshake %s: the library was built with another pair"
                % (_settings.HANDSHAKE,)
            )
        status, message = outcome["status"], outcome["message"].strip()
        problems, report = _collect(status, paths)
        kept = {k: v for k, v in paths.items() if k != "input" and os.path.exists(v)}
        result = Run(
            status,
            message,
            problems,
            report,
            stderr,
            folder if out_dir is not None else None,
            kept if out_dir is not None else {},
        )
    if status != COMPLETED:
        error = _ERRORS.get(status, KorvenError)
        text = "korven run of %s ended on %s" % (input_path, result.ending)
        if message:
            text += ": %s" % message
        raise error(text, status, message, result)
    return result


def load_named(input_path):
    """The named model of the input input_path (classic, .toml or .json) as
    a dict, as `korven convert INPUT --to json` writes it: the keys are the
    readable names of `korven reference` (wall, wall_section, py_curve, ...),
    counts are the lengths of lists and numbers are in the units of the
    problem's unit system. An input of several problems gives
    {"problem": [model, ...]}. Raises InputError with the program's message
    (file, line, key) when the input cannot be read."""
    given = os.fspath(input_path)
    if not os.path.isfile(given):
        raise FileNotFoundError("cannot read the input data file %s" % input_path)
    try:
        return json.loads(_convert(_as_argument(given), "json"))
    except ConversionFailed as failure:
        raise _input_error(failure) from None


def save_named(model, path):
    """Writes the named model (a dict, as load_named gives it) as JSON to
    path, which must end in .json so that run and the korven program read it
    as a named input. The model is not checked here: run and load_named tell
    its faults."""
    target = os.fspath(path)
    if not target.endswith(".json"):
        raise ValueError("a named model is saved as JSON: the path must end in .json: %s" % target)
    with open(target, "w", encoding="utf-8") as f:
        json.dump(model, f, indent=2)
        f.write("\n")
