"""Where libkorven is: KORVEN_LIBRARY, next to the package, or the system path."""

import ctypes.util
import glob
import os

from . import _settings

_HERE = os.path.dirname(os.path.abspath(__file__))


class LibraryNotFound(OSError):
    """libkorven could not be found; the message says where it was looked for."""


def find_library():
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
