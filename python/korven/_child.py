"""One KORVEN_RUN call in a process of its own, for korven.run(isolate=True).

Run as a script with the library, the input, the output folder and the
flags as arguments; writes the status and the closing message as JSON to
standard output. The arguments come as the file system's bytes (the
interpreter hands them over escaped, os.fsencode gives them back), so every
path the caller could name reaches the library unchanged. Only the standard
library is used, so the script needs nothing from its package.
"""

import ctypes
import json
import os
import sys


def main(argv):
    library, input_path, output_dir = (os.fsencode(a) for a in argv[1:4])
    flags = int(argv[4])
    lib = ctypes.CDLL(library)
    text, i32 = ctypes.c_char_p, ctypes.c_int32
    lib.KORVEN_RUN.argtypes = [text, text, i32, text, i32]
    lib.KORVEN_RUN.restype = i32
    message = ctypes.create_string_buffer(8192)
    status = lib.KORVEN_RUN(input_path, output_dir, flags, message, len(message))
    # latin-1 carries every byte of the message through the JSON text.
    json.dump({"status": status, "message": message.value.decode("latin-1")}, sys.stdout)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
