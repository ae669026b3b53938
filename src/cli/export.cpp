/*
 * Turns result tables into CSV text and writes them as files. csv_text makes a header row from
 * each column's name and unit, then one line per row, passing every cell through cell_text and
 * csv_field. write_csv goes through the problems in order. When a record is given, it pairs each
 * problem with the record's summary and design check at the same index. It writes one file per
 * table, then one envelope file when the stage envelope has rows.
 */
#include "cli/export.h"

#include <charconv>

namespace korven::cli {
namespace {

std::string cell_text(const nlohmann::json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number_integer()) return std::to_string(v.get<long long>());
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v.get<double>());
  return std::string(buf, r.ptr);
}

// A field quoted when it holds a comma, a quote or a line end; quotes doubled.
std::string csv_field(const std::string& s) {
  // A field with none of the four characters is returned unquoted, so abc stays abc.
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string out = "\"";
  for (char c : s) {
    // Each quote is written twice inside the quotes, so a"b becomes "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::string csv_text(const Table& t) {
  std::string out;
  for (size_t c = 0; c < t.columns.size(); ++c) {
    std::string head = t.columns[c];
    // units is indexed without a bounds check, so it needs an entry for every column.
    std::string unit = t.units[c];
    // per_width may be shorter than columns; later columns count as not per width. For example,
    // head "M", unit "u" and width "w" give "M (u w)". With an empty unit, the width stands alone.
    if (c < t.per_width.size() && t.per_width[c] && !t.width.empty()) {
      unit += (unit.empty() ? "" : " ") + t.width;
    }
    if (!unit.empty()) head += " (" + unit + ")";
    out += (c > 0 ? "," : "") + csv_field(head);
  }
  out += "\r\n";
  for (const std::vector<nlohmann::json>& row : t.rows) {
    // Each row's cells are written as they stand; their count is not checked against the header.
    for (size_t c = 0; c < row.size(); ++c)
      out += (c > 0 ? "," : "") + csv_field(cell_text(row[c]));
    out += "\r\n";
  }
  return out;
}

std::vector<std::filesystem::path> write_csv(const std::filesystem::path& dir,
                                             const std::string& stem, const PlotData& data,
                                             const RunRecord* record) {
  std::filesystem::create_directories(dir);
  std::vector<std::filesystem::path> written;
  for (size_t i = 0; i < data.problems.size(); ++i) {
    // A null or shorter record gives null summaries and design checks, and the force unit falls
    // back to kip.
    const ProblemSummary* s =
        record != nullptr && i < record->problems.size() ? &record->problems[i] : nullptr;
    const results::DesignCheck* d =
        record != nullptr && i < record->designs.size() ? &record->designs[i] : nullptr;
    const results::ForceUnit force = record != nullptr ? record->force : results::ForceUnit::Kip;
    // k counts from 1. Stem "wall" with table "stations" of the second problem gives
    // wall-p2-stations.csv.
    for (const Table& t : problem_tables(data.problems[i], s, d, force)) {
      const std::filesystem::path f =
          dir / (stem + "-p" + std::to_string(i + 1) + "-" + t.name + ".csv");
      // A failed write throws; files already written stay on disk but are not returned.
      write_whole(f, csv_text(t));
      written.push_back(f);
    }
  }
  const results::Envelope env = results::stage_envelope(data);
  if (!env.rows.empty()) {
    // Stage numbers count from 1, so the first stage's number minus one indexes the design check
    // whose width labels the envelope.
    const size_t first = static_cast<size_t>(env.stages.front() - 1);
    const results::DesignCheck* d =
        record != nullptr && first < record->designs.size() ? &record->designs[first] : nullptr;
    const results::ForceUnit force = record != nullptr ? record->force : results::ForceUnit::Kip;
    const std::filesystem::path f = dir / (stem + "-envelope.csv");
    write_whole(f, csv_text(results::envelope_table(env, force, results::problem_width(d, force))));
    written.push_back(f);
  }
  return written;
}

}  // namespace korven::cli
