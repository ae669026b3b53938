#!/usr/bin/env python3
"""Runs of one input from Python on a thread pool, against the korven program.

    PYTHONPATH=build/release/python python3 bench/python_threads.py [--runs 1000] [--threads 8]

Times RUNS runs of examples/anchored-generated.dat three ways: korven.run on
THREADS threads, korven.run on one thread, and `korven run --jobs THREADS`
over RUNS copies of the input; each run writes its files into a folder of
its own, as the program does. Prints the times and two ratios: Python on
THREADS threads against the program (the goal: at most 1.2), and THREADS
threads against one (the goal: at least 6 on a machine with THREADS free
cores). With --scaling it also prints walls per second on 1, 2, 4, ...
THREADS threads, each run into a folder of its own and in memory (korven.run
without out_dir). A measurement, not a test: it fails only when a run does
not complete.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

import korven

HERE = os.path.dirname(os.path.abspath(__file__))
INPUT = os.path.join(HERE, os.pardir, "examples", "anchored-generated.dat")


def python_runs(inputs, folder, threads):
    """Seconds for korven.run of every input on a pool of threads, each run
    into a folder of its own under folder, or in memory when folder is None."""

    def one(job):
        number, path = job
        run = korven.run(path, None if folder is None else os.path.join(folder, "%04d" % number))
        if not run.completed:
            raise RuntimeError("run %d did not complete: %s" % (number, run.ending))

    start = time.perf_counter()
    with ThreadPoolExecutor(max_workers=threads) as pool:
        list(pool.map(one, enumerate(inputs)))
    return time.perf_counter() - start


def program_runs(program, inputs, folder, jobs):
    """Seconds for one `korven run --jobs` of every input."""
    start = time.perf_counter()
    done = subprocess.run([program, "run", *inputs, "--out", folder, "--jobs", str(jobs)],
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    seconds = time.perf_counter() - start
    if done.returncode != 0:
        raise RuntimeError("korven run failed: %s" % done.stderr.decode("utf-8", "replace"))
    return seconds


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=1000, help="number of runs (1000)")
    parser.add_argument("--threads", type=int, default=8, help="threads and jobs (8)")
    parser.add_argument("--program", help="the korven program (found as korven.find_program)")
    parser.add_argument("--scaling", action="store_true",
                        help="also walls per second on 1, 2, 4, ... threads")
    args = parser.parse_args()
    program = args.program or korven.find_program()

    with tempfile.TemporaryDirectory(prefix="korven-bench-") as scratch:
        # One copy per run: the program names each run's folder after its input.
        inputs = []
        for number in range(args.runs):
            path = os.path.join(scratch, "in", "wall-%04d.dat" % number)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            shutil.copyfile(INPUT, path)
            inputs.append(path)
        python_runs(inputs[: args.threads], os.path.join(scratch, "warm"), args.threads)

        many = python_runs(inputs, os.path.join(scratch, "py-many"), args.threads)
        one = python_runs(inputs, os.path.join(scratch, "py-one"), 1)
        cli = program_runs(program, inputs, os.path.join(scratch, "cli"), args.threads)
        scaling = []
        counts = [1]
        while args.scaling and counts[-1] * 2 <= args.threads:
            counts.append(counts[-1] * 2)
        for threads in counts if args.scaling else []:
            folder = os.path.join(scratch, "scaling-%d" % threads)
            scaling.append((threads, args.runs / python_runs(inputs, folder, threads),
                            args.runs / python_runs(inputs, None, threads)))

    per_run = 1000.0 / args.runs
    print("%d runs of %s" % (args.runs, os.path.relpath(INPUT)))
    print("  python, %d threads   %8.2f s  (%.2f ms a run)" % (args.threads, many, many * per_run))
    print("  python, 1 thread    %8.2f s  (%.2f ms a run)" % (one, one * per_run))
    print("  korven run --jobs %d %8.2f s  (%.2f ms a run)" % (args.threads, cli, cli * per_run))
    print("python %d threads / korven run --jobs %d: %.2f (goal <= 1.2)"
          % (args.threads, args.threads, many / cli))
    print("python 1 thread / %d threads: %.2f (goal >= 6)" % (args.threads, one / many))
    if scaling:
        print("walls per second   into folders   in memory")
        for threads, files, memory in scaling:
            print("  %2d thread%s      %8.0f      %8.0f" % (threads, " " if threads == 1 else "s",
                                                         files, memory))
    return 0


if __name__ == "__main__":
    sys.exit(main())
