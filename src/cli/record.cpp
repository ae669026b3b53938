/*
 * Builds and reads the paths of a run's files, turns a RunRecord into words and JSON and back, and
 * writes files whole. run_paths derives the six file names from the input's stem inside the output
 * folder, while read_run_paths takes them from the fifth to tenth lines of an earlier run's
 * NAMES.dat. run_ending_text, shortfalls and shortfall_text turn the record's status and each
 * problem's ending into text. record_json and record_from_json convert between a record and its
 * JSON document. write_whole replaces a regular file through a temporary file and a rename, and
 * writes through anything else.
 */
#include "cli/record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "korven.h"
#include "results/results_json.h"

namespace korven::cli {

RunPaths run_paths(const fs::path& input, const fs::path& dir) {
  RunPaths p;
  p.dir = dir;
  p.stem = input.stem().string();
  // An input whose stem is empty falls back to its whole file name.
  if (p.stem.empty()) p.stem = input.filename().string();
  const fs::path base = dir / p.stem;
  p.input = input;
  // Each extension is appended to the string rather than replacing one, so an input "a.b.dat" in
  // folder "out" gives "out/a.b.out", not "out/a.out".
  p.report = base.string() + ".out";
  p.plot = base.string() + ".plt";
  p.monitor = base.string() + ".mon";
  p.pycurves = base.string() + ".pyc";
  p.eptable = base.string() + ".ept";
  return p;
}

RunPaths read_run_paths(const fs::path& dir) {
  std::ifstream names(dir / "NAMES.dat");
  if (!names) throw std::runtime_error("no NAMES.dat in " + dir.string() + ": not a run folder");
  std::vector<std::string> lines;
  for (std::string line; std::getline(names, line);) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    lines.push_back(line);
  }
  // The six paths sit at indices 4 to 9, so fewer than ten lines means at least one of them is
  // absent.
  if (lines.size() < 10) {
    throw std::runtime_error(dir.string() + "/NAMES.dat names fewer than six files");
  }
  RunPaths p;
  p.dir = dir;
  p.input = lines[4];
  p.report = lines[5];
  p.plot = lines[6];
  p.monitor = lines[7];
  p.pycurves = lines[8];
  p.eptable = lines[9];
  // The stem comes from the report's name, so record() and page() sit beside the report:
  // "wall.out" gives "wall.summary.json".
  p.stem = p.report.stem().string();
  // Relative paths are taken against the run folder, not the current folder; absolute ones stay as
  // they are.
  for (fs::path* f : {&p.input, &p.report, &p.plot, &p.monitor, &p.pycurves, &p.eptable}) {
    if (f->is_relative()) *f = dir / *f;
  }
  return p;
}

namespace {

// What each stop code of the generators means, for the engineer.
std::string stop_words(const std::string& code) {
  if (code == "1") {
    return "stop 1: the soil profile cannot be used (no soil layer boundary at the excavation "
           "line, or a depth beyond the strength distribution of the p-y curves)";
  }
  if (code == "2") return "stop 2: the soil profile needs more than 20 sublayers";
  if (code == "4") {
    return "stop 4: a depth beyond a side profile or the unit-weight distribution of the p-y "
           "curves";
  }
  if (code.empty()) {
    return "stop without a code: a depth beyond the friction-angle distribution of the p-y "
           "curves, or rock without compressive strength";
  }
  // A code with no words of its own is named bare: "3" gives "stop 3".
  return "stop " + code;
}

}  // namespace

std::string run_ending_text(const RunRecord& r) {
  // Only a stop-code ending has its message translated; every other status keeps its message as
  // written.
  const std::string words = r.status == KORVEN_STOP_CODE ? stop_words(r.message) : r.message;
  // An empty message leaves the status text alone, with no trailing colon.
  return status_text(r.status) + (words.empty() ? "" : ": " + words);
}

std::vector<Shortfall> shortfalls(const RunRecord& r) {
  std::vector<Shortfall> out;
  for (const ProblemSummary& s : r.problems) {
    // Problems that never reached a solution are skipped here; only a solved one with another
    // ending counts.
    if (s.solved && s.ending != kAnalysisCompleted) out.push_back({s.number, s.ending});
  }
  if (r.status != KORVEN_COMPLETED) {
    // The run's own ending is told against the last problem when that one started but was not
    // solved; otherwise it gets 0. Example: problems 1 and 2 both solved, then the run stops: the
    // shortfall has problem 0 and reads "the run ...".
    const bool within = !r.problems.empty() && !r.problems.back().solved;
    out.push_back({within ? r.problems.back().number : 0, "the run " + run_ending_text(r)});
  }
  return out;
}

std::string shortfall_text(const Shortfall& s) {
  if (s.problem == 0) return s.words;
  return "problem " + std::to_string(s.problem) + " did not complete: " + s.words;
}

nlohmann::json record_json(const RunRecord& r) {
  nlohmann::json problems = nlohmann::json::array();
  for (size_t i = 0; i < r.problems.size(); ++i) {
    // The designs vector may be shorter than the problems one; a problem without a check is passed
    // a null pointer.
    problems.push_back(results::summary_json(
        r.problems[i], i < r.designs.size() ? &r.designs[i] : nullptr, r.force));
  }
  nlohmann::json out = {
      {"input", r.input},     {"status", r.status},   {"ending", status_text(r.status)},
      {"message", r.message}, {"problems", problems}, {"warnings", r.warnings}};
  // The key is written only when there is a named input; record_from_json reads it only when
  // present.
  if (!r.named.empty()) out["named_input"] = r.named;
  return out;
}

std::string json_text(const nlohmann::json& doc) {
  return doc.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

RunRecord record_from_json(const nlohmann::json& j) {
  RunRecord r;
  // input, status, message and problems are required: at() throws when any is missing, while
  // named_input and warnings are optional.
  r.input = j.at("input").get<std::string>();
  r.status = j.at("status").get<int>();
  r.message = j.at("message").get<std::string>();
  if (j.contains("named_input")) r.named = j.at("named_input").get<std::string>();
  if (j.contains("warnings")) r.warnings = j.at("warnings").get<std::vector<std::string>>();
  for (const nlohmann::json& p : j.at("problems")) {
    r.problems.push_back(results::summary_from_json(p));
    // A default check stands in for a missing design, so designs[i] still belongs to problems[i].
    r.designs.push_back(p.contains("design") ? results::design_from_json(p)
                                             : results::DesignCheck{});
    // Any problem whose units name "lb" switches the whole record to pounds; without one it stays
    // in kips.
    if (p.contains("units") && p.at("units").value("force", "") == "lb") {
      r.force = results::ForceUnit::Pound;
    }
  }
  return r;
}

namespace {

// Writes all of text to fd; 0, or the system's error number of the failure.
int put_all(int fd, const std::string& text) {
  const char* data = text.data();
  size_t left = text.size();
  while (left > 0) {
    // write may take fewer bytes than asked, so the loop advances by what it took and writes the
    // rest.
    const ssize_t k = write(fd, data, left);
    if (k < 0 && errno == EINTR) continue;
    if (k < 0) return errno;
    // A write that takes nothing while bytes remain is reported as EIO, so the loop cannot spin
    // forever.
    if (k == 0) return EIO;
    data += k;
    left -= static_cast<size_t>(k);
  }
  return 0;
}

[[noreturn]] void cannot_write(const fs::path& path, int error) {
  throw std::runtime_error("cannot write " + path.string() + ": " + std::strerror(error));
}

// Writes text into what is open on fd and closes it; 0 or the error number.
int put_and_close(int fd, const std::string& text) {
  int error = put_all(fd, text);
  // A close failure is reported only when every write succeeded, so the first error is the one
  // returned.
  if (close(fd) != 0 && error == 0) error = errno;
  return error;
}

}  // namespace

void write_whole(const fs::path& path, const std::string& text) {
  struct stat now {};
  // lstat looks at a symbolic link itself rather than its target, so a link counts as not regular.
  const bool exists = lstat(path.c_str(), &now) == 0;
  if (exists && !S_ISREG(now.st_mode)) {
    // A link, a device or a pipe is written through, as any tool writes to
    // it: putting a file in its place would change what the name is.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) cannot_write(path, errno);
    if (const int error = put_and_close(fd, text); error != 0) cannot_write(path, error);
    return;
  }
  // The temporary file sits in the same folder, so the rename stays within one file system; the
  // process id makes the name distinct, as in "wall.out.tmp1234".
  const fs::path tmp = path.string() + ".tmp" + std::to_string(getpid());
  // O_NOFOLLOW makes the open fail rather than follow a symbolic link found at the temporary name.
  const int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) cannot_write(path, errno);
  // The file keeps the permissions it had.
  if (exists) fchmod(fd, now.st_mode & 07777);
  int error = put_and_close(fd, text);
  // The rename happens only once writing and closing have both succeeded.
  if (error == 0 && rename(tmp.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    // The temporary file is removed on any failure before the error is thrown.
    unlink(tmp.c_str());
    cannot_write(path, error);
  }
}

}  // namespace korven::cli
