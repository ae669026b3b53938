// The korven program against cp of its own output files: a run costs at
// least the writing of what it writes. The two are spawned in turn and the
// median of the pair ratios is reported, so a loaded machine shifts both.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// Passed to posix_spawn so each child gets the benchmark's own environment.
extern char** environ;

namespace {

// Runs the program with its arguments, output to /dev/null; false unless it
// exits with status 0.
bool spawn_and_wait(const std::vector<std::string>& args) {
  // The pointers come from the strings in args, which outlive the spawn; posix_spawn takes char*
  // const[] and does not write through them, hence the const_cast, and the list must end in
  // nullptr.
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Descriptors 1 and 2 of the child are opened on /dev/null, so nothing the program or cp prints
  // reaches the benchmark's console.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  // posix_spawn does no PATH search, so argv[0] must be a full path, as KORVEN_CLI_PATH, /bin/cp
  // and /bin/mkdir are.
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  // A child killed by a signal counts as a failure, like one exiting with a nonzero status.
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void program_vs_cp(benchmark::State& state, const std::string& input, const std::string& name) {
  using Clock = std::chrono::steady_clock;
  char dir[] = "/tmp/korven-bench-XXXXXX";
  if (mkdtemp(dir) == nullptr) {
    state.SkipWithError("cannot make a scratch folder");
    return;
  }
  const std::string out = std::string(dir) + "/run";
  const std::string copy = std::string(dir) + "/copy";
  // One untimed run first checks that the program completes and leaves the output files that cp
  // will copy in every iteration.
  const std::vector<std::string> run = {KORVEN_CLI_PATH, "run", input, "--out", out};
  if (!spawn_and_wait(run) || !spawn_and_wait({"/bin/mkdir", "-p", copy})) {
    state.SkipWithError("the korven program did not complete");
    return;
  }
  std::vector<std::string> cp = {"/bin/cp"};
  // Only outputs that exist are listed; the copy folder goes last, as cp wants when given several
  // sources.
  for (const char* ext : {".out", ".plt", ".mon", ".pyc", ".ept"}) {
    const std::string file = out + "/" + name + ext;
    if (access(file.c_str(), F_OK) == 0) cp.push_back(file);
  }
  cp.push_back(copy);
  std::vector<double> ratios;
  double t_run = 0.0, t_cp = 0.0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    if (!spawn_and_wait(run)) state.SkipWithError("the korven program failed");
    const auto t1 = Clock::now();
    if (!spawn_and_wait(cp)) state.SkipWithError("cp failed");
    const auto t2 = Clock::now();
    const double a = std::chrono::duration<double, std::micro>(t1 - t0).count();
    const double b = std::chrono::duration<double, std::micro>(t2 - t1).count();
    // One ratio per pair, so a slow moment that hits both the run and its cp cancels out.
    ratios.push_back(a / b);
    t_run += a;
    t_cp += b;
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  // The median is element size/2: with 200 ratios that is index 100, the upper of the two middle
  // ones.
  std::sort(ratios.begin(), ratios.end());
  const double n = static_cast<double>(ratios.size());
  state.counters["korven_us"] = t_run / n;
  state.counters["cp_us"] = t_cp / n;
  state.counters["median_ratio"] = ratios.empty() ? 0.0 : ratios[ratios.size() / 2];
}

void BM_Program_ReadmeExample(benchmark::State& state) {
  program_vs_cp(state, std::string(KORVEN_SOURCE_DIR) + "/examples/anchored-wall.dat",
                "anchored-wall");
}
BENCHMARK(BM_Program_ReadmeExample)->Iterations(200)->Unit(benchmark::kMillisecond);

void BM_Program_Wall409(benchmark::State& state) {
  program_vs_cp(state, std::string(KORVEN_SOURCE_DIR) + "/bench/data/sand-wall-409.dat",
                "sand-wall-409");
}
BENCHMARK(BM_Program_Wall409)->Iterations(100)->Unit(benchmark::kMillisecond);

}  // namespace
