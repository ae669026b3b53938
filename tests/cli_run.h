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

// The soft-clay golden case with overlapping soil layers: the p-y layers
// reach below the excavation profile and the generator stops with code 4.
inline std::string stop_code_input() {
  std::string input = read_file(golden_input("soft-clay"));
  const std::string layers = "1 1 0\n1 0.0 480.0\n";
  const size_t from = input.find(layers);
  if (from == std::string::npos) return "";
  size_t to = from;
  for (int k = 0; k < 4; ++k) to = input.find('\n', to) + 1;  // the layer and its two value lines
  input.replace(from, to - from,
                "2 1 0\n1 0 240\n0.065 6 0 0.01 0 0\n0.065 6 0 0.01 0 0\n"
                "1 200 260\n0.065 6 0 0.01 0 0\n0.065 6 0 0.01 0 0\n");
  return input;
}

// A 10-ft cantilever in English units loaded at its top and held by two
// user p-y curves, with the given allowable deflection (in), iteration
// limit and continuation code. A DEFMAX of 1.0E-6 ends it on the deflection
// limit, a KIT of 1 on the iteration limit.
inline std::string loaded_cantilever(const std::string& defmax, int kit = 50, int kcont = 0) {
  return "LOADED CANTILEVER\n1 0 1 1 0 0 0 2 0 0 0 0 0 0 0\n10 12.0 " + defmax +
         " 0.0001 0.0 12.0 120.0 " + std::to_string(kit) +
         " 0 0 0\n0.0 10.0 1\n0 0 0 0\nGENERAL SECTION\n10.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0\n"
         "0.0 0.0 0.0 500.0 0.0 0.0 0.0 0.0 29000000.0 0.0 0.0 0\n0 0 0.0 0 0 0 0 0 0 0\nNONE\n"
         "0 0\n1\n1 0 0 2000.0 0.0 0.0\n0\n"
         "5 4 1.0 1.0\n-10.0 500.0\n-0.1 100.0\n0.1 -100.0\n10.0 -500.0\n"
         "10 4 1.0 1.0\n-10.0 800.0\n-0.1 400.0\n0.1 -400.0\n10.0 -800.0\n" +
         std::to_string(kcont) + "\n";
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
