"""The results of a run: its problems, their tables, and the tables as DataFrames.

problems_of() is the one way in, from the texts of a run: those the library
hands back in memory (decoded()) or those of its files (read_files()). It
takes the results document of a run (NAME.results.json, in the layout of one
run of `korven run --json`) when the run wrote one, at full precision;
otherwise it reads the plot-data file (five significant digits), the report
and the monitoring file into the same layout. The tables
are those of `korven run --csv`, with its column names and units.
"""

import json
import os
import threading
from typing import Dict, List, Optional

from . import _plotdata
from ._errors import COMPLETED, ENDINGS

# Unit of each kind of value per unit system (1 English, 2 SI).
_UNITS = {
    1: {"len": "in", "depth": "ft", "moment": "in-lb", "force": "lb", "ei": "lb-in2",
        "per_len": "lb/in", "area": "in2", "wale_dl": "lb/ft", "wale_mom": "lb-ft"},
    2: {"len": "m", "depth": "m", "moment": "kN-m", "force": "kN", "ei": "kN-m2",
        "per_len": "kN/m", "area": "m2", "wale_dl": "kN/m", "wale_mom": "kN-m"},
}

# The tables of a problem: their columns, as the CSV export names them, and
# the kind of unit of each ("" for a count, a number or a text).
TABLES = {
    "stations": (("depth", "len"), ("deflection", "len"), ("moment", "moment"),
                 ("shear", "force"), ("net force per station", "force"), ("EI", "ei"),
                 ("soil reaction", "per_len")),
    "supports": (("kind", ""), ("number", ""), ("station", ""), ("depth", "depth"),
                 ("spacing", "depth"), ("area", "area"), ("angle", "deg"),
                 ("horizontal force per station", "force"), ("force per station", "force"),
                 ("force per support", "force"), ("prestress", "force")),
    "wales": (("kind", ""), ("number", ""), ("type", ""), ("horizontal reaction", "force"),
              ("equivalent distributed load", "wale_dl"), ("largest moment", "wale_mom")),
    "earth-pressure": (("depth", "len"), ("total", "per_len"), ("load", "per_len"),
                       ("active", "per_len"), ("uniform surcharge", "per_len"),
                       ("apparent", "per_len"), ("surcharge", "per_len"),
                       ("net water", "per_len"), ("cohesion", "per_len")),
    "py-curves": (("curve", ""), ("depth", "len"), ("station", ""), ("point", ""), ("y", "len"),
                  ("p", "per_len")),
}

_WALE_TYPES = {1: "simply supported"}  # any other wale type is continuous


def key(column: str) -> str:
    """The key of a column in a row dict: its name in lower case, words joined by _."""
    return column.lower().replace(" ", "_")


def _table_units(name, iunit):
    units = _UNITS.get(iunit, _UNITS[1])
    return [units.get(kind, kind) for _, kind in TABLES[name]]


def _blank(value):
    """A cell the table leaves empty (a user curve's depth) as None."""
    return None if value == "" else value


class ProblemResult:
    """The results of one problem of a run (a stage, or a short- or long-term case).

    Each table is a list of dicts, one per row, keyed by the columns of the
    CSV export in lower case with _ for spaces (net force per station ->
    net_force_per_station, EI -> ei):

    stations        depth, deflection, moment, shear, net_force_per_station,
                    ei, soil_reaction
    supports        kind ("tie back", "strut"), number, station, depth,
                    spacing, area, angle, horizontal_force_per_station,
                    force_per_station, force_per_support, prestress
    wales           kind, number, type ("simply supported", "continuous"),
                    horizontal_reaction, equivalent_distributed_load,
                    largest_moment
    earth_pressure  depth, total, load, active, uniform_surcharge, apparent,
                    surcharge, net_water, cohesion
    py_curves       one dict per p-y curve: depth, station, and the y and p
                    lists as the solver used them; generated curves whose
                    p-y curve file was kept also have the excavation and
                    backfill (y, p) points

    units maps each table's name ("stations", "earth_pressure", ...) to the
    unit of each of its keys.
    """

    def __init__(self, number: int):
        self.number = number  # 1 for the first problem of the run
        self.title = ""  # the problem line of the report header
        self.message: Optional[str] = None  # how the solve ended (ANALYSIS COMPLETED, ...)
        self.completed = False  # the solve completed and its results were written
        self.iterations: Optional[int] = None  # iteration count of the solve
        self.iunit: Optional[int] = None  # 1 English, 2 SI
        self.units: Dict[str, Dict[str, str]] = {}
        self.summary: Optional[dict] = None  # the run's summary of the problem, from a results file
        self._tables: Dict[str, dict] = {}  # the tables as the CSV export has them
        # The tables as lists of dicts, each built when first read: a run
        # whose tables nobody reads costs no interpreter time for them.
        self._rows: Dict[str, List[dict]] = {}
        self._py_curves: List[dict] = []  # the p-y curves, once _curves has built them
        self._curves: Optional["_RunCurves"] = None  # builds the run's p-y curves; None: built

    def _table_rows(self, name: str) -> List[dict]:
        rows = self._rows.get(name)
        if rows is None:
            table = self._tables.get(name.replace("_", "-"))
            rows = [] if table is None else _row_dicts(table)
            self._rows[name] = rows
        return rows

    @property
    def stations(self) -> List[dict]:
        return self._table_rows("stations")

    @property
    def supports(self) -> List[dict]:
        return self._table_rows("supports")

    @property
    def wales(self) -> List[dict]:
        return self._table_rows("wales")

    @property
    def earth_pressure(self) -> List[dict]:
        return self._table_rows("earth_pressure")

    @property
    def py_curves(self) -> List[dict]:
        if self._curves is not None:
            self._curves.build()
        return self._py_curves

    @property
    def system(self) -> str:
        """The unit system: "English" or "SI"."""
        return "SI" if self.iunit == 2 else "English"

    def largest(self, column: str) -> Optional[dict]:
        """The station whose value in column (a key of stations) is largest in magnitude."""
        if not self.stations:
            return None
        return max(self.stations, key=lambda s: abs(s[column]))

    def to_pandas(self):
        """The problem's tables as pandas DataFrames by table name ("stations",
        "supports", "wales", "earth-pressure", "py-curves"), columns named as
        in the CSV export; DataFrame.attrs["units"] gives each column's unit."""
        return _frames([self])

    def __repr__(self):
        text = "ProblemResult(%d, %r, %s" % (self.number, self.title, self.message or "not solved")
        if self.stations:
            units = self.units["stations"]
            top = self.stations[0]["deflection"]
            big = self.largest("moment")
            text += ", top deflection %.6g %s, largest moment %.6g %s at %.6g %s" % (
                top, units["deflection"], big["moment"], units["moment"], big["depth"],
                units["depth"])
        return text + ")"


class Run:
    """The outcome of one korven.run call. Its problems are read from the
    run's files when they are first asked for."""

    def __init__(self, status: int, message: str, texts: Dict[str, str],
                 out_dir: Optional[str], files: Dict[str, str]):
        self.status = status  # the engine's KORVEN_* status code
        self.ending = ENDINGS.get(status, "status %d" % status)  # the status in words
        self.message = message  # the engine's closing message
        self.completed = status == COMPLETED  # the run reached its normal end
        self.report = texts.get("report", "")  # text of the report file
        self.out_dir = out_dir  # folder of the output files, None when not kept
        self.files = files  # output file paths by kind ("report", "plot", ...), when kept
        self._texts = texts  # the run's files by kind, until its problems are read
        self._problems: Optional[List[ProblemResult]] = None
        self._reading = threading.Lock()  # one thread reads the problems

    @property
    def problems(self) -> List[ProblemResult]:
        """A ProblemResult per problem that started, in order."""
        with self._reading:
            if self._problems is None:
                self._problems = problems_of(self.status, self._texts)
                self._texts = {}
            return self._problems

    def to_pandas(self):
        """The tables of every problem as pandas DataFrames by table name
        ("stations", "supports", "wales", "earth-pressure", "py-curves"),
        columns named as in the CSV export after a "problem" column (1 for
        the first problem); DataFrame.attrs["units"] gives each column's unit."""
        return _frames(self.problems)

    def __repr__(self):
        text = "Run(%s" % self.ending
        if self.message:
            text += ": %s" % self.message.strip()
        for problem in self.problems:
            text += "\n  %r" % (problem,)
        return text + ")"


def _frames(problems):
    try:
        import pandas
    except ImportError as exc:
        raise ImportError("to_pandas needs pandas (Debian: python3-pandas)") from exc
    frames = {}
    for name, table_columns in TABLES.items():
        columns = ["problem"] + [c for c, _ in table_columns]
        rows, units = [], {}
        for problem in problems:
            table = problem._tables.get(name)
            if table is None:
                continue
            rows += [[problem.number] + [_blank(v) for v in row] for row in table["rows"]]
            for column, unit in zip(table["columns"], table["units"]):
                seen = units.setdefault(column, [])
                if unit not in seen:
                    seen.append(unit)
        frame = pandas.DataFrame(rows, columns=columns)
        # Problems of one run in different unit systems give both units.
        frame.attrs["units"] = dict({"problem": ""}, **{
            c: " | ".join(units.get(c, [_table_units(name, 1)[i]]))
            for i, (c, _) in enumerate(table_columns)})
        frames[name] = frame
    return frames


def _fill(problem, doc):
    """Fills problem from one problem of a results document."""
    problem.iunit = doc.get("iunit")
    summary = doc.get("summary") or {}
    problem.summary = doc.get("summary")
    problem.title = summary.get("line", problem.title)
    problem.message = summary.get("ending", problem.message) or problem.message
    problem.iterations = summary.get("iterations", problem.iterations)
    tables = dict(doc.get("tables", {}))
    written = summary.get("results", doc.get("results"))
    if not written:
        # A problem that ended before its results keeps none, whatever the
        # store held from an earlier one.
        for name in ("stations", "supports", "wales"):
            tables.pop(name, None)
    problem._tables = tables
    for name, table in tables.items():
        keys = [key(c) for c in table["columns"]]
        problem.units[name.replace("-", "_")] = dict(zip(keys, table["units"]))
    problem.completed = bool(written) and bool(tables.get("stations", {}).get("rows"))
    return problem


def _row_dicts(table):
    """The rows of a table as dicts keyed by key(column)."""
    keys = [key(c) for c in table["columns"]]
    return [dict(zip(keys, (None if v == "" else v for v in row))) for row in table["rows"]]


class _RunCurves:
    """The p-y curves of every problem of a run, built when first read: the
    generated ones given their two sides from the run's p-y curve file, then
    every curve both its station and its depth."""

    def __init__(self, problems, py_text):
        self._problems = problems
        self._py_text = py_text  # the p-y curve file's text, None when the run kept none
        self._lock = threading.Lock()
        self._built = False

    def build(self):
        with self._lock:
            if self._built:
                return
            for problem in self._problems:
                problem._py_curves = _curves(problem._table_rows("py_curves"))
            # Matched before the user curves get depths: only curves that came
            # from the generator carry a depth in the tables.
            if self._py_text:
                _attach_py_file(self._problems, _plotdata.read_py_file(self._py_text))
            for problem in self._problems:
                _place_curves(problem)
                problem._curves = None
            self._py_text = None
            self._built = True


def _curves(rows):
    curves = []
    for row in rows:
        if len(curves) < row["curve"]:
            curves.append({"depth": row["depth"], "station": row["station"], "y": [], "p": []})
        curves[-1]["y"].append(row["y"])
        curves[-1]["p"].append(row["p"])
    return curves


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


def _table(name, iunit, rows):
    return {"columns": [c for c, _ in TABLES[name]], "units": _table_units(name, iunit),
            "rows": rows}


def _documents_from_plot(status, texts, report):
    """The problems of a run from the texts of its plot-data, report and
    monitoring files, in the layout of the results file."""
    titles = _problem_titles(report)
    endings = _solve_endings(texts.get("monitor") or "")
    blocks = _plotdata.read_plot_data(texts.get("plot") or "")
    docs = []
    for i, title in enumerate(titles):
        block = blocks[i] if i < len(blocks) else {}
        results = block.get("results")
        # After an early end the closing results block of the last problem
        # repeats whatever results were stored, maybe of an earlier problem.
        if status != COMPLETED and i == len(titles) - 1:
            results = None
        printed = bool(results and results["printed"]) and i < len(endings)
        iunit = results["iunit"] if results else block.get("py_iunit") or 1
        tables = {}
        if printed:
            tables["stations"] = _table("stations", iunit, results["stations"])
            supports = [["tie back", int(r[0]), int(r[1])] + r[2:] for r in results["ties"]]
            supports += [["strut", int(r[0]), int(r[1])] + r[2:] for r in results["struts"]]
            wales = [[kind, int(r[0]), _WALE_TYPES.get(int(r[1]), "continuous")] + r[2:]
                     for kind, lines in (("tie back", results["tie_wales"]),
                                         ("strut", results["strut_wales"]))
                     for r in lines]
            tables["supports"] = _table("supports", iunit, supports)
            tables["wales"] = _table("wales", iunit, wales)
        tables["earth-pressure"] = _table("earth-pressure", iunit, block.get("earth_pressure")
                                          or [])
        curve_rows = []
        for c, curve in enumerate(block.get("py_curves") or [], start=1):
            for k, (y, p) in enumerate(zip(curve["y"], curve["p"]), start=1):
                curve_rows.append([c, "" if curve["depth"] is None else curve["depth"],
                                   "" if curve["station"] is None else curve["station"], k, y,
                                   p])
        tables["py-curves"] = _table("py-curves", iunit, curve_rows)
        summary = {"line": title, "ending": endings[i] if i < len(endings) else None,
                   "iterations": None, "results": printed}
        docs.append({"number": i + 1, "iunit": iunit, "results": printed,
                     "tables": {k: v for k, v in tables.items() if v["rows"]},
                     "summary": summary})
    for doc, count in zip(docs, _iteration_counts(report)):
        doc["summary"]["iterations"] = count
    return docs


def _attach_py_file(problems, curves):
    """Gives the generated curves of the p-y curve file (the last problem
    that generated curves) their excavation and backfill points."""
    generated = [c for c in curves if "depth" in c]
    if not generated:
        return
    for problem in reversed(problems):
        table = [c for c in problem._py_curves if c["depth"] is not None]
        if len(table) < len(generated):
            continue
        table = table[len(table) - len(generated):]
        if all(abs(t["depth"] - g["depth"]) <= 0.0051 for t, g in zip(table, generated)):
            for t, g in zip(table, generated):
                t["excavation"] = g["excavation"]
                t["backfill"] = g["backfill"]
            return


def _place_curves(problem):
    """Gives every p-y curve both its station and its depth, when the
    station spacing is known from the results."""
    if len(problem.stations) < 2:
        return
    h = problem.stations[1]["depth"] - problem.stations[0]["depth"]
    if h <= 0:
        return
    for curve in problem._py_curves:
        if curve["depth"] is None and curve["station"] is not None:
            curve["depth"] = curve["station"] * h
        elif curve["station"] is None and curve["depth"] is not None:
            curve["station"] = int(round(curve["depth"] / h))


def output_paths(folder, stem) -> Dict[str, bytes]:
    """The files a run of an input named stem writes into folder, by kind."""
    base = os.path.join(os.fsencode(folder), os.fsencode(stem))
    return {
        "report": base + b".out",
        "plot": base + b".plt",
        "monitor": base + b".mon",
        "py": base + b".pyc",
        "earth_pressure": base + b".ept",
        "results": base + b".results.json",
    }


def read_files(paths: Dict[str, bytes]) -> Dict[str, str]:
    """The texts of the files of a run (output_paths) that it wrote, by kind:
    the results file when there is one, the plot-data and monitoring files
    otherwise; always the report and the p-y curve file."""
    texts = {}
    for kind in ("report", "results", "plot", "monitor", "py", "earth_pressure"):
        if kind in ("plot", "monitor") and "results" in texts:
            if os.path.exists(paths[kind]):
                texts[kind] = None  # kept in its folder; the results file says it all
            continue
        try:
            with open(paths[kind], encoding="utf-8" if kind == "results" else "latin-1") as f:
                texts[kind] = f.read() if kind != "earth_pressure" else None
        except OSError:
            pass
    return texts


def decoded(texts: Dict[str, Optional[bytes]]) -> Dict[str, Optional[str]]:
    """The texts of a run as read_files gives them, from the bytes the
    library hands back: the results file stays bytes, for json to read when
    the problems are first asked for; a text that is already one stays."""
    out = {}
    for kind, text in texts.items():
        if isinstance(text, bytes) and kind != "results":
            text = text.decode("latin-1")
        out[kind] = text
    return out


def problems_of(status: int, texts: Dict[str, str]) -> List[ProblemResult]:
    """The problems of a run from the texts of its files (read_files)."""
    report = texts.get("report") or ""
    if texts.get("results") is not None:
        docs = json.loads(texts["results"])["problems"]
    else:
        docs = _documents_from_plot(status, texts, report)
    problems = [_fill(ProblemResult(i + 1), doc) for i, doc in enumerate(docs)]
    curves = _RunCurves(problems, texts.get("py"))
    for problem in problems:
        problem._curves = curves
    return problems


def read(status: int, paths: Dict[str, bytes]):
    """The problems and the report text of a run from its files (output_paths)."""
    texts = read_files(paths)
    return problems_of(status, texts), texts.get("report", "")
