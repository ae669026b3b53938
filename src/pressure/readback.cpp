// The run-driver side of the generated earth pressure: the option title, the
// read-back of the earth-pressure table file, the width, the printed rows,
// the plot-data block and the loads on the stations. Every value is used as
// read back from the file.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/run_end.h"
#include "engine/station_array.h"
#include "engine/store.h"
#include "input/not_finite.h"
#include "pressure/pressure.h"
#include "pressure/pressure_work.h"

namespace korven {
namespace {

constexpr double kPsoilZero = double(1.0e-7f);  // a PSOIL of 0 as the plot file shows it

const char* option_title(int kep) {
  switch (kep) {
    case 3:
      return "* GENERATED TRAPEZOIDAL-DISTRIBUTION EARTH PRESSURE (ANCHORED WALLS, FHWA)";
    case 4:
      return "* EARTH PRESSURE GENERATED  BASED ON SOIL MOVEMENT";
    case 5:
      return "* GENERATED TRAPEZOIDAL-DISTRIBUTION EARTH PRESSURE (ANCHORED WALLS IN UNIFORM CLAY "
             "LAYER)";
    case 6:
      return "* GENERATED TRAPEZOIDAL-DISTRIBUTION EARTH PRESSURE (ANCHORED WALLS, TERZAGHI AND "
             "PECK)";
    default:
      return "* GENERATED TRIANGULAR-DISTRIBUTION EARTH PRESSURE";
  }
}

void clay_warning(OutFile& f) {
  f.print("");
  f.print("5X,A", {"  * WARNING *"});
  f.print("5X,A,A", {"This model uses a reduction of active loads for ", "the cohesive strength "});
  f.print("5X,A,A",
          {"of clay. Please check carefully these ", "results. Please evaluate if other "});
  f.print("5X,A,A", {"alternatives are more applicable to your model ", "(e.g., other/reduced "});
  f.print("5X,A,A", {"cohesive strength, equivalent fluid pressure, ", "and/or other type of "});
  f.print("5X,A,A", {"retained soil to simulate drained ", "and/or long-term conditions)."});
}

// A cursor over the text of the table file.
struct Scanner {
  const char* p;
  const char* end;
  void skip() {
    while (p < end && (*p == ' ' || *p == ',' || *p == '\n' || *p == '\r' || *p == '\t')) ++p;
  }
  bool next(double& v) {
    skip();
    return parse_table_field(p, end, v, p);
  }
  bool next(int& v) {
    skip();
    return general(v);
  }
  template <class T>
  bool general(T& v) {
    const auto r = std::from_chars(p, end, v);
    if (r.ec != std::errc() ||
        (r.ptr < end && !(*r.ptr == ' ' || *r.ptr == ',' || *r.ptr == '\n' || *r.ptr == '\r'))) {
      return false;
    }
    p = r.ptr;
    return true;
  }
};

// Reads NR and the NR rows of 13 values into the working arrays.
void read_table(Store& store) {
  const std::string& path = store.run.ep_path;
  const std::optional<std::string>& kept =
      store.run.texts[static_cast<int>(OutputKind::EarthPressure)];
  std::string read;
  if (!kept.has_value() && !read_whole_file(path, read)) {
    input_error("cannot read the earth-pressure table file '" + path + "'");
  }
  const std::string& text = kept.has_value() ? *kept : read;
  Scanner sc{text.data(), text.data() + text.size()};
  int nr = 0;
  if (!sc.next(nr) || nr < 1 || nr > store.pressure.NCAP) {
    input_error("earth-pressure table file '" + path + "': unreadable row count");
  }
  auto& w = store.run.work;
  for (int r = 0; r < nr; ++r) {
    // The rows as the table writer lays them out, each on its own line,
    // taken at once; anything else value by value.
    const char* row_start = sc.p < sc.end && *sc.p == '\n' ? sc.p + 1 : sc.p;
    double row[kEpFileColumns];
    if (parse_table_row(row_start, sc.end, row)) {
      sc.p = row_start;
      for (int col = 0; col < kEpFileColumns; ++col) {
        w[static_cast<size_t>(col)][static_cast<size_t>(r)] = row[col];
      }
      continue;
    }
    for (int col = 0; col < kEpFileColumns; ++col) {
      double v = 0.0;
      if (!sc.next(v)) {
        input_error("earth-pressure table file '" + path + "': row " + std::to_string(r + 1) +
                    " cannot be read");
      }
      w[static_cast<size_t>(col)][static_cast<size_t>(r)] = v;
    }
  }
  store.pressure.NR = nr;
}

// Rows the report and the plot file show: every s-th and the last.
std::vector<int> shown_rows(int nr, bool si) {
  const int stride = nr < 51 ? 1 : (si ? 4 : 6);
  std::vector<int> rows;
  for (int r = 0; r < nr; r += stride) rows.push_back(r);
  if (rows.back() != nr - 1) rows.push_back(nr - 1);
  return rows;
}

// The load of station j at depth jh, interpolated in the table's column 2.
// Stations not deeper than the first row (no soil above them) take none;
// below the last row the load of the station above is repeated. A row less
// than 1.0E-6 h above the station depth counts as at it.
void load_stations(Store& store) {
  const ControlTables& c = store.control;
  const PressureTables& p = store.pressure;
  const auto& depth = store.run.work[kDEPTH];
  const auto& load = store.run.work[kPTOT];
  const double h = c.DX;
  const int nr = p.NR;
  const double mlast = std::round(depth[static_cast<size_t>(nr - 1)] / h) + 1.0;
  const int m = mlast >= kLastStation + 1 ? kLastStation + 1 : mlast >= 1.0 ? int(mlast) : 1;
  const int nspring = c.KEP == 4 ? spring_count(store) : -1;
  double prev = 0.0;
  int r = 1;
  for (int j = 1; j < m; ++j) {
    if (j <= nspring) {
      SPRING(store, j);
      continue;
    }
    if (j == nspring + 1) continue;
    const double d = j * h;
    // A row within 1.0E-6 h below the station depth counts as at it, the
    // first row as every other: j h may land a rounding past a row.
    const double need = d - double(1.0e-6f) * h;
    double q = prev;
    if (!(depth[0] < need)) {
      q = 0.0;
    } else {
      while (r < nr && depth[static_cast<size_t>(r)] < need) ++r;
      if (r < nr) {
        const double d0 = depth[static_cast<size_t>(r - 1)], d1 = depth[static_cast<size_t>(r)];
        const double l0 = load[static_cast<size_t>(r - 1)], l1 = load[static_cast<size_t>(r)];
        // d0 < d - 1e-6 h <= d1: the rows around the station never coincide.
        q = l0 + (l1 - l0) * (d - d0) / (d1 - d0);
      }
    }
    store.stations.Q[j] += q;
    prev = q;
  }
  if (c.KEP == 4) finish_springs(store);
}

}  // namespace

void load_generated_pressure(Store& store) {
  const ControlTables& c = store.control;
  const UnitLabels& u = c.labels;
  SoilTables& s = store.soil;
  PressureTables& p = store.pressure;
  OutFile& f = store.run.report;
  const bool si = c.IUNIT != 1;
  const double h = c.DX;

  f.print("/,/,5X,A", {option_title(c.KEP)});
  if ((c.KEP == 2 || c.KEP == 3 || c.KEP == 6) && s.KCLAYW == 1) clay_warning(f);
  f.print("/,8X,A", {" DEPTH         ACTIVE EARTH PRESSURE"});
  f.print("8X,1X,A3,17X,A4,A1,A2", {u.UDEPL, u.UFOR4, u.USLASH, u.ULEN2});
  f.print("8X,A", {"--------       ------------------------"});

  read_table(store);
  auto& w = store.run.work;
  const int nr = p.NR;
  for (int r = 0; r < nr; ++r) {
    const size_t e = static_cast<size_t>(r);
    if (w[kDEPTH][e] > c.ZWIDTH) s.WCUR = s.WP;
    const double width = s.WCUR;
    w[kPTOT][e] = w[kPLOAD][e] * width;
    // The loads per station too, in one test per row.
    double sum = w[kPTOT][e] * h;
    for (int col = kPSOIL; col < kEpFileColumns; ++col)
      sum += w[static_cast<size_t>(col)][e] *= width;
    if (!std::isfinite(sum)) {
      ground_not_finite(store, "the earth pressure on the wall's width", w[kDEPTH][e]);
    }
  }
  const std::vector<int> rows = shown_rows(nr, si);
  // Each row in the layout 5X,1P,E12.5,8X,1P,E12.5.
  char line[160];
  for (int r : rows) {
    const size_t e = static_cast<size_t>(r);
    char* q = std::fill_n(line, 5, ' ');
    q = put_1pe12_5(q, shown_depth(store, w[kDEPTH][e]));
    q = std::fill_n(q, 8, ' ');
    q = put_1pe12_5(q, w[kPTOT][e]);
    *q++ = '\n';
    f.put(std::string_view(line, static_cast<size_t>(q - line)));
  }
  for (int r = 0; r < nr; ++r) w[kPTOT][static_cast<size_t>(r)] *= h;

  OutFile& plot = store.run.plot;
  plot.print_free({static_cast<int>(rows.size()), 1});
  // Each row in the layout 10(2X,E12.5), nine values.
  for (int r : rows) {
    const size_t e = static_cast<size_t>(r);
    if (w[kPSOIL][e] == 0.0) w[kPSOIL][e] = kPsoilZero;
    char* q = line;
    for (double v : {w[kDEPTH][e], w[kPTOT][e] / h, w[kPLOAD][e], w[kPGROSS][e], w[kPQUNI][e],
                     w[kPAPP][e], w[kPQS][e], w[kPWNET][e], w[kPCOH][e]}) {
      q = std::fill_n(q, 2, ' ');
      q = put_e12_5(q, v);
    }
    q = std::fill_n(q, 2, ' ');
    *q++ = '\n';
    plot.put(std::string_view(line, static_cast<size_t>(q - line)));
  }
  load_stations(store);
}

void load_specified_surcharges(Store& store) {
  SoilTables& s = store.soil;
  const double h = store.control.DX;
  const int n = s.NEP;
  store.run.work.assign(kEpWorkColumns,
                        std::vector<double>(static_cast<size_t>(std::max(n, 2000)), 0.0));
  auto& pqs = store.run.work[kPQS];
  for (int k = 0; k < n; ++k) {
    const double q = SURPRS(store, s.ZEP[k]);
    if (!std::isfinite(q)) surcharge_not_finite(store, s.ZEP[k]);
    pqs[static_cast<size_t>(k)] = q * s.WCUR;
    s.EPLOAD[k] = (s.PEP[k] + pqs[static_cast<size_t>(k)]) * h;
    if (!std::isfinite(s.EPLOAD[k])) {
      std::vector<InputValue> values = ground_values(store.control, s);
      values.push_back({"EPPOINT", k + 1, 1, s.PEP[k]});
      not_finite_end(values,
                     "the specified pressure with the listed surcharges is not a finite "
                     "number at depth " +
                         depth_text(s.ZEP[k], store.control.IUNIT));
    }
  }
}

}  // namespace korven
