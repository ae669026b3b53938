// korven: runs a problem file through the engine from the command line.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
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

std::string trim(const std::string& s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

std::vector<std::string> read_lines(const std::string& path) {
  std::vector<std::string> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Problem lines of the report: the first non-empty line after each date line.
std::vector<std::string> problem_lines(const std::vector<std::string>& report) {
  std::vector<std::string> out;
  bool after_date = false;
  for (const std::string& line : report) {
    if (line.find("Date:  ") != std::string::npos && line.find("Time:  ") != std::string::npos) {
      after_date = true;
    } else if (after_date && !trim(line).empty()) {
      out.push_back(trim(line));
      after_date = false;
    }
  }
  return out;
}

// How each solved problem ended: the message lines of the monitoring file,
// without their asterisks.
std::vector<std::string> end_messages(const std::vector<std::string>& monitor) {
  std::vector<std::string> out;
  for (const std::string& line : monitor) {
    if (line.find("*****") == std::string::npos) continue;
    std::string m = line;
    for (char& c : m) {
      if (c == '*') c = ' ';
    }
    std::istringstream words(m);
    std::string tidy;
    for (std::string w; words >> w;) tidy += (tidy.empty() ? "" : " ") + w;
    out.push_back(tidy);
  }
  return out;
}

std::vector<double> numbers(const std::string& line) {
  std::vector<double> out;
  std::istringstream in(line);
  for (std::string w; in >> w;) {
    char* end = nullptr;
    const double v = std::strtod(w.c_str(), &end);
    if (end == w.c_str() || *end != '\0') return {};
    out.push_back(v);
  }
  return out;
}

bool is_count(double v) { return v == static_cast<double>(static_cast<long>(v)) && v >= 0; }

// One results block of the plot-data file.
struct Results {
  bool printed = false;             // false: the one-line block of a problem without results
  int iunit = 1;                    // unit system of the problem
  std::vector<double> depth;        // depth of each station (in / m)
  std::vector<double> defl;         // deflection (in / m)
  std::vector<double> moment;       // moment (in-lb / kN-m)
  std::vector<double> tie_force;    // force per tie back (lb / kN)
  std::vector<double> strut_force;  // force per strut (lb / kN)
};

// Reads the support lines that follow a count line; returns the next line.
size_t supports(const std::vector<std::string>& lines, size_t i, std::vector<double>& force) {
  if (i >= lines.size()) return i;
  const std::vector<double> count = numbers(lines[i]);
  if (count.size() != 1 || !is_count(count[0])) return i;
  const size_t n = static_cast<size_t>(count[0]);
  ++i;
  for (size_t k = 0; k < n && i < lines.size(); ++k, ++i) {
    const std::vector<double> v = numbers(lines[i]);
    force.push_back(v.size() >= 9 ? v[8] : 0.0);
  }
  if (n > 0 && i < lines.size()) {  // the wales of these supports
    const std::vector<double> nwale = numbers(lines[i]);
    ++i;
    if (nwale.size() == 1 && nwale[0] > 0) i += n;
  }
  return i;
}

// The results blocks of the plot-data file, in problem order: a line of
// three counts followed by that many station lines of seven numbers.
std::vector<Results> results_blocks(const std::vector<std::string>& lines) {
  std::vector<Results> out;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::vector<double> head = numbers(lines[i]);
    if (head.size() != 3 || !is_count(head[0]) || !is_count(head[1]) || !is_count(head[2])) {
      continue;
    }
    const size_t n = static_cast<size_t>(head[1]);
    Results r;
    r.iunit = static_cast<int>(head[2]);
    size_t j = i + 1;
    for (; j < lines.size() && j <= i + n; ++j) {
      const std::vector<double> v = numbers(lines[j]);
      if (v.size() != 7) break;
      r.depth.push_back(v[0]);
      r.defl.push_back(v[1]);
      r.moment.push_back(v[2]);
    }
    if (n > 0 && r.depth.size() == n) {
      r.printed = true;
      j = supports(lines, j, r.tie_force);
      j = supports(lines, j, r.strut_force);
      i = j - 1;
    } else if (head[0] != 0) {
      continue;  // not a results block
    }
    out.push_back(r);
  }
  return out;
}

void print_results(const Results& r) {
  if (!r.printed) {
    std::cout << "  no results written for this problem\n";
    return;
  }
  const bool si = r.iunit == 2;
  const double to_depth = si ? 1.0 : 1.0 / 12.0;  // station depths are in the length unit
  const char* depth_unit = si ? "m" : "ft";
  const char* len = si ? "m" : "in";
  const char* mom = si ? "kN-m" : "in-lb";
  const char* force = si ? "kN" : "lb";
  size_t jd = 0, jm = 0;
  for (size_t j = 0; j < r.depth.size(); ++j) {
    if (std::fabs(r.defl[j]) > std::fabs(r.defl[jd])) jd = j;
    if (std::fabs(r.moment[j]) > std::fabs(r.moment[jm])) jm = j;
  }
  char line[160];
  std::snprintf(line, sizeof line, "  largest deflection %12.4g %-5s at %8.2f %s\n", r.defl[jd],
                len, r.depth[jd] * to_depth, depth_unit);
  std::cout << line;
  std::snprintf(line, sizeof line, "  largest moment     %12.4g %-5s at %8.2f %s\n", r.moment[jm],
                mom, r.depth[jm] * to_depth, depth_unit);
  std::cout << line;
  for (size_t k = 0; k < r.tie_force.size(); ++k) {
    std::snprintf(line, sizeof line, "  tie back %-3zu force %12.4g %s per tie back\n", k + 1,
                  r.tie_force[k], force);
    std::cout << line;
  }
  for (size_t k = 0; k < r.strut_force.size(); ++k) {
    std::snprintf(line, sizeof line, "  strut %-3zu    force %12.4g %s per strut\n", k + 1,
                  r.strut_force[k], force);
    std::cout << line;
  }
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

  const std::vector<std::string> problems = problem_lines(read_lines(paths[1]));
  const std::vector<std::string> ends = end_messages(read_lines(paths[3]));
  const std::vector<Results> blocks = results_blocks(read_lines(paths[2]));
  for (size_t i = 0; i < problems.size(); ++i) {
    std::cout << "problem " << (i + 1) << ": " << problems[i] << "\n";
    if (i < ends.size()) {
      std::cout << "  " << ends[i] << "\n";
      if (i < blocks.size()) print_results(blocks[i]);
    }
  }
  const char* how = "completed";
  switch (status) {
    case KORVEN_ERROR_STOP:
      how = "ended on an error stop";
      break;
    case KORVEN_STOP_CODE:
      // The code alone says little to a user: say what made the soil data unusable.
      how = msg == "1"   ? "ended on stop code 1: the soil layers do not reach a depth the "
                           "analysis needs"
            : msg == "2" ? "ended on stop code 2: the soil makes more than 20 sublayers"
            : msg == "4" ? "ended on stop code 4: a depth lies below a side's soil profile"
                         : "ended on a stop: the soil data cannot be used";
      msg.clear();
      break;
    case KORVEN_NOT_HELD:
      how = "ended without a solution";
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
