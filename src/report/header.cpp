/*
 * Builds the report header of each problem: a banner, the folder and file names split from the
 * run's paths, the date and time of the analysis, and the problem line. split_path breaks a path
 * at its last '/' and at the last '.' of the file name, then cuts each part to a fixed width.
 * write_header trims trailing blanks from those parts and prints them through layouts.
 * problem_line picks its text from the stage count and the problem number, and pads each title to
 * 70 characters so the A70 field always receives a full record.
 */
#include "report/header.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>

#include "engine/store.h"

namespace korven {
namespace {

// Each part of a split path is cut to these lengths, never rejected; for example, an extension
// ".backup" keeps ".back", five characters counting the dot.
constexpr size_t kMaxFolder = 256;
constexpr size_t kMaxName = 256;
constexpr size_t kMaxExtension = 5;
constexpr size_t kTitleWidth = 70;

// Indexed by tm_mon, which runs 0..11, so January is index 0.
const char* const kMonths[12] = {"January",   "February", "March",    "April",
                                 "May",       "June",     "July",     "August",
                                 "September", "October",  "November", "December"};

// Only trailing spaces are removed; leading blanks and tabs stay.
std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The time of the analysis: SOURCE_DATE_EPOCH (seconds since 1970, read as
// UTC) when it is set to a valid number, so that reports are reproducible;
// otherwise the local time of the computer.
// A title as the fixed-width record it is read from: cut or padded to 70.
std::string title70(std::string title) {
  // resize both cuts and pads: a 10-character title gains 60 blanks, and an 80-character one loses
  // its last 10.
  title.resize(kTitleWidth, ' ');
  return title;
}

std::tm analysis_time() {
  std::tm tm{};
  // The whole value must be a number. "123x" stops end at 'x', an empty value leaves end at epoch,
  // and an out-of-range number sets errno; each of these falls through to the local time, as does
  // a negative number.
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
    char* end = nullptr;
    errno = 0;
    const long long secs = std::strtoll(epoch, &end, 10);
    if (errno == 0 && end != epoch && *end == '\0' && secs >= 0) {
      const std::time_t t = static_cast<std::time_t>(secs);
      if (gmtime_r(&t, &tm) != nullptr) return tm;
    }
  }
  const std::time_t now = std::time(nullptr);
  localtime_r(&now, &tm);
  return tm;
}

}  // namespace

PathParts split_path(const std::string& path) {
  PathParts parts;
  // The folder keeps its trailing slash: "/a/b/run.dat" gives folder "/a/b/", name "run" and
  // extension ".dat". A path with no '/' leaves the folder empty.
  const size_t slash = path.rfind('/');
  std::string file = path;
  if (slash != std::string::npos) {
    parts.folder = path.substr(0, slash + 1);
    file = path.substr(slash + 1);
  }
  // A leading dot names a hidden file, not an extension.
  const size_t dot = file.rfind('.');
  // dot > 0 keeps ".profile" as a name with no extension, and "a.b.c" splits into name "a.b" and
  // extension ".c".
  if (dot != std::string::npos && dot > 0) {
    parts.extension = file.substr(dot);
    file.resize(dot);
  }
  parts.name = file;
  // Cutting happens after the split, so a long folder never shortens the name.
  if (parts.folder.size() > kMaxFolder) parts.folder.resize(kMaxFolder);
  if (parts.name.size() > kMaxName) parts.name.resize(kMaxName);
  if (parts.extension.size() > kMaxExtension) parts.extension.resize(kMaxExtension);
  return parts;
}

std::string problem_line(const Store& store) {
  const RunState& run = store.run;
  // With two or more stages, nprob prints as the stage number next to first_title. With one stage,
  // problem 1 or below prints the control title, and later problems print as the long-term case.
  if (store.control.NSTAGE >= 2) {
    return format("6X,'Stage No :',I2,2X,A70", {run.nprob, title70(run.first_title)});
  }
  if (run.nprob <= 1) return format("6X,A70", {title70(store.control.TITLE)});
  return format("6X,'Long Term :',2X,A70", {title70(run.first_title)});
}

void write_problem_line(OutFile& out, const Store& store, int empty_lines) {
  // One empty line per count; zero or a negative count writes none.
  for (int i = 0; i < empty_lines; ++i) out.print("");
  out.put(problem_line(store));
}

void write_header(Store& store) {
  RunState& run = store.run;
  OutFile& report = run.report;
  const std::string rule(73, '=');
  const std::string dashes(73, '-');

  report.print("5X,A,/", {rule});
  report.print("20X,'  KORVEN for Windows, Version ',A12,/", {run.version});
  report.print("20X,'   A Program for the Analysis of '");
  report.print("20X,'   Flexible Retaining Walls '");
  report.print("/,5X,A,/,/", {rule});

  const PathParts input = split_path(run.input_path);
  const PathParts output = split_path(run.report_path);
  const PathParts plot = split_path(run.plot_path);
  // split_path leaves drive empty, so this line prints only the folder.
  report.print("5X,'Path to file locations      : ',A", {rtrim(input.drive) + rtrim(input.folder)});
  report.print("5X,'Name of input data file     : ',A",
               {rtrim(input.name) + rtrim(input.extension)});
  report.print("5X,'Name of output file         : ',A",
               {rtrim(output.name) + rtrim(output.extension)});
  report.print("5X,'Name of plot output file    : ',A,/",
               {rtrim(plot.name) + rtrim(plot.extension)});

  report.print("5X,A", {dashes});
  report.print("26X,'Time and Date of Analysis'");
  report.print("5X,A,/", {dashes});
  const std::tm tm = analysis_time();
  // tm_year counts from 1900. I2.2 pads to two digits, so 9:05:03 prints as 09:05:03.
  report.print(
      "15X,'Date:  ',A,1X,I2.2,', ',I4,5X,'Time:  ',I2.2,':',I2.2,':',I2.2",
      {kMonths[tm.tm_mon], tm.tm_mday, tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec});

  // The same problem line goes to the report and then to the monitoring file, each after two empty
  // lines.
  write_problem_line(report, store, 2);
  write_problem_line(run.monitor, store, 2);
}

}  // namespace korven
