"""A study run in slices (on a local two-worker Dask cluster, and as the
slices of an array job merged by the program) makes the table one machine
makes, byte for byte."""

import csv
import io
import json
import os
import shutil
import subprocess
import tempfile
import unittest

import korven

SOURCE = os.environ.get("KORVEN_SOURCE_DIR",
                        os.path.join(os.path.dirname(__file__), "..", ".."))
PROGRAM = os.environ.get("KORVEN_CLI")
BASE = os.path.abspath(os.path.join(SOURCE, "examples", "anchored.toml"))

# A Monte Carlo study of the friction angle, and a sweep whose middle
# variant cannot run (a wall too short for its tie back): its error is that
# variant's row, not the end of the study.
MONTE_CARLO = """base = "%s"
[monte_carlo]
samples = 23
seed = 11
[[monte_carlo.vary]]
key = "soil.layer[1].friction_angle"
distribution = "normal"
mean = "35 deg"
sd = "3 deg"
truncate = [26, 44]
""" % BASE

SWEEP = """base = "%s"
[[sweep]]
key = "wall.length"
values = ["30 ft", "2 ft", "34 ft"]
""" % BASE


def program(*args):
    return subprocess.run([PROGRAM, *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          check=False)


def read(path):
    with open(path, "rb") as f:
        return f.read()


@unittest.skipUnless(PROGRAM, "KORVEN_CLI names no korven program")
class StudyInSlices(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="korven-study-")
        cls.studies = {}
        for name, text in (("mc", MONTE_CARLO), ("sweep", SWEEP)):
            path = os.path.join(cls.dir, name + ".toml")
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
            cls.studies[name] = path
            done = program("study", path, "--out", os.path.join(cls.dir, name + "-one"),
                           "--jobs", "2")
            assert done.returncode == 0, done.stderr.decode()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir)

    def one_machine(self, name):
        return read(os.path.join(self.dir, name + "-one", "study.csv"))

    def test_the_table_holds_every_variant_and_a_failed_one_as_its_row(self):
        rows = self.one_machine("sweep").decode().splitlines()
        self.assertEqual(len(rows), 4)
        self.assertIn("ANALYSIS COMPLETED", rows[1])
        self.assertNotIn("ANALYSIS COMPLETED", rows[2])
        self.assertIn("ANALYSIS COMPLETED", rows[3])
        self.assertEqual(len(self.one_machine("mc").decode().splitlines()), 24)

    def test_in_this_process_the_package_makes_the_programs_table(self):
        for name, path in self.studies.items():
            with self.subTest(name):
                out = os.path.join(self.dir, name + "-here")
                made = korven.study(path, out, jobs=3)
                self.assertTrue(made.found)
                self.assertEqual(read(made.table), self.one_machine(name))

    def test_a_search_says_whether_it_found_a_value_and_a_fault_is_an_error(self):
        search = """base = "%s"
[search]
key = "wall.length"
low = "24 ft"
high = "44 ft"
tolerance = "1 ft"
[[search.criterion]]
result = "toe_deflection"
below = %s
"""
        for below, found in (("0.05", True), ("1e-9", False)):
            with self.subTest(below=below):
                path = os.path.join(self.dir, "search.toml")
                with open(path, "w", encoding="utf-8") as f:
                    f.write(search % (BASE, below))
                made = korven.study(path, os.path.join(self.dir, "search-" + below))
                self.assertEqual(made.found, found)
                self.assertEqual(made.message == "", found, made.message)
                self.assertTrue(os.path.isfile(made.table))
        bad = os.path.join(self.dir, "bad.toml")
        with open(bad, "w", encoding="utf-8") as f:
            f.write('base = "%s"\n[[sweep]]\nkey = "wall.x"\nvalues = [1]\n' % BASE)
        with self.assertRaisesRegex(korven.KorvenError, "unknown key 'wall.x'"):
            korven.study(bad, os.path.join(self.dir, "bad"))
        with self.assertRaises(FileNotFoundError):
            korven.study(os.path.join(self.dir, "none.toml"))

    def test_the_listed_variants_are_the_values_of_the_table(self):
        for name, path in self.studies.items():
            with self.subTest(name):
                done = program("study", path, "--list-variants")
                self.assertEqual(done.returncode, 0, done.stderr.decode())
                listed = json.loads(done.stdout)
                rows = list(csv.reader(io.StringIO(self.one_machine(name).decode())))[1:]
                self.assertEqual(listed["count"], len(rows))
                self.assertEqual(len(listed["variants"]), len(rows))
                # Each variant's value as set (a wall length in whole
                # increments may come out otherwise), at full precision.
                if name == "mc":
                    self.assertEqual([v[0] for v in listed["variants"]],
                                     [float(r[1]) for r in rows])

    def test_slices_merged_by_the_program_make_the_same_table(self):
        path = self.studies["mc"]
        slices = os.path.join(self.dir, "slices")
        for first, last in (("1", "9"), ("10", "10"), ("11", "23")):
            done = program("study", path, "--variants", first + ".." + last, "--out", slices,
                           "--jobs", "1")
            self.assertEqual(done.returncode, 0, done.stderr.decode())
        files = sorted(os.listdir(slices))
        self.assertEqual(files, ["rows-000001-000009.jsonl", "rows-000010-000010.jsonl",
                                 "rows-000011-000023.jsonl"])
        # In any order; a slice missing or given twice is refused.
        merged = os.path.join(self.dir, "merged")
        rows = [os.path.join(slices, f) for f in reversed(files)]
        done = program("study", path, "--merge", *rows, "--out", merged)
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        self.assertEqual(read(os.path.join(merged, "study.csv")), self.one_machine("mc"))
        self.assertEqual(read(os.path.join(merged, "study.html")),
                         read(os.path.join(self.dir, "mc-one", "study.html")))
        for wrong, says in ((rows[:2], b"no row of variant 1 of 23"),
                            (rows + rows[:1], b"appears twice")):
            done = program("study", path, "--merge", *wrong, "--out", merged + "-wrong")
            self.assertEqual(done.returncode, 1)
            self.assertIn(says, done.stderr)

    def test_a_two_worker_dask_cluster_makes_the_same_table(self):
        try:
            import distributed
        except ImportError:
            self.skipTest("dask.distributed is not installed")
        with distributed.LocalCluster(n_workers=2, threads_per_worker=1, host="127.0.0.1",
                                      processes=True, dashboard_address=None) as cluster, \
                distributed.Client(cluster) as client:
            for name, path in self.studies.items():
                with self.subTest(name):
                    out = os.path.join(self.dir, name + "-dask")
                    made = korven.study(path, out, client=client, chunk=4)
                    self.assertEqual(read(made.table), self.one_machine(name))
                    self.assertEqual(read(made.page),
                                     read(os.path.join(self.dir, name + "-one", "study.html")))
                    # Nothing but the table and page is left in the folder.
                    self.assertEqual(sorted(os.listdir(out)), ["study.csv", "study.html"])


if __name__ == "__main__":
    unittest.main()
