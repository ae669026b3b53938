// The studies' C functions of libkorven: a whole study, or its variants in
// slices that other processes or machines run, put back together into the
// table of the whole (the Python package maps the slices on a cluster).
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "engine/entry.h"
#include "korven.h"
#include "study/study.h"

namespace {

namespace fs = std::filesystem;
using korven::copy_message;
using namespace korven::study;

// Every entry point loads its study through this, so a null or empty file name is refused with a
// StudyError and reaches the caller as text in its message buffer, like any failure of load_study.
Study loaded(const char* file) {
  if (file == nullptr || *file == '\0') throw StudyError("no study file given");
  return load_study(file);
}

}  // namespace

// Runs a whole study and writes its table and page into the output folder (a null out_dir is taken
// as empty). Returns 0 on success and 1 on any exception, whose text goes into message. It returns
// 2 when a search found no value that meets its criteria. The files are written before that check,
// so a failed search still leaves them.
extern "C" __attribute__((visibility("default"))) int32_t KORVEN_STUDY(const char* study_file,
                                                                       const char* out_dir,
                                                                       int32_t jobs, char* message,
                                                                       int32_t size) {
  try {
    const Study study = loaded(study_file);
    const fs::path dir = study_folder(study, out_dir != nullptr ? out_dir : "");
    RunOptions run;
    run.jobs = worker_threads(jobs);
    SearchOutcome search;
    const std::vector<VariantResult> rows = run_study(study, run, &search);
    write_study(study, rows, search, dir);
    if (study.kind == StudyKind::Search && !search.found) {
      copy_message("no value of " + study.keys[0].path + " meets the criteria: " + search.note,
                   message, size);
      return 2;
    }
    // Success clears the message buffer, so a caller can read it after any call.
    copy_message("", message, size);
    return 0;
  } catch (const std::exception& e) {
    copy_message(e.what(), message, size);
  } catch (...) {
    copy_message("internal error", message, size);
  }
  return 1;
}

// Gives the number of variants, so that a caller can cut the study into slices for
// KORVEN_STUDY_ROWS. Returns -1 with the message on failure. A search is refused because each of
// its steps depends on the one before.
extern "C" __attribute__((visibility("default"))) int64_t KORVEN_STUDY_VARIANTS(
    const char* study_file, char* message, int32_t size) {
  try {
    const Study study = loaded(study_file);
    if (study.kind == StudyKind::Search) {
      throw StudyError("a search runs its steps one after another: it has no slices");
    }
    copy_message("", message, size);
    return static_cast<int64_t>(study.variants.size());
  } catch (const std::exception& e) {
    copy_message(e.what(), message, size);
  } catch (...) {
    copy_message("internal error", message, size);
  }
  return -1;
}

extern "C" __attribute__((visibility("default"))) int32_t KORVEN_STUDY_ROWS(
    const char* study_file, int64_t first, int64_t count, int32_t jobs, const char* rows_file,
    char* message, int32_t size) {
  try {
    const Study study = loaded(study_file);
    if (study.kind == StudyKind::Search) {
      throw StudyError("a search runs its steps one after another: it has no slices");
    }
    const auto n = static_cast<int64_t>(study.variants.size());
    // Written as count > n - first rather than first + count > n, so the sum cannot overflow
    // int64; first > n is checked first so n - first is never negative. For example, with n = 100
    // and first = 90, a count of 10 passes and a count of 11 fails. A count of 0 passes.
    if (first < 0 || count < 0 || first > n || count > n - first) {
      throw StudyError("variants " + std::to_string(first) + " to " +
                       std::to_string(first + count - 1) + " (from 0) are not among the " +
                       std::to_string(n) + " of the study");
    }
    if (rows_file == nullptr || *rows_file == '\0') throw StudyError("no rows file given");
    RunOptions run;
    run.jobs = worker_threads(jobs);
    const auto from = study.variants.begin() + first;
    // The 0-based offset first goes to run_variants and rows_text, so the slice's rows carry their
    // place in the whole study for a later merge.
    const std::vector<VariantResult> rows =
        run_variants(study, std::vector<std::vector<Value>>(from, from + count), run,
                     static_cast<size_t>(first));
    std::ofstream out(rows_file, std::ios::binary | std::ios::trunc);
    out << rows_text(rows, static_cast<size_t>(first));
    // The stream state after flush covers both a file that could not be opened and a write that
    // failed.
    if (!out.flush()) throw std::runtime_error(std::string("cannot write ") + rows_file);
    copy_message("", message, size);
    return 0;
  } catch (const std::exception& e) {
    copy_message(e.what(), message, size);
  } catch (...) {
    copy_message("internal error", message, size);
  }
  return 1;
}

// Reads one rows file into a map keyed by variant index, then builds the rows of the whole study
// from it. Only sweeps and Monte Carlo studies have slices, so the table is written with an empty
// SearchOutcome.
extern "C" __attribute__((visibility("default"))) int32_t KORVEN_STUDY_MERGE(const char* study_file,
                                                                             const char* rows_file,
                                                                             const char* out_dir,
                                                                             char* message,
                                                                             int32_t size) {
  try {
    const Study study = loaded(study_file);
    if (rows_file == nullptr || *rows_file == '\0') throw StudyError("no rows file given");
    std::ifstream in(rows_file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // Testing the input stream after the copy catches a rows file that could not be opened.
    if (!in) throw StudyError(std::string("cannot read ") + rows_file);
    std::map<size_t, VariantResult> read;
    read_rows(text.str(), rows_file, &read);
    const std::vector<VariantResult> rows = merged_rows(study, std::move(read));
    write_study(study, rows, SearchOutcome{},
                study_folder(study, out_dir != nullptr ? out_dir : ""));
    copy_message("", message, size);
    return 0;
  } catch (const std::exception& e) {
    copy_message(e.what(), message, size);
  } catch (...) {
    copy_message("internal error", message, size);
  }
  return 1;
}
