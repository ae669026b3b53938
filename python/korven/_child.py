"""One engine call in a process of its own.

Run as a script with the library, the handshake pair and the name of the
status file as arguments, in the working folder that holds NAMES.dat. A
fresh process gives the call a fresh store, so every call of a study gives
what the same input gives when run alone. Only the standard library is
used, so the script needs nothing from its package.
"""

import ctypes
import json
import sys


def main(argv):
    library, first, second, status_file = argv[1], int(argv[2]), int(argv[3]), argv[4]
    lib = ctypes.CDLL(library)
    lib.IKORVEN.argtypes = [ctypes.c_int32, ctypes.c_int32]
    lib.IKORVEN.restype = ctypes.c_int32
    lib.IKORVEN_STATUS.argtypes = [ctypes.c_char_p, ctypes.c_int32]
    lib.IKORVEN_STATUS.restype = ctypes.c_int32
    rc = lib.IKORVEN(first, second)
    message = ctypes.create_string_buffer(4096)
    status = lib.IKORVEN_STATUS(message, len(message))
    with open(status_file, "w", encoding="utf-8") as out:
        json.dump(
            {"rc": rc, "status": status, "message": message.value.decode("latin-1")}, out
        )
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
