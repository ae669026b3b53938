// korven: runs a problem file through the engine from the command line.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "korven.h"

namespace {

constexpr size_t kMaxPath = 255;  // the engine reads the first 255 characters of a path

const char* kUsage =
    "usage: korven run INPUT [--out DIR]\n"
    "       korven --help | --version\n"
    "\n"
    "Analyses the retaining-wall problems of the input data file INPUT and\n"
    "writes the report (.out), plot data (.plt), monitoring (.mon), p-y curve\n"
    "(.pyc) and earth-pressure table (.ept) files, named after INPUT, into DIR\n"
    "(default: a folder beside INPUT named after it, without its extension).\n"
    "Exit status: 0 when the run completed, 1 when it ended on an error stop,\n"
    "a stop code or unreadable input, 2 on a usage error.\n";

int usage_error(const std::string& reason) {
  std::cerr << "korven: " << reason << "\n" << kUsage;
  return 2;
}

bool is_dir(const std::string& p) {
  struct stat st {};
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const std::string& p) {
  struct stat st {};
  return stat(p.c_str(), &st) == 0;
}

bool make_dirs(const std::string& path) {
  std::string cur;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || (path[i] == '/' && i > 0)) {
      cur = path.substr(0, i);
      if (!is_dir(cur) && mkdir(cur.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
  }
  return is_dir(path);
}

std::string absolute(const std::string& p) {
  if (!p.empty() && p[0] == '/') return p;
  char buf[PATH_MAX];
  if (getcwd(buf, sizeof buf) == nullptr) return p;
  return std::string(buf) + "/" + p;
}

// Problem lines of the report: the first non-empty line after each date line.
std::vector<std::string> problem_lines(const std::string& report) {
  std::vector<std::string> out;
  std::ifstream in(report);
  std::string line;
  bool after_date = false;
  while (std::getline(in, line)) {
    if (line.find("Date:  ") != std::string::npos && line.find("Time:  ") != std::string::npos) {
      after_date = true;
      continue;
    }
    if (after_date && line.find_first_not_of(' ') != std::string::npos) {
      const size_t b = line.find_first_not_of(' ');
      const size_t e = line.find_last_not_of(' ');
      out.push_back(line.substr(b, e - b + 1));
      after_date = false;
    }
  }
  return out;
}

int run(const std::string& input_arg, std::string out_dir) {
  const std::string input = absolute(input_arg);
  if (!exists(input) || is_dir(input)) {
    std::cerr << "korven: cannot read the input data file " << input_arg << "\n";
    return 1;
  }
  const size_t slash = input.rfind('/');
  const std::string folder = input.substr(0, slash + 1);
  std::string stem = input.substr(slash + 1);
  const size_t dot = stem.rfind('.');
  if (dot != std::string::npos && dot > 0) stem = stem.substr(0, dot);
  if (out_dir.empty()) {
    out_dir = folder + stem;
    if (out_dir == input || (exists(out_dir) && !is_dir(out_dir))) out_dir += ".out";
  }
  out_dir = absolute(out_dir);
  if (!make_dirs(out_dir)) {
    std::cerr << "korven: cannot create the output folder " << out_dir << "\n";
    return 1;
  }
  const std::string base = out_dir + "/" + stem;
  const std::vector<std::string> paths = {input,         base + ".out", base + ".plt",
                                          base + ".mon", base + ".pyc", base + ".ept"};
  for (const std::string& p : paths) {
    if (p.size() > kMaxPath || p.find('\n') != std::string::npos) {
      std::cerr << "korven: path longer than " << kMaxPath << " characters or not one line: " << p
                << "\n";
      return 1;
    }
  }
  {
    std::ofstream names(out_dir + "/NAMES.dat");
    names << KORVEN_VERSION_TEXT << "\nkorven command line\n" << input << "\n0\n";
    for (const std::string& p : paths) names << p << "\n";
    if (!names) {
      std::cerr << "korven: cannot write " << out_dir << "/NAMES.dat\n";
      return 1;
    }
  }
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd) == nullptr || chdir(out_dir.c_str()) != 0) {
    std::cerr << "korven: cannot enter the output folder " << out_dir << "\n";
    return 1;
  }
  const int32_t rc = IKORVEN(KORVEN_HANDSHAKE_FIRST, KORVEN_HANDSHAKE_SECOND);
  if (chdir(cwd) != 0) {
    std::cerr << "korven: cannot return to " << cwd << "\n";
  }
  if (rc != 0) {
    std::cerr << "korven: the engine refused the handshake\n";
    return 1;
  }
  char message[512];
  const int32_t status = IKORVEN_STATUS(message, sizeof message);
  std::string msg = message;
  while (!msg.empty() && msg.front() == ' ') msg.erase(msg.begin());

  const std::vector<std::string> problems = problem_lines(paths[1]);
  for (size_t i = 0; i < problems.size(); ++i) {
    std::cout << "problem " << (i + 1) << ": " << problems[i] << "\n";
  }
  const char* how = "completed";
  switch (status) {
    case KORVEN_ERROR_STOP:
      how = "ended on an error stop";
      break;
    case KORVEN_STOP_CODE:
      how = "ended on a stop code";
      break;
    case KORVEN_INPUT_ERROR:
      how = "ended on unreadable input";
      break;
    default:
      break;
  }
  std::cout << "run " << how;
  if (!msg.empty()) std::cout << ": " << msg;
  std::cout << "\n";
  std::cout << "report:     " << paths[1] << "\n"
            << "plot data:  " << paths[2] << "\n"
            << "monitoring: " << paths[3] << "\n";
  if (status != KORVEN_COMPLETED) {
    std::cerr << "korven: " << how << (msg.empty() ? "" : ": ") << msg << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return usage_error("no command given");
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    std::cout << kUsage;
    return 0;
  }
  if (args[0] == "--version") {
    std::cout << "korven " << KORVEN_VERSION_TEXT << "\n";
    return 0;
  }
  if (args[0] != "run") return usage_error("unknown command '" + args[0] + "'");
  std::string input, out;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--out") {
      if (i + 1 >= args.size()) return usage_error("--out needs a folder");
      out = args[++i];
    } else if (args[i] == "--help") {
      std::cout << kUsage;
      return 0;
    } else if (input.empty() && (args[i].empty() || args[i][0] != '-')) {
      input = args[i];
    } else {
      return usage_error("unexpected argument '" + args[i] + "'");
    }
  }
  if (input.empty()) return usage_error("run needs an input data file");
  return run(input, out);
}
