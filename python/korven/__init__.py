"""korven: analysis of flexible retaining walls, from Python.

    import korven
    p = korven.load("examples/anchored-wall.dat")   # classic, .toml or .json
    p.wall.deflection_limit = 3.0
    p.tie_back[0].depth = 6.0
    run = korven.run(p)
    wall = run.problems[0]
    print(wall.largest("moment"), wall.stations[0]["deflection"])
    frames = run.to_pandas()          # DataFrames named as in korven run --csv
    p.save("wall.toml")               # or .json, or classic records

    p = korven.new("anchored", si=True)   # from the commented template

load gives an input as a Problem: the named model of `korven reference`
seen through attributes (p.wall.increments, p.soil.layer[0].friction_angle),
its lists of objects as lists, names checked as they are written. run takes
a Problem or the path of an input and returns a Run whose problems hold the
tables of each problem as lists of dicts; to_pandas gives them as DataFrames
with the units in DataFrame.attrs["units"]. load_named and save_named give
and take the same model as a plain dict.

Everything runs inside this process through libkorven (ctypes): each run
has a store of its own and ctypes lets go of the interpreter lock while it
runs, so runs from a thread pool run at the same time, each giving what its
input gives alone:

    from concurrent.futures import ThreadPoolExecutor
    with ThreadPoolExecutor(8) as pool:
        runs = list(pool.map(korven.run, problems))

study runs a study file (korven study's TOML) here on every core, or with
client=dask.distributed.Client(...) in slices on a Dask cluster, and writes
the same study.csv either way:

    korven.study("examples/friction-monte-carlo.toml", "mc", client=client)

run(..., isolate=True, timeout=60) runs in a child process instead, which a
timeout can end. Paths may be str, bytes or path objects; they reach the
library as the file system's bytes. A run that does not complete raises a
KorvenError (InputError, StopCode, ErrorStop, NotHeld) with the engine's
message and the partial Run; a fault in an input raises InputError naming
the file, line and field or key.
"""

import contextlib
import json
import os
import subprocess
import sys
import tempfile
import threading
from typing import Dict, Optional, Union

from . import _library, _results, _settings
from ._errors import (COMPLETED, ERROR_STOP, INPUT_ERROR, NO_RUN, NOT_HELD, STOP_CODE,
                      BY_STATUS, ENDINGS, ErrorStop, InputError, KorvenError, NotHeld,
                      RunTimeout, StopCode, input_error)
from ._library import LibraryNotFound, find_library
from ._model import Node, ObjectList
from ._problem import PathLike, Problem, convert, fs_path, is_named, load, new, read_model
from ._problem import readable_file
from ._program import ProgramNotFound, find_program
from ._results import ProblemResult, Run
from ._study import StudyRun, study

__all__ = [
    "run",
    "study",
    "StudyRun",
    "load",
    "new",
    "load_named",
    "save_named",
    "Problem",
    "Run",
    "ProblemResult",
    "Node",
    "ObjectList",
    "KorvenError",
    "InputError",
    "StopCode",
    "ErrorStop",
    "NotHeld",
    "RunTimeout",
    "LibraryNotFound",
    "find_library",
    "ProgramNotFound",
    "find_program",
    "NO_RUN",
    "COMPLETED",
    "ERROR_STOP",
    "STOP_CODE",
    "INPUT_ERROR",
    "NOT_HELD",
    "__version__",
]

__version__ = _settings.VERSION

# The flags every run passes to KORVEN_RUN: the results come at full
# precision from NAME.results.json.
_RUN_FLAGS = _library.RESULTS_JSON

# The texts a run hands back to the package: the results file holds the
# tables, the report is Run.report, and the p-y curve file gives generated
# curves their two sides.
_WANTED = ("report", "results", "py")

_CHILD = os.path.join(os.path.dirname(os.path.abspath(__file__)), "_child.py")

# Two runs writing the same files (one output folder, one input name) take
# turns; every other pair of runs goes at once.
_writers_lock = threading.Lock()
_writers: Dict[bytes, list] = {}  # output base path -> [lock, number of runs holding or waiting]


@contextlib.contextmanager
def _turn(base: bytes):
    with _writers_lock:
        entry = _writers.setdefault(base, [threading.Lock(), 0])
        entry[1] += 1
    try:
        with entry[0]:
            yield
    finally:
        with _writers_lock:
            entry[1] -= 1
            if entry[1] == 0:
                del _writers[base]


def _run_isolated(input_path: bytes, folder: bytes, timeout: Optional[float], shown: str):
    try:
        child = subprocess.run(
            [sys.executable, "-I", "-S", _CHILD, find_library(), input_path, folder,
             str(_RUN_FLAGS)],
            stdin=subprocess.DEVNULL,
            stdout=subprocess.PIPE,
            stderr=subprocess.PIPE,
            timeout=timeout,
        )
    except subprocess.TimeoutExpired:
        raise RunTimeout("korven run of %s did not end within %g s; its process was killed"
                         % (shown, timeout)) from None
    try:
        outcome = json.loads(child.stdout.decode("latin-1"))
        message = outcome["message"].encode("latin-1")
        return outcome["status"], _library.message_text(message)
    except (ValueError, KeyError, TypeError):
        stderr = child.stderr.decode("utf-8", "backslashreplace").strip()
        raise KorvenError("the engine's process ended without a status (exit code %d): %s"
                          % (child.returncode, stderr[-2000:])) from None


def run(problem: Union[Problem, PathLike], out_dir: Optional[PathLike] = None, *,
        isolate: bool = False, timeout: Optional[float] = None) -> Run:
    """Runs every problem of an input and returns a Run.

    problem is a Problem (korven.load, korven.new) or the path of an input:
    classic records, or TOML or JSON by extension. A Problem and a named
    input are first translated into classic records, written into the run's
    folder as NAME.json.dat (NAME.toml.dat), as the korven program names its
    translation; its outputs are then named after that file (NAME.json.out,
    ...). A fault in the input raises InputError naming the file, line and
    field or key, before the engine runs.

    With out_dir the report (.out), plot data (.plt), monitoring (.mon),
    p-y curve (.pyc) and earth-pressure table (.ept) files are kept there
    (the folder is made when missing) and Run.files names them; without it
    they live only for the call. Two calls at once into one folder with one
    input name take turns; all others run at the same time.

    isolate=True runs the engine in a child process; timeout (seconds, only
    with isolate) kills it when it runs longer and raises RunTimeout.

    Raises InputError, StopCode, ErrorStop or NotHeld (all KorvenError) when
    the run does not complete, with the engine's message and the partial
    Run; FileNotFoundError or IsADirectoryError when the input is no file.
    """
    if timeout is not None and not isolate:
        raise ValueError("a timeout needs isolate=True: a run in this process cannot be stopped")
    if timeout is not None and not timeout > 0:
        raise ValueError("timeout: a positive number of seconds, not %r" % (timeout,))
    if isinstance(problem, Node) and not isinstance(problem, Problem):
        raise TypeError("run takes a Problem or a path, not a part of a problem")
    source = None if isinstance(problem, Problem) else fs_path(problem, "input")
    folder = None if out_dir is None else os.path.abspath(fs_path(out_dir, "out_dir"))
    # Without out_dir a run in this process makes no file: its texts come
    # back in memory. A folder of the call's own is still needed for a
    # Problem's JSON, for a named input's translation and for a child process.
    in_memory = folder is None and not isolate
    # A classic input run in memory is looked at only when the engine could
    # not read it: every look at the file system gives the interpreter lock
    # away, which a thread among many may wait long to get back.
    look_after = in_memory and source is not None and not is_named(source)
    if source is not None and not look_after:
        readable_file(source, "input")
    shown = problem.name if source is None else os.fsdecode(source)
    needs_scratch = source is None or (folder is None and (isolate or is_named(source)))
    with (tempfile.TemporaryDirectory(prefix="korven-") if needs_scratch
          else contextlib.nullcontext(None)) as scratch:
        scratch = None if scratch is None else os.fsencode(scratch)
        work = scratch if folder is None else folder  # where a translation goes
        if source is None or is_named(source):
            try:
                os.makedirs(work, exist_ok=True)
            except OSError as exc:
                raise input_error("cannot create the output folder '%s': %s"
                                  % (os.fsdecode(work), exc.strerror)) from None
        if source is None:
            named = problem._write_json(scratch)
            input_path = os.path.join(work, os.path.basename(named) + b".dat")
            convert(named, _library.FORM_DAT, input_path, (scratch + b"/", ""))
        elif is_named(source):
            input_path = os.path.join(work, os.path.basename(source) + b".dat")
            convert(source, _library.FORM_DAT, input_path)
        else:
            input_path = source
        if in_memory:
            status, message, texts = _library.run_texts(input_path, None,
                                                        _RUN_FLAGS | _library.NO_FILES,
                                                        _WANTED)
            if look_after and status == INPUT_ERROR:
                readable_file(source, "input")
            message = message.strip()
            files = {}
        else:
            name = os.path.basename(input_path)
            stem = os.path.splitext(name)[0] or name
            paths = _results.output_paths(work, stem)
            with _turn(paths["report"]):
                if isolate:
                    status, message = _run_isolated(input_path, work, timeout, shown)
                    texts = _results.read_files(paths)
                else:
                    status, message, texts = _library.run_texts(input_path, work, _RUN_FLAGS,
                                                                _WANTED)
            message = message.strip()
            kept = out_dir is not None
            files = {k: os.fsdecode(paths[k]) for k in texts if kept}
        result = Run(status, message, _results.decoded(texts),
                     os.fsdecode(folder) if out_dir is not None else None, files)
    if status != COMPLETED:
        error = BY_STATUS.get(status, KorvenError)
        text = "korven run of %s ended on %s" % (shown, result.ending)
        if message:
            text += ": %s" % message
        raise error(text, status, message, result)
    return result


def load_named(input_path: PathLike) -> dict:
    """The named model of the input input_path (classic, .toml or .json) as
    a dict, as `korven convert INPUT --to json` writes it: the keys are the
    readable names of `korven reference` (wall, wall_section, py_curve, ...),
    counts are the lengths of lists and numbers are in the units of the
    problem's unit system. An input of several problems gives
    {"problem": [model, ...]}. Raises InputError naming the file, line and
    key of a fault."""
    return read_model(fs_path(input_path, "input"))


def save_named(model: Union[dict, Problem], path: PathLike) -> None:
    """Writes the named model (a dict, as load_named gives it, or a Problem)
    as JSON to path, which must end in .json so that run reads it as a named
    input. The model is not checked here: run and load_named tell its
    faults."""
    target = fs_path(path, "path")
    if not target.endswith(b".json"):
        raise ValueError("a named model is saved as JSON: the path must end in .json: %s"
                         % os.fsdecode(target))
    data = model.to_dict() if isinstance(model, Problem) else model
    with open(target, "w", encoding="utf-8") as f:
        json.dump(data, f, indent=2)
        f.write("\n")
