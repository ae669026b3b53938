"""Settings agreed with libkorven at build time.

``cmake --install`` replaces this file with one holding the values the
library was built with and the places of the library and the program
relative to this package.
"""

VERSION = "0.1.0"  # version of the package and its library (korven.__version__)
HANDSHAKE = (6173, 2718)  # the pair of integers that IKORVEN expects (the package calls KORVEN_RUN)
LIBRARY_RELATIVE = None  # path of the installed libkorven from this folder, when installed
PROGRAM_RELATIVE = None  # path of the installed korven program from this folder, when installed
