// Tie backs and struts as springs and loads on their station, in both unit
// systems.
#include <cmath>
#include <memory>

#include "engine/store.h"
#include "gtest/gtest.h"
#include "solver/supports.h"

namespace korven {
namespace {

struct SpringCase {
  const char* name;
  int iunit;
  double wref;
  Support sup;        // record fields
  double s_over_cos;  // expected stiffness / cos(theta)
  double q_over_cos;  // expected prestress load / cos(theta)
};

class SupportSpring : public ::testing::TestWithParam<SpringCase> {};

Support record(double depth, double area, double emod, double ulen, double angle, double spacing,
               double prestress) {
  Support s;
  s.DEPTH = depth;
  s.AREA = area;
  s.EMOD = emod;
  s.ULEN = ulen;
  s.ANGLE = angle;
  s.SPACING = spacing;
  s.PRESTRESS = prestress;
  return s;
}

TEST_P(SupportSpring, StiffnessCarriesCosineOnce) {
  const SpringCase& c = GetParam();
  auto st = std::make_unique<Store>();
  st->control.IUNIT = c.iunit;
  st->control.WREF = c.wref;
  Support s = c.sup;
  support_spring(*st, s);
  const double cs = std::cos(c.sup.ANGLE * 3.1415998935699463 / 180.0);
  EXPECT_DOUBLE_EQ(s.THETA, c.sup.ANGLE * 3.1415998935699463 / 180.0);
  EXPECT_NEAR(s.SSUP, c.s_over_cos * cs, 1e-12 * std::fabs(c.s_over_cos));
  EXPECT_NEAR(s.QSUP, c.q_over_cos * cs, 1e-12 * std::fabs(c.q_over_cos) + 1e-300);
}

INSTANTIATE_TEST_SUITE_P(
    Units, SupportSpring,
    ::testing::Values(
        // SI: A E cos / ((s/WREF) L); Q = -F (WREF/s) cos.
        SpringCase{"si", 2, 1.0, record(3, 0.001, 2e8, 10, 15, 2, 300), 1e4, -150},
        // Spacing equal to WREF: A E cos / L and -F cos.
        SpringCase{"si_spacing_wref", 2, 2.5, record(3, 0.001, 2e8, 10, 15, 2.5, 300), 2e4, -300},
        // English: lengths in ft, WREF in in: A E cos / (12 L (12 s / WREF)).
        SpringCase{"english", 1, 12.0, record(10, 1.5, 29e6, 20, 30, 8, 1e5), 22656.25, -12500},
        SpringCase{"english_strut", 1, 24.0, record(4, 10, 29e6, 30, 0, 6, 0), 1e7 * 29 / 360 / 3,
                   0}),
    [](const ::testing::TestParamInfo<SpringCase>& info) { return std::string(info.param.name); });

TEST(SupportSpring, AngleUsesSinglePrecisionPi) {
  auto st = std::make_unique<Store>();
  st->control.IUNIT = 2;
  st->control.WREF = 1.0;
  Support s = record(3, 1, 1, 1, 60, 1, 0);
  support_spring(*st, s);
  EXPECT_DOUBLE_EQ(s.SSUP, std::cos(60 * 3.1415998935699463 / 180.0));
  EXPECT_GT(std::fabs(s.SSUP - 0.5), 1e-7);  // not the cosine of exactly 60 degrees
}

}  // namespace
}  // namespace korven
