// The korven program in a hostile world: odd bytes in titles and names,
// full devices, links, two runs into one folder, killed batches, counts
// past the engine's storage.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "cli_run.h"
#include "gtest/gtest.h"
#include "model/limits.h"
#include "model/load.h"
#include "nlohmann/json.hpp"
#include "results/text.h"
#include "run_case.h"

extern char** environ;

namespace {

using korven::testing::read_file;
using korven::testing::write_file;

std::string scratch() { return korven::testing::cli_scratch(); }
std::string examples() { return std::string(KORVEN_SOURCE_DIR) + "/examples/"; }

// What one korven command gave.
struct Ran {
  int code = -1;    // exit code; -1 when it did not exit
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs korven with exactly these arguments (no shell between) in the
// folder cwd, with reports made reproducible; its output is kept in
// files of dir.
Ran run_korven(const std::vector<std::string>& args, const std::string& dir,
               const std::string& cwd = ".") {
  const std::string out = dir + "/stdout.txt", err = dir + "/stderr.txt";
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(126);
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (o < 0 || e < 0) _exit(126);
    dup2(o, STDOUT_FILENO);
    dup2(e, STDERR_FILENO);
    setenv("SOURCE_DATE_EPOCH", "1700000000", 1);
    std::vector<char*> argv{const_cast<char*>(KORVEN_CLI_PATH)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(KORVEN_CLI_PATH, argv.data());
    _exit(127);
  }
  Ran r;
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
    r.code = WEXITSTATUS(status);
  }
  r.out = read_file(out);
  r.err = read_file(err);
  std::remove(out.c_str());
  std::remove(err.c_str());
  return r;
}

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The loaded cantilever of the CLI tests with another first line, its title.
std::string titled(const std::string& title) {
  const std::string input = korven::testing::loaded_cantilever("10.0");
  return title + input.substr(input.find('\n'));
}

// The anchored example with its generated soil repeated as many problems:
// a run that lasts, for the tests of runs at once.
std::string repeated_problems(int problems) {
  const std::string one = read_file(examples() + "anchored-generated.dat");
  // The last line is the continuation code: 1 carries on with the next problem.
  const std::string body = one.substr(0, one.rfind('\n', one.size() - 2) + 1);
  std::string text;
  for (int k = 1; k < problems; ++k) text += body + "1\n";
  return text + body + "0\n";
}

bool is_link(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The names a folder holds.
std::set<std::string> listing(const std::string& dir) {
  std::set<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (const dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != "..") names.insert(n);
    }
    closedir(d);
  }
  return names;
}

// Text from input files is made valid UTF-8 as the JSON writer's replace
// mode makes it, and a terminal gets control characters as escapes.
TEST(CliRobust, TextIsMadeValidUtf8AndSafeForATerminal) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    std::string raw;    // bytes from an input file
    std::string utf8;   // valid_utf8
    std::string shown;  // shown
  };
  const std::vector<Case> cases = {
      {"WALL A", "WALL A", "WALL A"},
      {"B\xD6SCHUNG", "B" + fffd + "SCHUNG", "B" + fffd + "SCHUNG"},
      {"\xC3\x84RGER", "\xC3\x84RGER", "\xC3\x84RGER"},          // a valid "Ä" is kept
      {"cut \xE2\x82", "cut " + fffd, "cut " + fffd},            // a sequence cut short
      {"\xC0\xAF", fffd + fffd, fffd + fffd},                    // an overlong form
      {"\xED\xA0\x80", fffd + fffd + fffd, fffd + fffd + fffd},  // a surrogate
      {"RED\x1B[31mWALL\x07", "RED\x1B[31mWALL\x07", "RED\\x1b[31mWALL\\x07"},
      {"two\nlines\tand\r", "two\nlines\tand\r", "two\\nlines\\tand\\r"},
      {"csi \xC2\x9B"
       "2J del \x7F",
       "csi \xC2\x9B"
       "2J del \x7F",
       "csi \\u009b2J del \\x7f"},
      {"no-break\xC2\xA0space", "no-break\xC2\xA0space", "no-break\xC2\xA0space"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(korven::results::valid_utf8(c.raw), c.utf8) << c.raw;
    EXPECT_EQ(korven::results::shown(c.raw), c.shown) << c.raw;
    // The same text the JSON writer gives for it.
    EXPECT_EQ(nlohmann::json(c.raw).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
              nlohmann::json(c.utf8).dump())
        << c.raw;
  }
}

// A title that is not UTF-8 or holds control characters: the run
// completes, its record, page and JSON export are written with the title
// as valid UTF-8, and neither standard output nor standard error gets a
// control character or a byte that is not UTF-8.
TEST(CliRobust, TitlesWithOddBytesRunAndAreWrittenAsValidUtf8) {
  const std::string dir = scratch();
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    const char* name;     // input file name
    std::string title;    // its title line
    std::string written;  // the title in the record, the page and the export
  };
  const std::vector<Case> cases = {
      {"latin1", "B\xD6SCHUNG", "B" + fffd + "SCHUNG"},
      {"escape", "WALL \x1B[2J\x1B]0;owned\x07 A", "WALL \x1B[2J\x1B]0;owned\x07 A"},
      {"c1",
       "WALL \xC2\x9B"
       "2J B",
       "WALL \xC2\x9B"
       "2J B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string input = dir + "/" + c.name + ".dat";
    const std::string out = dir + "/" + c.name;
    const std::string json = dir + "/" + c.name + ".json";
    write_file(input, titled(c.title));
    const Ran r = run_korven({"run", input, "--out", out, "--html", "--json", json}, dir);
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_TRUE(has(r.out, "\nrun completed\n")) << r.out;
    EXPECT_TRUE(has(r.out, "\nthe input completed\n")) << r.out;
    for (const std::string& text : {r.out, r.err}) {
      EXPECT_EQ(korven::results::valid_utf8(text), text);
      for (char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        EXPECT_FALSE((b < 0x20 && b != '\n') || b == 0x7f) << int(b) << "\n" << text;
      }
      EXPECT_FALSE(has(text, "\xC2\x9B"));
    }
    const nlohmann::json record =
        nlohmann::json::parse(read_file(out + "/" + c.name + ".summary.json"));
    EXPECT_EQ(record.at("problems").at(0).at("title"), c.written);
    const nlohmann::json runs = nlohmann::json::parse(read_file(json)).at("runs");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs.at(0).at("problems").at(0).at("summary").at("title"), c.written);
    const std::string page = read_file(out + "/" + c.name + ".html");
    EXPECT_EQ(korven::results::valid_utf8(page), page);
    EXPECT_FALSE(has(page, "\x1B")) << "a control character on the page";
    EXPECT_TRUE(has(page, c.name == std::string("latin1") ? "B" + fffd + "SCHUNG" : "WALL "));
  }
}

// A result file the program writes on a full device (a link to /dev/full,
// never the device itself, which a faulty program run as root would
// replace): a message naming the file and the system's reason, exit status
// 1, and nothing that says the input completed.
TEST(CliRobust, AFailedWriteIsToldWithItsReasonAndNeverCompletes) {
  const std::string dir = scratch();
  const std::string input = dir + "/wall.dat";
  write_file(input, titled("FULL DEVICE"));
  struct Case {
    const char* name;                // which file
    std::vector<std::string> extra;  // arguments besides the run and its folder
    const char* link;                // file of the run's folder linked to /dev/full ("" none)
    std::string failed;              // the file the message names
  };
  const std::string out = dir + "/out";
  const std::vector<Case> cases = {
      {"record", {}, "wall.summary.json", out + "/wall.summary.json"},
      {"page", {"--html"}, "wall.html", out + "/wall.html"},
      {"csv", {"--csv", out}, "wall-p1-stations.csv", out + "/wall-p1-stations.csv"},
      {"json", {"--json", out + "/export.json"}, "export.json", out + "/export.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(std::system(("rm -rf " + out + " && mkdir " + out).c_str()), 0);
    if (*c.link != '\0') {
      ASSERT_EQ(symlink("/dev/full", (out + "/" + c.link).c_str()), 0);
    }
    std::vector<std::string> args = {"run", input, "--out", out};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const Ran r = run_korven(args, dir);
    EXPECT_EQ(r.code, 1) << r.out << r.err;
    EXPECT_TRUE(has(r.err, "cannot write " + c.failed + ": No space left on device\n")) << r.err;
    // The run itself completed; whatever its summary says of it, the last
    // line does not say so, and a file of the input's own results fails it.
    const std::string last = r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1);
    EXPECT_FALSE(has(std::string(c.name) == "json" ? last : r.out, "completed")) << r.out;
    if (*c.link != '\0') {
      EXPECT_TRUE(is_link(out + "/" + c.link));
    }
  }
  std::system(("rm -rf " + out).c_str());
}

// A file the program writes that is a symbolic link or a device is written
// through and stays what it was; a pipe gets the whole text.
TEST(CliRobust, LinksAndDevicesAreWrittenThrough) {
  const std::string dir = scratch();
  const std::string input = dir + "/wall.dat";
  write_file(input, titled("LINKED"));
  const std::string out = dir + "/out", kept = dir + "/kept";
  ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
  ASSERT_EQ(mkdir(kept.c_str(), 0755), 0);
  for (const char* f : {"wall.summary.json", "wall.html", "export.json", "wall-p1-stations.csv"}) {
    write_file(kept + "/" + f, "old\n");
    const std::string at = std::string(f) == "export.json" ? dir + "/" + f : out + "/" + f;
    ASSERT_EQ(symlink((kept + "/" + f).c_str(), at.c_str()), 0);
  }
  Ran r = run_korven(
      {"run", input, "--out", out, "--html", "--json", dir + "/export.json", "--csv", out}, dir);
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_TRUE(is_link(out + "/wall.summary.json"));
  EXPECT_TRUE(is_link(out + "/wall.html"));
  EXPECT_TRUE(is_link(out + "/wall-p1-stations.csv"));
  EXPECT_TRUE(is_link(dir + "/export.json"));
  EXPECT_EQ(nlohmann::json::parse(read_file(kept + "/wall.summary.json")).at("ending"),
            "completed");
  EXPECT_TRUE(has(read_file(kept + "/wall.html"), "LINKED"));
  EXPECT_TRUE(has(read_file(kept + "/wall-p1-stations.csv"), "depth (ft)"));
  EXPECT_EQ(nlohmann::json::parse(read_file(kept + "/export.json")).at("runs").size(), 1u);

  // A device stays a device. Named directly only when not run as root: a
  // program that put a file in place of a device would replace the
  // system's own, where a link only loses itself.
  const std::string null_device = geteuid() == 0 ? dir + "/null" : "/dev/null";
  if (null_device != "/dev/null") {
    ASSERT_EQ(symlink("/dev/null", null_device.c_str()), 0);
  }
  r = run_korven({"run", input, "--out", out, "--json", null_device}, dir);
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  struct stat null_info {};
  ASSERT_EQ(lstat("/dev/null", &null_info), 0);
  EXPECT_TRUE(S_ISCHR(null_info.st_mode));
  if (null_device != "/dev/null") {
    EXPECT_TRUE(is_link(null_device));
  }

  // A named pipe gets the export through it, and stays a pipe.
  const std::string fifo = dir + "/pipe.json";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const int rd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(rd, 0);
  std::atomic<bool> done{false};
  std::string piped;
  std::thread reader([&] {
    char buf[4096];
    for (;;) {
      const ssize_t k = read(rd, buf, sizeof buf);
      if (k > 0) {
        piped.append(buf, static_cast<size_t>(k));
      } else if (k == 0 && done) {
        break;
      } else {
        pollfd p{rd, POLLIN, 0};
        poll(&p, 1, 10);
      }
    }
  });
  r = run_korven({"run", input, "--out", out, "--json", fifo}, dir);
  done = true;
  reader.join();
  close(rd);
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  struct stat fifo_info {};
  ASSERT_EQ(lstat(fifo.c_str(), &fifo_info), 0);
  EXPECT_TRUE(S_ISFIFO(fifo_info.st_mode));
  ASSERT_FALSE(piped.empty());
  EXPECT_EQ(nlohmann::json::parse(piped).at("runs").size(), 1u);
  std::system(("rm -rf " + out + " " + kept).c_str());
}

// Two runs of one input into one folder at once: the folder always holds
// one whole run, the same files a run alone writes; a run that found the
// folder taken says so and what to do.
TEST(CliRobust, TwoRunsIntoOneFolderLeaveOneWholeRun) {
  const std::string dir = scratch();
  const std::string input = dir + "/slow.dat";
  write_file(input, repeated_problems(40));
  const std::string out = dir + "/out";
  const Ran alone = run_korven({"run", input, "--out", out, "--html"}, dir);
  ASSERT_EQ(alone.code, 0) << alone.out << alone.err;
  const std::set<std::string> names = listing(out);
  std::vector<std::string> whole;
  for (const std::string& n : names) whole.push_back(read_file(out + "/" + n));

  const std::string k = KORVEN_CLI_PATH;
  const std::string one = k + " run " + input + " --out " + out + " --html";
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    const std::string script = "cd " + dir + "; export SOURCE_DATE_EPOCH=1700000000; (" + one +
                               " >a.txt 2>&1; echo $? >a.rc) & (" + one +
                               " >b.txt 2>&1; echo $? >b.rc) & wait";
    ASSERT_EQ(std::system(("sh -c '" + script + "'").c_str()), 0) << script;
    int completed = 0;
    for (const char* who : {"a", "b"}) {
      const std::string said = read_file(dir + "/" + who + ".txt");
      const int code = std::atoi(read_file(dir + "/" + who + ".rc").c_str());
      if (code == 0) {
        ++completed;
        EXPECT_TRUE(has(said, "the input completed")) << said;
      } else {
        EXPECT_EQ(code, 1) << said;
        EXPECT_TRUE(has(said, "korven: " + input + ": the output folder " + out +
                                  " is in use by another run; wait for that run to end, or give "
                                  "this one another folder with --out\n"))
            << said;
      }
      std::remove((dir + "/" + who + ".txt").c_str());
      std::remove((dir + "/" + who + ".rc").c_str());
    }
    EXPECT_GE(completed, 1);
    EXPECT_EQ(listing(out), names);
    size_t i = 0;
    for (const std::string& n : names) EXPECT_TRUE(read_file(out + "/" + n) == whole[i++]) << n;
  }
  // The page of a run cannot be written again while another run holds its folder.
  const std::string report = k + " report " + out;
  const std::string script = "cd " + dir + "; (" + one + " >a.txt 2>&1) & sleep 0.05; " + report +
                             " >b.txt 2>&1; echo $? >b.rc; wait";
  ASSERT_EQ(std::system(("sh -c '" + script + "'").c_str()), 0);
  const std::string said = read_file(dir + "/b.txt");
  if (read_file(dir + "/b.rc") != "0\n") {
    EXPECT_TRUE(has(said, "is in use by another run; wait for that run to end\n")) << said;
  }
  for (const char* f : {"a.txt", "b.txt", "b.rc"}) std::remove((dir + "/" + f).c_str());
  std::system(("rm -rf " + out).c_str());
}

// The processes whose parent is pid.
std::vector<pid_t> children_of(pid_t pid) {
  std::vector<pid_t> found;
  for (const std::string& n : listing("/proc")) {
    if (n.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = read_file("/proc/" + n + "/stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    int ppid = 0;
    char state = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == pid) {
      found.push_back(std::stoi(n));
    }
  }
  return found;
}

// The number of threads of a process; 0 when it has ended.
size_t threads_of(pid_t pid) {
  DIR* dir = opendir(("/proc/" + std::to_string(pid) + "/task").c_str());
  if (dir == nullptr) return 0;
  size_t n = 0;
  while (const dirent* e = readdir(dir)) n += e->d_name[0] != '.' ? 1 : 0;
  closedir(dir);
  return n;
}

// korven run --jobs 4 runs its inputs on four worker threads of its own
// process, no process per input, and SIGINT or SIGTERM ends the batch with
// every worker.
TEST(CliRobust, StoppingABatchEndsItsWorkers) {
  const std::string dir = scratch();
  std::vector<std::string> args = {KORVEN_CLI_PATH, "run"};
  const std::string text = repeated_problems(600);
  for (int k = 0; k < 4; ++k) {
    const std::string input = dir + "/in" + std::to_string(k) + ".dat";
    write_file(input, text);
    args.push_back(input);
  }
  args.insert(args.end(), {"--out", dir + "/out", "--jobs", "4"});
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t parent = -1;
    ASSERT_EQ(posix_spawn(&parent, KORVEN_CLI_PATH, &files, &attr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attr);
    // The main thread and four workers, each on one of the inputs, which
    // would run on for seconds.
    size_t threads = 0;
    const auto start = std::chrono::steady_clock::now();
    while (threads < 5 && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      threads = threads_of(parent);
    }
    EXPECT_GE(threads, 5u);
    EXPECT_TRUE(children_of(parent).empty());
    kill(parent, sig);
    int status = 0;
    ASSERT_EQ(waitpid(parent, &status, 0), parent);
    EXPECT_TRUE(WIFSIGNALED(status));
  }
  std::system(("rm -rf " + dir + "/out").c_str());
}

// An input whose name begins with '-' is read as an option; the message
// says how to pass it, and both ways do.
TEST(CliRobust, AnInputNamedLikeAnOptionIsExplained) {
  const std::string dir = scratch();
  write_file(dir + "/-dash.dat", titled("DASH"));
  for (const std::vector<std::string>& args : {std::vector<std::string>{"run", "-dash.dat"},
                                               {"run", "wall.dat", "-dash.dat"},
                                               {"check", "-dash.dat"},
                                               {"run", "-missing.dat"}}) {
    const Ran r = run_korven(args, dir, dir);
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_TRUE(has(r.err, "korven: " + args.back() +
                               " is read as an option; pass a file of that "
                               "name as ./" +
                               args.back() + " or after --\n"))
        << r.err;
  }
  // An unknown option is not taken for a file.
  const Ran bogus = run_korven({"run", "--bogus", "-x"}, dir, dir);
  EXPECT_EQ(bogus.code, 2);
  EXPECT_FALSE(has(bogus.err, "is read as an option")) << bogus.err;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"run", "--", "-dash.dat"}, {"run", "./-dash.dat"}}) {
    const Ran r = run_korven(args, dir, dir);
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_TRUE(has(r.out, "the input completed\n")) << r.out;
  }
  std::system(("rm -rf '" + dir + "/-dash'").c_str());
}

// A path the engine cannot take as one line is refused before anything is
// made for it.
TEST(CliRobust, APathWithALineEndIsRefusedBeforeItsFolderIsMade) {
  const std::string dir = scratch();
  const std::string input = dir + "/two\nlines.dat";
  write_file(input, titled("TWO LINES"));
  const Ran r = run_korven({"run", input}, dir);
  EXPECT_EQ(r.code, 1) << r.out << r.err;
  EXPECT_TRUE(has(r.err, "korven: " + dir +
                             "/two\\nlines.dat: path longer than 255 characters "
                             "or not one line: "))
      << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  EXPECT_EQ(listing(dir), std::set<std::string>{"two\nlines.dat"});
  std::remove(input.c_str());
}

// A count past the engine's storage: the report keeps the engine's words,
// the command line adds which count and its limit.
TEST(CliRobust, TooMuchDataSaysWhichCountAndItsLimit) {
  const std::string base = read_file(examples() + "anchored-wall.dat");
  const std::string wall = "30 12.0 6.0 0.0001 216.0 12.0 360.0 100 0 0 0\n";
  ASSERT_TRUE(has(base, wall));
  std::string many_increments = base;
  many_increments.replace(base.find(wall), 2, "500");
  struct Case {
    const char* name;   // input file name
    std::string input;  // its text
    std::string count;  // what over_limit says
  };
  const std::string cantilever = korven::testing::loaded_cantilever("10.0");
  const std::string control = "1 0 1 1 0 0 0 2 0 0 0 0 0 0 0\n";
  ASSERT_TRUE(has(cantilever, control));
  std::string many_curves = cantilever;
  many_curves.replace(cantilever.find(control), control.size(),
                      "1 0 1 1 0 0 0 201 0 0 0 0 0 0 0\n");
  const std::vector<Case> cases = {
      {"increments", many_increments, "NINC = 500; at most 409"},
      {"curves", many_curves, "NUPY = 201; at most 200"},
      {"within", base, ""},
  };
  const std::string dir = scratch();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const korven::model::Deck deck =
        korven::model::parse_input(c.input, korven::model::InputForm::Classic, c.name);
    EXPECT_EQ(korven::model::over_limit(deck), c.count);
    if (c.count.empty()) continue;
    const std::string input = dir + "/" + c.name + ".dat";
    write_file(input, c.input);
    const Ran r = run_korven({"run", input}, dir);
    EXPECT_EQ(r.code, 1);
    const std::string said = "TOO MUCH DATA FOR AVAILABLE STORAGE (" + c.count + ")\n";
    EXPECT_TRUE(has(r.out, said)) << r.out;
    EXPECT_TRUE(has(r.err, said)) << r.err;
    const std::string report = read_file(dir + "/" + c.name + "/" + c.name + ".out");
    EXPECT_TRUE(has(report, "TOO MUCH DATA FOR AVAILABLE STORAGE")) << report;
    EXPECT_FALSE(has(report, c.count)) << report;
  }
}

}  // namespace
