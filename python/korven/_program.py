"""Where the korven program is: KORVEN_PROGRAM, beside the package's tree, or PATH.

The package itself needs no program: it reads, writes and runs inputs
through libkorven. This is for callers that want to start the program
(korven run --jobs, korven report) from Python.
"""

import os
import shutil

from . import _settings

_HERE = os.path.dirname(os.path.abspath(__file__))


class ProgramNotFound(OSError):
    """The korven program could not be found; the message says where it was looked for."""


def find_program() -> str:
    """Returns the path of the korven program.

    KORVEN_PROGRAM, when set, must name the program and wins over every
    other place. Then the program that was installed with the package (or
    built with it, for the package of the build tree), then PATH.
    """
    explicit = os.environ.get("KORVEN_PROGRAM")
    if explicit:
        if not os.path.isfile(explicit):
            raise ProgramNotFound("KORVEN_PROGRAM names no file: %s" % explicit)
        return os.path.abspath(explicit)
    if _settings.PROGRAM_RELATIVE:
        installed = os.path.normpath(os.path.join(_HERE, _settings.PROGRAM_RELATIVE))
        if os.path.isfile(installed) and os.access(installed, os.X_OK):
            return installed
    on_path = shutil.which("korven")
    if on_path:
        return on_path
    raise ProgramNotFound(
        "the korven program was not found: set KORVEN_PROGRAM to it, install it "
        "with the package, or put it on PATH"
    )
