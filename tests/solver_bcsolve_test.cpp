// The difference-equation recursion against a direct dense solve of the same
// equations, the specified-point checks and the derived results.
#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "engine/run_end.h"
#include "gtest/gtest.h"
#include "solver/bcsolve.h"
#include "solver_fixture_test.h"

namespace korven {
namespace {

using testing::add_point;
using testing::make_wall;
using testing::max_abs;

// Coefficients of the difference equation of station j on Y(j-2..j+2), and
// its right-hand side.
struct Row {
  double k[5];
  double f;
};

// Builds row j from EI at j-1, j and j+1, from the axial load P and rotational spring R at the two
// neighbours, from the spring SW on the diagonal, and from the load QW and the couples T on the
// right. Because it reads j-1 and j+1, the station arrays must reach one station past each row
// used.
Row difference_row(const Store& s, int j) {
  const StationArrays& st = s.stations;
  const double h = s.control.DX;
  const double fm = st.EI[j - 1], f0 = st.EI[j], fp = st.EI[j + 1];
  // gm and gp weigh the neighbour's axial load and rotational spring by h/4. Each is taken off an
  // outer coefficient and added to the diagonal. For example, with h = 0.5, P = -40 and R = 0, gm
  // = 0.125 * (0.5 * -40) = -2.5.
  const double gm = 0.25 * h * (h * st.P[j - 1] + st.R[j - 1]);
  const double gp = 0.25 * h * (h * st.P[j + 1] + st.R[j + 1]);
  Row r;
  r.k[0] = fm - gm;
  r.k[1] = -2 * (fm + f0);
  r.k[2] = fm + 4 * f0 + fp + h * h * h * st.SW[j] + gm + gp;
  r.k[3] = -2 * (f0 + fp);
  r.k[4] = fp - gp;
  // A couple enters the rows on either side of its station with opposite signs. With T[5] = 5, row
  // 4 gets T[3] - T[5] = -5, so f rises by 2.5 h^2, and row 6 gets T[5] - T[7] = 5, so f falls by
  // 2.5 h^2.
  r.f = h * h * h * st.QW[j] - 0.5 * h * h * (st.T[j - 1] - st.T[j + 1]);
  return r;
}

// Deflections of stations -1..NINC+1 from a dense solve of the difference
// equations with the rows of the specified points replaced.
std::vector<double> dense_solve(const Store& s) {
  const int ninc = s.control.NINC;
  const double h = s.control.DX;
  // There are NINC+3 unknowns, for stations -1..NINC+1. col() shifts station -1 to column 0, and
  // the extra column n carries the right-hand side.
  const int n = ninc + 3;
  auto col = [](int j) { return j + 1; };
  std::vector<std::vector<double>> a(n, std::vector<double>(n + 1, 0.0));
  auto put_row = [&](std::vector<double>& out, int j, double scale) {
    const Row r = difference_row(s, j);
    for (int q = 0; q < 5; ++q) {
      const int jj = j - 2 + q;
      // Near the ends a row reaches stations -3, -2, NINC+2 or NINC+3, which have no unknown here.
      // Their coefficients must already be zero, or the dense system would drop terms that the
      // recursion keeps.
      if (jj < -1 || jj > ninc + 1) {
        EXPECT_EQ(r.k[q], 0.0) << "station " << j << " reaches station " << jj;
        continue;
      }
      out[col(jj)] += scale * r.k[q];
    }
    out[n] += scale * r.f;
  };
  // The row of station j is stored at a[col(j)], so the specified points below can find the rows
  // they replace by station.
  for (int j = -1; j <= ninc + 1; ++j) put_row(a[col(j)], j, 1.0);
  const ControlTables& c = s.control;
  for (int i = 0; i < c.NSPEC; ++i) {
    const int st = c.STA[i];
    // Cases of 2 and above carry a slope. The row of st+1 becomes the sum of the equations of st-1
    // and st+1. The row of st-1 becomes the central-difference slope (y(st+1) - y(st-1)) / (2h) =
    // SSPEC. put_row recomputes each equation from the station data, so overwriting a[col(st-1)]
    // afterwards does not disturb the sum.
    if (c.SPCASE[i] >= 2) {
      std::vector<double>& sum = a[col(st + 1)];
      std::fill(sum.begin(), sum.end(), 0.0);
      put_row(sum, st - 1, 1.0);
      put_row(sum, st + 1, 1.0);
      std::vector<double>& slope = a[col(st - 1)];
      std::fill(slope.begin(), slope.end(), 0.0);
      slope[col(st + 1)] = 1.0 / (2 * h);
      slope[col(st - 1)] = -1.0 / (2 * h);
      slope[n] = c.SSPEC[i];
    }
    // Every case except 2 fixes a deflection, so cases 3 and 7 fix both a deflection and a slope.
    // This row replaces the station's own equation with y(st) = YSPEC.
    if (c.SPCASE[i] != 2) {
      std::vector<double>& row = a[col(st)];
      std::fill(row.begin(), row.end(), 0.0);
      row[col(st)] = 1.0;
      row[n] = c.YSPEC[i];
    }
  }
  // Gaussian elimination with partial pivoting.
  for (int p = 0; p < n; ++p) {
    // Partial pivoting takes the largest magnitude in column p from row p down. The whole row is
    // swapped, right-hand side included.
    int best = p;
    for (int r = p + 1; r < n; ++r) {
      if (std::fabs(a[r][p]) > std::fabs(a[best][p])) best = r;
    }
    std::swap(a[p], a[best]);
    for (int r = p + 1; r < n; ++r) {
      const double f = a[r][p] / a[p][p];
      // A zero multiplier means the row already has nothing in this column, so the subtraction is
      // skipped.
      if (f == 0.0) continue;
      for (int q = p; q <= n; ++q) a[r][q] -= f * a[p][q];
    }
  }
  std::vector<double> y(n);
  // Back substitution; y[p] is the deflection of station p-1.
  for (int p = n - 1; p >= 0; --p) {
    double v = a[p][n];
    for (int q = p + 1; q < n; ++q) v -= a[p][q] * y[q];
    y[p] = v / a[p][p];
  }
  return y;
}

// The solver reads the working loads QW and SW, while the setups fill Q and S. This copies them
// over stations -1..NINC+1 before each solve.
void working_copies(Store& s) {
  StationArrays& st = s.stations;
  for (int j = -1; j <= s.control.NINC + 1; ++j) {
    st.QW[j] = st.Q[j];
    st.SW[j] = st.S[j];
  }
}

void fill(StationArray<double>& arr, int a, int b, double v) {
  for (int j = a; j <= b; ++j) arr[j] = v;
}

struct DenseCase {
  const char* name;
  int ninc;
  std::function<void(Store&)> setup;
};

// Each case is applied to a wall from make_wall(ninc, 0.5, 1e5). It adds loads, springs, couples
// and specified points, and is then solved both by BCSOLVE and by the dense solve.
const DenseCase kDenseCases[] = {
    {"springs below, varying rigidity", 20,
     [](Store& s) {
       for (int j = 0; j <= 20; ++j) s.stations.EI[j] = 1e5 * (1 + 0.02 * j);
       fill(s.stations.S, 10, 20, 2000.0);
       fill(s.stations.Q, 0, 9, 2.0);
       s.stations.Q[0] = 10.0;
     }},
    {"deflections", 20,
     [](Store& s) {
       fill(s.stations.Q, 0, 20, 3.0);
       // The arguments after the store are case, station, deflection and slope. Case 0 at the tip
       // fixes a deflection just as case 1 does.
       add_point(s, 1, 0, 0.002, 0.0);
       add_point(s, 1, 12, 0.0, 0.0);
       add_point(s, 0, 20, -0.001, 0.0);
     }},
    {"slopes at both ends", 24,
     [](Store& s) {
       fill(s.stations.S, 8, 24, 1500.0);
       s.stations.Q[0] = 20.0;
       add_point(s, 2, 0, 0.001, 0.0);
       add_point(s, 2, 24, 0.0, 0.0);
     }},
    {"deflection and slope held at the tip", 16,
     [](Store& s) {
       s.stations.Q[0] = 15.0;
       add_point(s, 3, 16, 0.0, 0.0);
     }},
    {"deflection and slope in the middle", 20,
     [](Store& s) {
       fill(s.stations.Q, 0, 20, 1.0);
       s.stations.Q[20] = -5.0;
       // Case 7 takes both the deflection branch and the slope branch of dense_solve, so station
       // 10 is held at 0.003 with slope -0.0005.
       add_point(s, 7, 10, 0.003, -0.0005);
     }},
    {"axial load, couples, rotational springs", 30,
     [](Store& s) {
       fill(s.stations.P, 0, 30, -40.0);
       fill(s.stations.S, 20, 30, 800.0);
       fill(s.stations.R, 15, 18, 1000.0);
       s.stations.T[5] = 5.0;
       s.stations.T[22] = -3.0;
       fill(s.stations.Q, 0, 12, 4.0);
       add_point(s, 2, 3, 0.002, 0.0);
       add_point(s, 1, 10, 0.001, 0.0);
       add_point(s, 3, 17, 0.0, 0.0);
       add_point(s, 1, 30, 0.0, 0.0);
     }},
    {"tension and deflections beyond the ends", 18,
     [](Store& s) {
       fill(s.stations.P, 0, 18, 60.0);
       fill(s.stations.S, 6, 12, 500.0);
       s.stations.T[0] = 2.0;
       s.stations.Q[9] = 8.0;
       // Stations -1 and NINC+1 are the fictitious end stations; the point checks accept
       // deflections there.
       add_point(s, 1, -1, 0.001, 0.0);
       add_point(s, 1, 19, 0.0, 0.0);
     }},
};

TEST(SolverRecursion, EqualsDenseSolveOfTheSameEquations) {
  for (const DenseCase& dc : kDenseCases) {
    SCOPED_TRACE(dc.name);
    auto s = make_wall(dc.ninc, 0.5, 1e5);
    dc.setup(*s);
    working_copies(*s);
    BCSOLVE(*s);
    const std::vector<double> yd = dense_solve(*s);
    const int ninc = dc.ninc;
    double scale = 0.0;
    // The tolerance scales with the largest dense deflection, so cases with small deflections are
    // compared just as strictly. Requiring scale > 0 rejects a case that moves nothing.
    for (double v : yd) scale = std::fmax(scale, std::fabs(v));
    ASSERT_GT(scale, 0.0);
    for (int j = -1; j <= ninc + 1; ++j) {
      EXPECT_NEAR(s->stations.Y[j], yd[j + 1], 1e-9 * scale) << "station " << j;
    }
    // The specified conditions hold to rounding.
    const ControlTables& c = s->control;
    const StationArray<double>& y = s->stations.Y;
    for (int i = 0; i < c.NSPEC; ++i) {
      const int st = c.STA[i];
      // Exact equality holds because the recursion gives such a station AR = YSPEC and BR = CR =
      // 0, so back substitution returns YSPEC unchanged.
      if (c.SPCASE[i] != 2) {
        EXPECT_EQ(y[st], c.YSPEC[i]) << "point " << i + 1;
      }
      if (c.SPCASE[i] >= 2) {
        EXPECT_NEAR((y[st + 1] - y[st - 1]) / (2 * c.DX), c.SSPEC[i], 1e-12) << "point " << i + 1;
      }
    }
  }
}

// The recursion written row by row from the station arrays, as first built:
// the solver, which carries its rows in registers, must give the same bits.
struct ReferenceSolve {
  // For each station the recursion gives y(j) = AR + BR * y(j+1) + CR * y(j+2).
  std::vector<double> y, ar, br, cr;  // stations -1..NINC+1
  SolveCounts counts;
};

ReferenceSolve reference_recursion(const Store& s) {
  const ControlTables& c = s.control;
  const StationArrays& st = s.stations;
  const int ninc = c.NINC;
  const double h = c.DX;
  const double h2 = h * h;
  const double h3 = h2 * h;
  // The arrays run from -3 to NINC+3, so the j-2 reads at the top and the j+2 reads at the foot
  // land on zeros.
  const int n = ninc + 7;  // stations -3..NINC+3
  std::vector<double> AR(n, 0.0), BR(n, 0.0), CR(n, 0.0), Y(n, 0.0);
  auto at = [](int j) { return static_cast<size_t>(j + 3); };
  // Y starts as the previous deflections, so that each station's change can be counted during back
  // substitution.
  for (int j = -3; j <= ninc + 3; ++j) Y[at(j)] = st.Y[j];
  int ip = 0;
  double a3 = 0.0, b3 = 0.0, c3 = 0.0, m3 = 0.0;
  for (int j = -1; j <= ninc + 1; ++j) {
    const double fm = st.EI[j - 1], f0 = st.EI[j], fp = st.EI[j + 1];
    const double gm = 0.25 * h * (h * st.P[j - 1] + st.R[j - 1]);
    const double gp = 0.25 * h * (h * st.P[j + 1] + st.R[j + 1]);
    const double ea = fm - gm;
    const double eb = -2.0 * (fm + f0);
    const double ec = fm + 4.0 * f0 + fp + h3 * st.SW[j] + gm + gp;
    const double ed = -2.0 * (f0 + fp);
    const double ee = fp - gp;
    const double ef = h3 * st.QW[j] - 0.5 * h2 * (st.T[j - 1] - st.T[j + 1]);
    // d and e fold the recursions of the two stations above into this row. m = -1/e, but it is 0
    // when e is 0, so such a station gets zero coefficients instead of a division by zero.
    const double d = ea * BR[at(j - 2)] + eb;
    const double e = d * BR[at(j - 1)] + ea * CR[at(j - 2)] + ec;
    const double m = e == 0.0 ? 0.0 : -1.0 / e;
    const double cc = m * ee;
    const double bb = m * (d * CR[at(j - 1)] + ed);
    const double aa = m * (d * AR[at(j - 1)] + ea * AR[at(j - 2)] - ef);
    // ETYPE 2 fixes a deflection and moves to the next point. ETYPE 3 stores the row's elimination
    // terms and replaces the row by y(j) = y(j+2) - 2h*SSPEC, which holds the slope across station
    // j+1. Cases 3 and 4 leave ip unchanged and only case 5 advances it, so a run of 3, 4 and 5
    // reads a single point's values.
    switch (st.ETYPE[j]) {
      case 2:
        AR[at(j)] = c.YSPEC[ip++];
        BR[at(j)] = CR[at(j)] = 0.0;
        break;
      case 3:
        a3 = aa, b3 = bb, c3 = cc, m3 = m;
        AR[at(j)] = -2.0 * h * c.SSPEC[ip];
        BR[at(j)] = 0.0;
        CR[at(j)] = 1.0;
        break;
      case 4:
        AR[at(j)] = c.YSPEC[ip];
        BR[at(j)] = CR[at(j)] = 0.0;
        break;
      case 5: {
        const double r = m3 == 0.0 ? 0.0 : m / m3;
        const double t = r * (c3 - 1.0 + BR[at(j - 1)] * b3);
        // When t is 1, g is set to 0 rather than dividing by zero.
        const double g = t == 1.0 ? 0.0 : 1.0 / (1.0 - t);
        CR[at(j)] = g * cc;
        BR[at(j)] = g * (bb + r * CR[at(j - 1)] * b3);
        AR[at(j)] = g * (aa + r * (2.0 * h * c.SSPEC[ip] + a3 + AR[at(j - 1)] * b3));
        ++ip;
        break;
      }
      default:
        AR[at(j)] = aa, BR[at(j)] = bb, CR[at(j)] = cc;
    }
  }
  ReferenceSolve ref;
  // Back substitution starts from zero deflection two stations past NINC+1.
  Y[at(ninc + 2)] = Y[at(ninc + 3)] = 0.0;
  for (int j = ninc + 1; j >= -1; --j) {
    const double y = AR[at(j)] + BR[at(j)] * Y[at(j + 1)] + CR[at(j)] * Y[at(j + 2)];
    // Only the real stations 0..NINC are counted: changes over TOLDEF, the largest change, and
    // deflections beyond DEFMAX.
    if (j >= 0 && j <= ninc) {
      const double change = std::fabs(y - Y[at(j)]);
      if (change > c.TOLDEF) ++ref.counts.notclosed;
      if (change > ref.counts.maxchange) ref.counts.maxchange = change;
      if (std::fabs(y) > c.DEFMAX) ++ref.counts.exceeded;
    }
    Y[at(j)] = y;
  }
  for (int j = -1; j <= ninc + 1; ++j) {
    ref.y.push_back(Y[at(j)]);
    ref.ar.push_back(AR[at(j)]);
    ref.br.push_back(BR[at(j)]);
    ref.cr.push_back(CR[at(j)]);
  }
  return ref;
}

TEST(SolverRecursion, SameBitsAsTheRowByRowRecursion) {
  // A fixed seed makes the perturbed values, and so the compared bits, repeatable.
  std::mt19937_64 gen(4242);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (const DenseCase& dc : kDenseCases) {
    SCOPED_TRACE(dc.name);
    auto s = make_wall(dc.ninc, 0.5, 1e5);
    dc.setup(*s);
    working_copies(*s);
    // Irregular values everywhere, so that no term can be dropped or
    // reordered without changing some bit.
    StationArrays& st = s->stations;
    for (int j = 0; j <= dc.ninc; ++j) {
      st.EI[j] *= 1.0 + 0.3 * u(gen);
      st.P[j] += 30.0 * u(gen);
      st.R[j] += 200.0 * (1.0 + u(gen));
      st.T[j] += u(gen);
      st.QW[j] += u(gen);
      st.SW[j] += 500.0 * (1.0 + u(gen));
      // Random starting deflections give the change counts and maxchange something to measure.
      st.Y[j] = 1e-3 * u(gen);
    }
    for (int i = 0; i < s->control.NSPEC; ++i) {
      s->control.YSPEC[i] += 1e-3 * u(gen);
      s->control.SSPEC[i] += 1e-4 * u(gen);
    }
    s->control.TOLDEF = 1e-4;
    s->control.DEFMAX = 1e-3;
    const ReferenceSolve ref = reference_recursion(*s);
    const SolveCounts counts = BCSOLVE(*s);
    EXPECT_EQ(counts.notclosed, ref.counts.notclosed);
    EXPECT_EQ(counts.exceeded, ref.counts.exceeded);
    // maxchange must match exactly, not just to a tolerance.
    EXPECT_EQ(counts.maxchange, ref.counts.maxchange);
    for (int j = -1; j <= dc.ninc + 1; ++j) {
      const size_t k = static_cast<size_t>(j + 1);
      EXPECT_EQ(st.Y[j], ref.y[k]) << "station " << j;
      EXPECT_EQ(st.AR[j], ref.ar[k]) << "station " << j;
      EXPECT_EQ(st.BR[j], ref.br[k]) << "station " << j;
      EXPECT_EQ(st.CR[j], ref.cr[k]) << "station " << j;
    }
  }
}

// Without rigidity or springs nothing resists a motion of the wall: unloaded
// it stays at rest (zero or the specified deflections); loaded, nothing
// holds it and the solve ends the run.
TEST(SolverRecursion, ZeroRigidityGivesZeroOrSpecifiedDeflections) {
  // Rigidity is zero and there are no springs or loads, so only the specified points set any
  // deflection.
  auto s = make_wall(10, 1.0, 0.0);
  add_point(*s, 1, 4, 0.25, 0.0);
  add_point(*s, 2, 8, 0.0, 0.01);
  working_copies(*s);
  BCSOLVE(*s);
  const StationArray<double>& y = s->stations.Y;
  EXPECT_EQ(y[4], 0.25);
  // With h = 1, the central difference over stations 7 and 9 is the slope at 8.
  EXPECT_NEAR((y[9] - y[7]) / 2.0, 0.01, 1e-15);
  for (int j : {-1, 0, 1, 2, 3, 5, 6, 10, 11}) EXPECT_EQ(y[j], 0.0) << "station " << j;
}

TEST(SolverRecursion, ZeroRigidityUnderLoadIsNotHeld) {
  auto s = make_wall(10, 1.0, 0.0);
  fill(s->stations.Q, 0, 10, 5.0);
  add_point(*s, 1, 4, 0.25, 0.0);
  working_copies(*s);
  try {
    BCSOLVE(*s);
    FAIL() << "a loaded wall without rigidity or springs was solved";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.kind, RunEnd::Kind::NotHeld);
    EXPECT_NE(end.message.find("not held"), std::string::npos) << end.message;
  }
}

// The first solve starts from the initial deflections, so each station moving more than TOLDEF
// counts as not closed. A second solve from the first result changes nothing, but the exceedances
// remain.
TEST(SolverRecursion, CountsChangesAndExceedances) {
  auto s = make_wall(10, 1.0, 1e4);
  s->stations.Q[0] = 10.0;
  add_point(*s, 3, 10, 0.0, 0.0);
  working_copies(*s);
  s->control.TOLDEF = 1e-3;
  s->control.DEFMAX = 0.05;
  const SolveCounts first = BCSOLVE(*s);
  const StationArray<double>& y = s->stations.Y;
  int moved = 0, beyond = 0;
  for (int j = 0; j <= 10; ++j) {
    moved += std::fabs(y[j]) > 1e-3;
    beyond += std::fabs(y[j]) > 0.05;
  }
  EXPECT_GT(moved, 0);
  EXPECT_GT(beyond, 0);
  EXPECT_EQ(first.notclosed, moved);
  EXPECT_EQ(first.exceeded, beyond);
  EXPECT_DOUBLE_EQ(first.maxchange, max_abs(y, 0, 10));
  const SolveCounts again = BCSOLVE(*s);
  EXPECT_EQ(again.notclosed, 0);
  EXPECT_EQ(again.exceeded, beyond);
  EXPECT_LT(again.maxchange, 1e-12);
}

// A cantilever held at its foot by a specified deflection and slope, with a
// load at its top: the top deflection approaches P L^3 / (3 EI), the error
// shrinking in proportion to h.
TEST(SolverRecursion, CantileverConvergesToClosedFormWithOrderH) {
  const double length = 10.0, ei = 2e4, load = 7.0;
  // Worked value: 7 * 10^3 / (3 * 2e4) = 0.11667.
  const double exact = load * length * length * length / (3 * ei);
  std::vector<double> errors;
  for (int ninc : {20, 40, 80, 160}) {
    auto s = make_wall(ninc, length / ninc, ei);
    s->stations.Q[0] = load;
    add_point(*s, 3, ninc, 0.0, 0.0);
    working_copies(*s);
    BCSOLVE(*s);
    errors.push_back(std::fabs(s->stations.Y[0] - exact) / exact);
  }
  EXPECT_LT(errors[1], 0.03);
  EXPECT_LT(errors[2], 0.015);
  // Each refinement halves h, so error ratios between 0.4 and 0.6 show first-order convergence.
  for (size_t i = 1; i < errors.size(); ++i) {
    const double ratio = errors[i] / errors[i - 1];
    EXPECT_GT(ratio, 0.4) << "refinement " << i;
    EXPECT_LT(ratio, 0.6) << "refinement " << i;
  }
}

struct PointCase {
  const char* name;
  // Each point is given as {case, station}.
  std::vector<std::vector<double>> points;  // case, station
  bool ok;
  const char* mentions;  // text the message must hold
};

const PointCase kPointCases[] = {
    {"deflections at both fictitious end stations", {{1, -1}, {1, 21}}, true, ""},
    {"slopes at the top and the tip", {{2, 0}, {3, 20}}, true, ""},
    {"slope two stations from a deflection", {{2, 5}, {1, 7}}, true, ""},
    {"slopes three stations apart", {{2, 5}, {2, 8}}, true, ""},
    {"deflection below the fictitious station", {{1, 22}}, false, "station 22"},
    {"deflection above the fictitious station", {{0, -2}}, false, "station -2"},
    {"slope at the fictitious station above the top", {{2, -1}}, false, "station -1"},
    {"slope below the tip", {{3, 21}}, false, "station 21"},
    {"deflection next to a slope", {{1, 4}, {2, 5}}, false, "station 5"},
    {"slopes two stations apart", {{2, 5}, {2, 7}}, false, "station 7"},
    {"deflection and slope one station apart", {{3, 5}, {1, 6}}, false, "station 6"},
    {"two deflections at one station", {{1, 5}, {1, 5}}, false, "point 2"},
};

TEST(SolverPoints, RejectsPointsTheRecursionCannotHonour) {
  for (const PointCase& pc : kPointCases) {
    SCOPED_TRACE(pc.name);
    auto s = make_wall(20, 1.0, 1e4);
    for (const auto& p : pc.points) {
      // Only the case and station are set; the checks in these cases turn on placement alone.
      s->control.SPCASE[s->control.NSPEC] = static_cast<int>(p[0]);
      s->control.STA[s->control.NSPEC] = static_cast<int>(p[1]);
      ++s->control.NSPEC;
    }
    if (pc.ok) {
      EXPECT_NO_THROW(check_specified_points(*s));
      continue;
    }
    try {
      check_specified_points(*s);
      ADD_FAILURE() << "accepted";
    } catch (const RunEnd& end) {
      EXPECT_EQ(end.kind, RunEnd::Kind::InputError);
      EXPECT_NE(end.message.find(pc.mentions), std::string::npos) << end.message;
    }
  }
}

TEST(SolverDerived, SlopeMomentShearNetForceFromDeflections) {
  auto s = make_wall(12, 0.5, 3e3);
  // A different EI at station 3 shows that the moment uses each station's own rigidity.
  s->stations.EI[3] = 6e3;
  s->stations.Q[0] = 4.0;
  add_point(*s, 3, 12, 0.0, 0.0);
  working_copies(*s);
  for (int j = 0; j <= 12; ++j) s->stations.SOIL_REACT[j] = 0.1 * j;
  BCSOLVE(*s);
  BCDERIV(*s);
  const StationArray<double>& y = s->stations.Y;
  const ResultTables& r = s->results;
  const double h = 0.5;
  // The moment is EI times the central second difference of the deflection.
  auto moment = [&](int j) {
    return s->stations.EI[j] * (y[j - 1] - 2 * y[j] + y[j + 1]) / (h * h);
  };
  for (int j = 0; j <= 12; ++j) {
    EXPECT_DOUBLE_EQ(r.DEPTH[j], j * h);
    EXPECT_EQ(r.DEFL[j], y[j]);
    EXPECT_DOUBLE_EQ(r.SLOPE[j], (y[j + 1] - y[j - 1]) / (2 * h));
    EXPECT_DOUBLE_EQ(r.XMOM[j], moment(j));
    EXPECT_EQ(r.EIR[j], s->stations.EI[j]);
    EXPECT_EQ(r.SOILR[j], 0.1 * j);
  }
  // Inside the wall, shear and net force are central differences of the moment; station 0 is
  // checked below with a one-sided difference.
  for (int j = 1; j <= 11; ++j) {
    EXPECT_NEAR(r.SHEAR[j], (moment(j + 1) - moment(j - 1)) / (2 * h), 1e-9) << j;
    EXPECT_NEAR(r.NETF[j], (moment(j - 1) - 2 * moment(j) + moment(j + 1)) / h, 1e-9) << j;
  }
  EXPECT_NEAR(r.SHEAR[0], (moment(1) - moment(0)) / h, 1e-9);
  // Free top: no moment, the load comes back as the net force of station 0,
  // the foot holds it.
  EXPECT_EQ(r.XMOM[-1], 0.0);
  // The top load of 4 returns as the net force at station 0, and the held foot takes -4.
  EXPECT_NEAR(r.NETF[0], 4.0, 1e-9);
  EXPECT_NEAR(r.NETF[12], -4.0, 1e-9);
  // Inside the wall the moment is the load times the lever arm.
  for (int j = 2; j <= 10; ++j) EXPECT_NEAR(r.XMOM[j], 4.0 * j * h, 1e-6) << j;
  // Beyond the tip the slope is kept and the moment is 0.
  EXPECT_EQ(r.XMOM[13], 0.0);
  EXPECT_DOUBLE_EQ(r.SLOPE[13], (y[14] - y[12]) / (2 * h));
}

// After the first BCDERIV the top shear differs from Q[0]. Once rows.NROW is set to 1, it equals
// the load of 3 exactly.
TEST(SolverDerived, ShearAtTheTopIsTheLoadWhenALoadRowLeftItsCoupleEntryUnwritten) {
  auto s = make_wall(10, 1.0, 1e4);
  s->stations.Q[0] = 3.0;
  s->stations.Q[1] = 2.0;
  add_point(*s, 3, 10, 0.0, 0.0);
  working_copies(*s);
  BCSOLVE(*s);
  BCDERIV(*s);
  const double computed = s->results.SHEAR[0];
  EXPECT_NE(computed, 3.0);
  s->rows.NROW = 1;
  BCDERIV(*s);
  EXPECT_EQ(s->results.SHEAR[0], 3.0);
}

}  // namespace
}  // namespace korven
