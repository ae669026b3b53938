"""libkorven through ctypes: where it is, and its re-entrant entries.

Each entry takes paths as the file system's bytes and copies its message
into a buffer of the caller's. ctypes lets go of the interpreter lock for
the length of a foreign call, so calls from several threads run at once;
KORVEN_RUN and KORVEN_RUN_TEXTS keep each run on a store of its own, so
they may. A run's texts come back from KORVEN_RUN_TEXTS in memory, so the
package reads no file of a run it made.
"""

import ctypes
import ctypes.util
import functools
import glob
import os
from typing import Optional

from . import _settings

_HERE = os.path.dirname(os.path.abspath(__file__))

# Room for a message of the library: a path, a key path and the fault.
_MESSAGE_SIZE = 8192

# The flags of KORVEN_RUN (include/korven.h).
CONSOLE = 1  # pass the engine's console lines on to standard error
RESULTS_JSON = 2  # KORVEN_RESULTS_JSON: also write NAME.results.json
NO_FILES = 4  # KORVEN_NO_FILES: make no file; the texts stay in memory

# The texts of KORVEN_RUN_TEXTS by their index (KORVEN_TEXT_*), named as
# the kinds of output_paths (_results).
TEXT_KINDS = ("report", "plot", "monitor", "py", "earth_pressure", "results")

# Forms of KORVEN_CONVERT.
FORM_DAT = 0
FORM_TOML = 1
FORM_JSON = 2


class LibraryNotFound(OSError):
    """libkorven could not be found or loaded; the message says where it was looked for."""


def find_library() -> str:
    """Returns the path (or, on the system path, the name) of libkorven.

    KORVEN_LIBRARY, when set, must name the library file and wins over every
    other place. Then the package's own folder, then the library that was
    installed with the package, then the dynamic loader's search path.
    """
    explicit = os.environ.get("KORVEN_LIBRARY")
    if explicit:
        if not os.path.isfile(explicit):
            raise LibraryNotFound("KORVEN_LIBRARY names no file: %s" % explicit)
        return os.path.abspath(explicit)
    beside = sorted(glob.glob(os.path.join(_HERE, "libkorven.so*")))
    if beside:
        return beside[0]
    if _settings.LIBRARY_RELATIVE:
        installed = os.path.normpath(os.path.join(_HERE, _settings.LIBRARY_RELATIVE))
        if os.path.isfile(installed):
            return installed
    on_path = ctypes.util.find_library("korven")
    if on_path:
        return on_path
    raise LibraryNotFound(
        "libkorven not found: set KORVEN_LIBRARY to the library file, put it "
        "beside the korven package (%s), or install it on the system library path" % _HERE
    )


@functools.lru_cache(maxsize=None)
def _load(path):
    """The library at path with the types of its entries; loaded once per path."""
    try:
        lib = ctypes.CDLL(path)
        entries = (lib.KORVEN_RUN, lib.KORVEN_CONVERT, lib.KORVEN_TEMPLATE, lib.KORVEN_RUN_TEXTS,
                   lib.KORVEN_STUDY, lib.KORVEN_STUDY_ROWS, lib.KORVEN_STUDY_MERGE)
        count = lib.KORVEN_STUDY_VARIANTS
    except (OSError, AttributeError) as exc:
        raise LibraryNotFound("cannot load libkorven from %s: %s" % (path, exc)) from None
    text, i32, i64 = ctypes.c_char_p, ctypes.c_int32, ctypes.c_int64
    entries[0].argtypes = [text, text, i32, text, i32]
    entries[1].argtypes = [text, i32, text, text, i32]
    entries[2].argtypes = [text, i32, text, text, i32]
    # The texts come back as bare addresses, to be copied and then freed.
    entries[3].argtypes = [text, text, i32, i32, ctypes.POINTER(ctypes.c_void_p),
                           ctypes.POINTER(ctypes.c_int64), text, i32]
    entries[4].argtypes = [text, text, i32, text, i32]
    entries[5].argtypes = [text, i64, i64, i32, text, text, i32]
    entries[6].argtypes = [text, text, text, text, i32]
    for entry in entries:
        entry.restype = i32
    count.argtypes = [text, text, i32]
    count.restype = i64
    # Freeing is quick: through a handle that keeps the interpreter lock, so
    # a thread does not give the lock away and wait for it once per text.
    lib.free_text = ctypes.PyDLL(path).KORVEN_FREE
    lib.free_text.argtypes = [ctypes.c_void_p]
    lib.free_text.restype = None
    return lib


@functools.lru_cache(maxsize=8)
def _found(explicit):
    """The library find_library finds while KORVEN_LIBRARY is explicit,
    looked for once: a run should not cost a search of the file system."""
    return _load(find_library())


def library():
    """libkorven, loaded; looked for again when KORVEN_LIBRARY changes."""
    return _found(os.environ.get("KORVEN_LIBRARY"))


def message_text(raw: bytes) -> str:
    """A message of the library as text: its paths are the file system's
    bytes, so bytes that are not UTF-8 are shown escaped rather than lost."""
    return raw.decode("utf-8", "backslashreplace")


def _call(entry, *args):
    message = ctypes.create_string_buffer(_MESSAGE_SIZE)
    code = entry(*args, message, _MESSAGE_SIZE)
    return code, message_text(message.value)


def run(input_path: bytes, output_dir: bytes, flags: int = 0):
    """KORVEN_RUN: (status code, closing message)."""
    return _call(library().KORVEN_RUN, input_path, output_dir, flags)


@functools.lru_cache(maxsize=None)
def _bits(kinds):
    """The argument wanted of KORVEN_RUN_TEXTS for a tuple of kinds."""
    return sum(1 << TEXT_KINDS.index(kind) for kind in kinds)


def run_texts(input_path: bytes, output_dir: Optional[bytes], flags: int,
              wanted: tuple = TEXT_KINDS):
    """KORVEN_RUN_TEXTS: (status code, closing message, texts), texts holding
    the bytes of each kind in wanted that the run wrote and None for each
    other kind it wrote. With NO_FILES in flags output_dir may be None."""
    lib = library()
    count = len(TEXT_KINDS)
    texts = (ctypes.c_void_p * count)()
    lengths = (ctypes.c_int64 * count)()
    bits = _bits(wanted)
    message = ctypes.create_string_buffer(_MESSAGE_SIZE)
    code = lib.KORVEN_RUN_TEXTS(input_path, output_dir, flags, bits, texts, lengths, message,
                                _MESSAGE_SIZE)
    found = {}
    try:
        for i, kind in enumerate(TEXT_KINDS):
            if lengths[i] >= 0:
                found[kind] = ctypes.string_at(texts[i], lengths[i]) if texts[i] else None
    finally:
        for address in texts:
            if address:
                lib.free_text(address)
    return code, message_text(message.value), found


def convert(input_path: bytes, form: int, output: bytes):
    """KORVEN_CONVERT: (0 or 1, message)."""
    return _call(library().KORVEN_CONVERT, input_path, form, output)


def template(kind: bytes, si: bool, output: bytes):
    """KORVEN_TEMPLATE: (0 or 1, message)."""
    return _call(library().KORVEN_TEMPLATE, kind, 1 if si else 0, output)


def study(study_file: bytes, output_dir: bytes, jobs: int):
    """KORVEN_STUDY: (0, 2 when a search found nothing, or 1; message)."""
    return _call(library().KORVEN_STUDY, study_file, output_dir, jobs)


def study_variants(study_file: bytes):
    """KORVEN_STUDY_VARIANTS: (number of variants or -1, message)."""
    return _call(library().KORVEN_STUDY_VARIANTS, study_file)


def study_rows(study_file: bytes, first: int, count: int, jobs: int, rows: bytes):
    """KORVEN_STUDY_ROWS: (0 or 1, message)."""
    return _call(library().KORVEN_STUDY_ROWS, study_file, first, count, jobs, rows)


def study_merge(study_file: bytes, rows: bytes, output_dir: bytes):
    """KORVEN_STUDY_MERGE: (0 or 1, message)."""
    return _call(library().KORVEN_STUDY_MERGE, study_file, rows, output_dir)
