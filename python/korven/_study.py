"""Studies: a study file run on this machine, or its variants spread over a
Dask cluster in slices and put back together into the same table.

The variants of a study (sweep values, Monte Carlo samples drawn from the
study's seed and each variant's number) are made by libkorven alone, so
every machine makes the same ones; a slice's rows carry every result at
full precision, and the table is written from all of them by the library,
byte for byte the one a run on one machine writes.
"""

import collections
import math
import os
import tempfile
from typing import Optional

from . import _library
from ._errors import KorvenError
from ._problem import PathLike, fs_path, readable_file

StudyRun = collections.namedtuple("StudyRun", "folder table page found message")
StudyRun.__doc__ = """What korven.study made: the output folder, its study.csv and
study.html (paths as str), whether the study found what it looked for (a
search: a value that meets its criteria; otherwise always True) and, when it
did not, why."""


def _folder(study_file: bytes, out_dir: Optional[PathLike]) -> bytes:
    """The output folder as the program names it: out_dir, or beside the
    study file, named after it."""
    if out_dir is not None:
        return os.path.abspath(fs_path(out_dir, "out_dir"))
    stem, _ = os.path.splitext(study_file)
    return stem if stem != study_file else study_file + b".out"


def _outcome(folder: bytes, found: bool, message: str) -> StudyRun:
    return StudyRun(os.fsdecode(folder), os.fsdecode(os.path.join(folder, b"study.csv")),
                    os.fsdecode(os.path.join(folder, b"study.html")), found, message)


def slice_rows(study_file: bytes, first: int, count: int, jobs: int = 1) -> str:
    """Runs variants first .. first + count - 1 (from 0) of a study in this
    process and returns their rows (JSON lines). This is what each task of a
    cluster runs."""
    with tempfile.TemporaryDirectory(prefix="korven-rows-") as scratch:
        rows = os.path.join(os.fsencode(scratch), b"rows.jsonl")
        code, message = _library.study_rows(study_file, first, count, jobs, rows)
        if code != 0:
            raise KorvenError("korven study of %s: %s" % (os.fsdecode(study_file), message))
        with open(rows, encoding="utf-8") as f:
            return f.read()


def slices(count: int, size: int):
    """(first, count) of each slice of `count` variants, `size` at most each."""
    return [(first, min(size, count - first)) for first in range(0, count, size)]


def study(study_file: PathLike, out_dir: Optional[PathLike] = None, *, client=None,
          jobs: int = 0, chunk: Optional[int] = None) -> StudyRun:
    """Runs a study file (korven study's TOML) and writes study.csv and
    study.html into out_dir (default: beside the study file, named after it).

    Without client the variants run in this process on `jobs` threads (0:
    one per core). With a dask.distributed Client the variants of a sweep or
    a Monte Carlo study are cut into slices of `chunk` variants (default:
    about four slices per worker thread), each slice runs in a worker's
    process through libkorven on `jobs` threads (0 taken as 1: the cluster
    already gives each worker its threads), and the rows come back here to
    make the same study.csv, byte for byte, and study.html as one machine
    makes. The workers must see the study file and its base input at the
    same paths (a shared file system) and import this package. A search
    runs here whatever the client: each of its steps waits for the last.

    Raises KorvenError when the study cannot be read or run or its files
    cannot be written; a search that finds no value returns found=False with
    the reason.
    """
    source = os.path.abspath(fs_path(study_file, "study"))
    readable_file(source, "study")
    folder = _folder(source, out_dir)
    count = -1
    if client is not None:
        count, message = _library.study_variants(source)
    if count < 0:
        code, message = _library.study(source, folder, jobs)
        if code == 1:
            raise KorvenError("korven study of %s: %s" % (os.fsdecode(source), message))
        return _outcome(folder, code == 0, message)

    if chunk is None:
        threads = sum(w.get("nthreads", 1)
                      for w in client.scheduler_info().get("workers", {}).values())
        chunk = max(1, math.ceil(count / (4 * max(threads, 1))))
    if chunk < 1:
        raise ValueError("chunk: a positive number of variants, not %r" % (chunk,))
    parts = slices(count, chunk)
    futures = client.map(slice_rows, [source] * len(parts), [p[0] for p in parts],
                         [p[1] for p in parts], [jobs if jobs > 0 else 1] * len(parts),
                         pure=False)
    texts = client.gather(futures)
    os.makedirs(folder, exist_ok=True)
    with tempfile.NamedTemporaryFile("wb", dir=folder, prefix=b".rows-", suffix=b".jsonl",
                                     delete=False) as f:
        rows = f.name
        for text in texts:
            f.write(text.encode("utf-8"))
    try:
        code, message = _library.study_merge(source, rows, folder)
    finally:
        os.unlink(rows)
    if code != 0:
        raise KorvenError("korven study of %s: %s" % (os.fsdecode(source), message))
    return _outcome(folder, True, "")
