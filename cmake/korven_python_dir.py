"""Prints the folder, relative to the prefix, that this python3 searches for
packages under a prefix of its own such as /usr/local: Debian's python3 has
a scheme for it (lib/python3.X/dist-packages), any other its purelib."""

import os
import sysconfig

if "posix_local" in sysconfig.get_scheme_names():
    # Debian's local scheme puts "local" between the base and the rest.
    folder = sysconfig.get_path("purelib", "posix_local", vars={"base": "/usr"})
    prefix = "/usr/local"
else:
    prefix = "/p"
    folder = sysconfig.get_path("purelib", "posix_prefix", vars={"base": prefix, "platbase": prefix})
print(os.path.relpath(folder, prefix))
