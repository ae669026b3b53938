// Forces in tie backs, struts and wales, and restraint reactions, from the
// solved deflections.
#include <cmath>
#include <memory>
#include <ostream>

#include "engine/store.h"
#include "gtest/gtest.h"
#include "solver/support_results.h"

namespace korven {
namespace {

constexpr double kPi = 3.1415998935699463;  // 3.1416 in single precision

struct ForceCase {
  const char* name;
  int iunit;
  double spacing, wref;
  double per_station_to_support;  // factor from a station force to the force of one support
};
void PrintTo(const ForceCase& c, std::ostream* os) { *os << c.name; }

class SupportForces : public ::testing::TestWithParam<ForceCase> {};

// The force of one support is the station force times its spacing over the
// reference width: spacing in feet and WREF in inches in the English system.
TEST_P(SupportForces, SupportForceIsStationForceTimesSpacingOverWref) {
  const ForceCase& c = GetParam();
  const double theta = 20.0 * kPi / 180.0;
  const SupportForce f = support_force(c.iunit, 3.0e4, -150.0, theta, 0.004, c.spacing, c.wref);
  EXPECT_DOUBLE_EQ(f.hor, -150.0 - 3.0e4 * 0.004);
  EXPECT_DOUBLE_EQ(f.along, f.hor / std::cos(theta));
  EXPECT_NEAR(f.per_support, f.along * c.per_station_to_support, 1e-12 * std::fabs(f.along));

  const WaleForce w = wale_force(c.iunit, 2, f.hor, c.spacing, c.wref);
  EXPECT_NEAR(w.react, std::fabs(f.hor) * c.per_station_to_support, 1e-12 * w.react);
  EXPECT_NEAR(w.eqdl * c.spacing, w.react, 1e-12 * w.react);
}

INSTANTIATE_TEST_SUITE_P(Units, SupportForces,
                         ::testing::Values(ForceCase{"SiSpacingIsWref", 2, 1.5, 1.5, 1.0},
                                           ForceCase{"Si", 2, 2.5, 1.0, 2.5},
                                           ForceCase{"EnglishSpacingIsWref", 1, 1.0, 12.0, 1.0},
                                           ForceCase{"English", 1, 8.0, 12.0, 8.0},
                                           ForceCase{"EnglishNarrowReference", 1, 6.0, 24.0, 3.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WaleForces, MomentOfSimplySupportedAndContinuousWales) {
  for (int iunit : {1, 2}) {
    const double wref = iunit == 1 ? 12.0 : 1.0;  // a one-foot or one-meter reference
    const WaleForce simple = wale_force(iunit, 1, -400.0, 3.0, wref);
    const WaleForce continuous = wale_force(iunit, 0, -400.0, 3.0, wref);
    EXPECT_DOUBLE_EQ(simple.react, 1200.0);
    EXPECT_DOUBLE_EQ(simple.eqdl, 400.0);
    EXPECT_DOUBLE_EQ(simple.mmax, 400.0 * 9.0 / 8.0);
    EXPECT_DOUBLE_EQ(continuous.mmax, 400.0 * 9.0 / 10.0);
  }
  const WaleForce none = wale_force(2, 1, -400.0, 0.0, 1.0);
  EXPECT_EQ(none.eqdl, 0.0);
  EXPECT_EQ(none.mmax, 0.0);
}

TEST(RestraintForces, RowValuesTimesDeflectionAndSlope) {
  const RestraintForce f = restraint_force(100.0, 2.0e4, 0.03, -0.002);
  EXPECT_DOUBLE_EQ(f.force, 3.0);
  EXPECT_DOUBLE_EQ(f.moment, -40.0);
}

// A tie back at a station that does not move holds exactly its lock-off
// force, whatever the unit system, spacing and angle; a strut there holds nothing.
TEST(SUPRES, UnmovedTieBackCarriesItsPrestress) {
  for (int iunit : {1, 2}) {
    auto store = std::make_unique<Store>();
    ControlTables& c = store->control;
    c.IUNIT = iunit;
    c.WREF = iunit == 1 ? 12.0 : 1.0;
    c.KWALE = 1;
    const double spacing = 2.5, angle = 25.0, prestress = 4000.0;
    const double theta = angle * kPi / 180.0;
    const double sp = iunit == 1 ? 12.0 * spacing : spacing;  // spacing in the length unit
    store->rows.NSUP = 2;
    for (int k = 0; k < 2; ++k) {
      Support& s = store->rows.sup[k];
      s.STA = 3 + k;
      s.SPACING = spacing;
      s.THETA = theta;
      s.SSUP = 5.0e4;
      s.PRESTRESS = k == 0 ? prestress : 0.0;
      s.QSUP = -s.PRESTRESS * (c.WREF / sp) * std::cos(theta);
    }
    store->results.DEFL[3] = 0.0;
    store->results.DEFL[4] = 0.0;
    SUPRES(*store);
    const Support& tie = store->rows.sup[0];
    EXPECT_DOUBLE_EQ(tie.HFORCE, tie.QSUP);
    EXPECT_NEAR(tie.FSUP, -prestress, 1e-9 * prestress);
    EXPECT_NEAR(tie.WREACT, prestress * std::cos(theta), 1e-9 * prestress);
    EXPECT_NEAR(tie.WMOM, tie.WEQDL * spacing * spacing / 8.0, 1e-9 * tie.WMOM);
    EXPECT_EQ(store->rows.sup[1].FSUP, 0.0);
  }
}

// A support spaced at WREF in SI: the force of one support is the station force.
TEST(SUPRES, SpacingAtReferenceWidthGivesTheStationForce) {
  auto store = std::make_unique<Store>();
  store->control.IUNIT = 2;
  store->control.WREF = 2.0;
  store->rows.NSUP = 1;
  Support& s = store->rows.sup[0];
  s.STA = 5;
  s.SPACING = 2.0;
  s.THETA = 10.0 * kPi / 180.0;
  s.SSUP = 8.0e3;
  s.QSUP = -50.0;
  store->results.DEFL[5] = 0.01;
  SUPRES(*store);
  EXPECT_DOUBLE_EQ(s.HFORCE, -50.0 - 80.0);
  EXPECT_DOUBLE_EQ(s.FSUP, s.FSTA);
}

}  // namespace
}  // namespace korven
