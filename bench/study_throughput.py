#!/usr/bin/env python3
"""Walls per second per core of a Monte Carlo study, against one korven run.

    python3 bench/study_throughput.py --program build/rel/korven \\
        [--samples 10000] [--workers 1,2,4,8] [--repeats 3] [--baseline 1000]

Times `korven study` of a Monte Carlo study of SAMPLES variants of
examples/anchored-generated.dat (the friction angles of its two sand layers
drawn from normal distributions) on each number of WORKERS, REPEATS times,
and one `korven run` of the inputs of its first BASELINE variants one after
another in one process (their classic records, as the study writes them
with --keep). Prints the walls per second per core of each and their
ratio: the goal is a study within 1.2 times the per-core time of the run,
and SAMPLES on 8 workers in under 10 s on 8 free cores. A measurement, not
a test: it fails only when a variant or a run does not complete. On a
shared machine take the best of the repeats and say so.
"""

import argparse
import glob
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
BASE = os.path.abspath(os.path.join(HERE, os.pardir, "examples", "anchored-generated.dat"))

STUDY = """base = "%s"
[monte_carlo]
samples = %d
seed = 2027
[[monte_carlo.vary]]
key = "soil.layer[0].friction_angle"
distribution = "normal"
mean = 32
sd = 2
truncate = [26, 38]
[[monte_carlo.vary]]
key = "soil.layer[2].friction_angle"
distribution = "normal"
mean = 36
sd = 2
truncate = [30, 42]
"""


def timed(args):
    """Seconds for one run of the program; stops on a failure."""
    start = time.perf_counter()
    done = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    seconds = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit("%s failed: %s%s" % (" ".join(args[:3]), done.stdout.decode()[-2000:],
                                      done.stderr.decode()[-2000:]))
    return seconds, done.stdout.decode()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True, help="the korven program (a release build)")
    parser.add_argument("--samples", type=int, default=10000, help="variants of the study")
    parser.add_argument("--workers", default="1,2,4,8", help="worker counts, comma-separated")
    parser.add_argument("--repeats", type=int, default=3, help="runs of each worker count")
    parser.add_argument("--baseline", type=int, default=1000,
                        help="inputs of the one-process korven run")
    opt = parser.parse_args()
    work = tempfile.mkdtemp(prefix="korven-study-bench-")
    try:
        study = os.path.join(work, "study.toml")
        with open(study, "w", encoding="utf-8") as f:
            f.write(STUDY % (BASE, opt.samples))

        # The baseline: the variants' own inputs through one korven run.
        n = min(opt.baseline, opt.samples)
        timed([opt.program, "study", study, "--variants", "1..%d" % n, "--keep", "--out",
               os.path.join(work, "kept"), "--jobs", "8"])
        inputs = sorted(glob.glob(os.path.join(work, "kept", "variants", "*", "*.dat")))
        assert len(inputs) == n, len(inputs)
        base_seconds = []
        for _ in range(opt.repeats):
            seconds, _ = timed([opt.program, "run", *inputs, "--out", os.path.join(work, "runs")])
            base_seconds.append(seconds)
        base_rate = n / min(base_seconds)
        print("korven run of %d inputs, one process: best %.2f s, median %.2f s: "
              "%.1f walls/s" % (n, min(base_seconds), statistics.median(base_seconds),
                                base_rate))

        print("%7s %10s %10s %12s %12s" % ("workers", "best s", "median s", "walls/s/core",
                                           "run/study"))
        for workers in (int(w) for w in opt.workers.split(",")):
            seconds = []
            for _ in range(opt.repeats):
                s, out = timed([opt.program, "study", study, "--jobs", str(workers), "--out",
                                os.path.join(work, "study-%d" % workers)])
                if "%d ANALYSIS COMPLETED" % opt.samples not in out:
                    sys.exit("not every variant completed:\n" + out)
                seconds.append(s)
            per_core = opt.samples / min(seconds) / workers
            print("%7d %10.2f %10.2f %12.1f %12.2f" % (workers, min(seconds),
                                                       statistics.median(seconds), per_core,
                                                       base_rate / per_core))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
