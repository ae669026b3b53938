"""A wall problem as a Python object: read, started from a template, written.

Every translation goes through libkorven (KORVEN_CONVERT, KORVEN_TEMPLATE),
the same code the korven program uses, by way of temporary files.
"""

import json
import os
import stat
import tempfile
from typing import Union

from . import _library
from ._errors import input_error
from ._model import Node, to_dict

PathLike = Union[str, bytes, os.PathLike]  # a path as the file system takes it

_FORMS = {".toml": _library.FORM_TOML, ".json": _library.FORM_JSON}


def fs_path(path, what="path") -> bytes:
    """path as the file system's bytes; a path the file system cannot hold
    (not a path at all, empty, holding a NUL) raises TypeError or ValueError."""
    if isinstance(path, Node):
        raise TypeError("%s: a path is wanted, not a problem" % what)
    try:
        raw = os.fsencode(path)
    except TypeError:
        raise TypeError("%s: a path (str, bytes or os.PathLike) is wanted, not %s"
                        % (what, type(path).__name__)) from None
    if not raw or b"\0" in raw:
        raise ValueError("%s: not a path the file system can hold: %r" % (what, path))
    return raw


def is_named(path: bytes) -> bool:
    """Whether path is read as a named input: it goes by the extension alone."""
    return path.endswith(b".toml") or path.endswith(b".json")


def form_of(path: bytes) -> int:
    """The form a path is written in: by its extension, classic records otherwise."""
    return _FORMS.get(os.path.splitext(path)[1].decode("latin-1"), _library.FORM_DAT)


def convert(source: bytes, form: int, output: bytes, shown=None) -> None:
    """Writes the input source in form to output; InputError on a fault.
    shown: (bytes of a temporary path, the name to give it in messages)."""
    code, message = _library.convert(source, form, output)
    if code != 0:
        if shown is not None:
            message = message.replace(os.fsdecode(shown[0]), shown[1])
        raise input_error(message)


def readable_file(path: bytes, what: str) -> None:
    """Raises FileNotFoundError or IsADirectoryError for a path that is no file."""
    # One look at the file system: each gives the interpreter lock away,
    # which a thread among many others may wait long to get back.
    try:
        mode = os.stat(path).st_mode
    except (OSError, ValueError):
        mode = 0
    if stat.S_ISDIR(mode):
        raise IsADirectoryError("%s is a folder, not an input data file: %s"
                                % (what, os.fsdecode(path)))
    if not stat.S_ISREG(mode):
        raise FileNotFoundError("cannot read the input data file %s" % os.fsdecode(path))


def read_model(path: bytes) -> dict:
    """The named model of the input at path (classic, TOML or JSON) as a dict."""
    readable_file(path, "input")
    with tempfile.TemporaryDirectory(prefix="korven-") as scratch:
        target = os.path.join(os.fsencode(scratch), b"model.json")
        convert(path, _library.FORM_JSON, target)
        with open(target, encoding="utf-8") as f:
            return json.load(f)


class Problem(Node):
    """A wall problem (or an input of several, p.problem[i]) as the named
    model: its keys are attributes with the readable names of `korven
    reference` (p.wall.increments, p.soil.layer[0].friction_angle,
    p.tie_back[0].depth), lists of objects are lists, numbers are in the
    units of the problem's unit system. A key the input leaves out reads as
    None; assigning None leaves it out; a name korven does not know raises
    AttributeError naming the keys it may have meant.

    korven.load(path) and korven.new(kind) make one; korven.run(problem)
    runs it; to_toml(), to_json() and to_classic() give it as text and
    save(path) writes it in the form of the path's extension.
    """

    def __init__(self, model: dict = None, name: str = "problem"):
        """A problem over a copy of model (a dict as load_named gives it);
        name names its files when it is run (NAME.json.dat, NAME.json.out)."""
        super().__init__(json.loads(json.dumps(model if model is not None else {})), "")
        object.__setattr__(self, "_name", name)

    @property
    def name(self) -> str:
        """The name of the problem's files when it is run, without extension."""
        return object.__getattribute__(self, "_name")

    @name.setter
    def name(self, value: str) -> None:
        text = os.fsdecode(value)
        if not text or "/" in text or "\0" in text or text in (".", ".."):
            raise ValueError("a problem's name is a file name without folder: %r" % (value,))
        object.__setattr__(self, "_name", text)

    def to_dict(self) -> dict:
        """A copy of the named model as a dict (as load_named gives it)."""
        return to_dict(self)

    def _write_json(self, folder: bytes) -> bytes:
        """Writes the model as NAME.json into folder and returns its path."""
        path = os.path.join(folder, os.fsencode(self.name) + b".json")
        with open(path, "w", encoding="utf-8") as f:
            json.dump(object.__getattribute__(self, "_data"), f, indent=2, ensure_ascii=False)
            f.write("\n")
        return path

    def _text(self, form: int) -> str:
        with tempfile.TemporaryDirectory(prefix="korven-") as scratch:
            folder = os.fsencode(scratch)
            source = self._write_json(folder)
            target = os.path.join(folder, b"converted")
            convert(source, form, target, (folder + b"/", ""))
            with open(target, encoding="utf-8" if form != _library.FORM_DAT else "latin-1") as f:
                return f.read()

    def to_toml(self) -> str:
        """The problem as TOML text. Raises InputError naming the key of a fault."""
        return self._text(_library.FORM_TOML)

    def to_json(self) -> str:
        """The problem as JSON text, as korven writes it. Raises InputError naming the key of a
        fault."""
        return self._text(_library.FORM_JSON)

    def to_classic(self) -> str:
        """The problem as the classic records of an input data file. Raises InputError naming
        the key of a fault."""
        return self._text(_library.FORM_DAT)

    def save(self, path: PathLike) -> None:
        """Writes the problem to path: TOML for .toml, JSON for .json, classic records
        otherwise. Raises InputError naming the key of a fault, or the file that cannot be
        written."""
        target = fs_path(path, "save")
        with tempfile.TemporaryDirectory(prefix="korven-") as scratch:
            folder = os.fsencode(scratch)
            source = self._write_json(folder)
            convert(source, form_of(target), target, (folder + b"/", ""))

    def __repr__(self):
        text = json.dumps(object.__getattribute__(self, "_data"))
        return "Problem(%r, %s)" % (self.name, text if len(text) < 200 else text[:196] + " ...")


def load(path: PathLike) -> Problem:
    """The input at path (classic records, or TOML or JSON by extension) as
    a Problem named after its file. Raises InputError naming the file, line
    and field of a fault; FileNotFoundError or IsADirectoryError when path
    is no file."""
    raw = fs_path(path, "load")
    stem = os.path.splitext(os.path.basename(raw))[0] or os.path.basename(raw)
    return Problem(read_model(raw), os.fsdecode(stem))


def new(kind: str = "cantilever", si: bool = False) -> Problem:
    """A Problem from the template of a wall kind ("cantilever", "anchored",
    "braced", "soldier-pile"), in SI units when si, named after the kind.
    Raises ValueError for a kind korven has no template of."""
    if not isinstance(kind, str):
        raise TypeError("kind: a text such as \"anchored\" is wanted, not %s"
                        % type(kind).__name__)
    if "\0" in kind:
        raise ValueError("no template %r" % kind)
    with tempfile.TemporaryDirectory(prefix="korven-") as scratch:
        target = os.path.join(os.fsencode(scratch), b"template.toml")
        code, message = _library.template(kind.encode("utf-8"), bool(si), target)
        if code != 0:
            raise ValueError(message)
        model = read_model(target)
    return Problem(model, kind)
