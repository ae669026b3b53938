// Runs the korven program as a user would and collects what it prints.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "run_case.h"

namespace korven::testing {

struct CliResult {
  int code = -1;    // exit code
  std::string out;  // standard output and standard error together
};

// Runs "korven args" through the shell, with SOURCE_DATE_EPOCH set so that
// reports are reproducible; standard error goes where redirect sends it.
inline CliResult korven_cli(const std::string& args, const std::string& redirect = "2>&1") {
  CliResult r;
  const std::string cmd =
      "SOURCE_DATE_EPOCH=1700000000 " + std::string(KORVEN_CLI_PATH) + " " + args + " " + redirect;
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  const int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// A new empty folder inside the running test's scratch folder, which is
// removed when the test ends.
inline std::string cli_scratch() {
  std::string tmpl = scratch_dir() + "/cli-XXXXXX";
  return mkdtemp(tmpl.data()) != nullptr ? tmpl : scratch_dir();
}

inline std::string golden_input(const std::string& name) {
  return std::string(KORVEN_SOURCE_DIR) + "/tests/golden/" + name + "/input.dat";
}

// A 3 m cantilever in SI units with a 9 kN load at its top, held below
// 1.2 m by two user p-y curves; EI = 2.0E8 kPa x 2.08E8 mm4 = 41600 kN-m2.
inline const char* si_cantilever() {
  return "SI CANTILEVER\n2 0 1 1 0 0 0 2 0 0 0 0 0 0 0\n"
         "10 0.3 0.25 0.000002 0.0 0.3 3.0 50 0 0 0\n0.0 3.0 1\n0 0 0 0\nGENERAL SECTION\n"
         "250.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0\n"
         "0.0 0.0 0.0 2.08E8 0.0 0.0 0.0 0.0 2.0E8 0.0 0.0 0\n0 0 0.0 0 0 0 0 0 0 0\nNONE\n"
         "0 0\n1\n1 0 0 9.0 0.0 0.0\n0\n"
         "5 4 1.0 1.0\n-0.25 90.0\n-0.0025 18.0\n0.0025 -18.0\n0.25 -90.0\n"
         "10 4 1.0 1.0\n-0.25 140.0\n-0.0025 70.0\n0.0025 -70.0\n0.25 -140.0\n0\n";
}

}  // namespace korven::testing
