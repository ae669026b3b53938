"""Where the korven program is: KORVEN_PROGRAM, beside the package's tree, or PATH.

The program reads and writes the named input (TOML and JSON); the package
asks it for translations rather than keeping a second reader of its own.
"""

import os
import shutil
import subprocess

from . import _settings

_HERE = os.path.dirname(os.path.abspath(__file__))


class ProgramNotFound(OSError):
    """The korven program could not be found; the message says where it was looked for."""


class ConversionFailed(Exception):
    """korven convert refused an input; the text is the program's message."""


def find_program():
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


def is_named(path):
    """Whether the program reads path as a named input: it goes by the extension alone."""
    return path.endswith(".toml") or path.endswith(".json")


def convert(source, to, output=None):
    """Runs korven convert SOURCE --to TO [-o OUTPUT] and returns what it
    wrote to standard output. Raises ConversionFailed with the program's
    message (file, line, key) when it refuses the input."""
    command = [find_program(), "convert", source, "--to", to]
    if output is not None:
        command += ["-o", output]
    done = subprocess.run(
        command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE
    )
    if done.returncode != 0:
        lines = done.stderr.decode("utf-8", "replace").strip().splitlines()
        # The program's own lines start with its name; a sanitizer's report does not.
        said = [line[len("korven: "):] for line in lines if line.startswith("korven: ")]
        message = "\n".join(said) or "korven convert ended with exit code %d: %s" % (
            done.returncode,
            "\n".join(lines)[-2000:],
        )
        raise ConversionFailed(message)
    return done.stdout.decode("utf-8")
