// Tables reserved and zeroed as their entries are reached read as fixed
// zeroed tables: entries never written are zero, written ones keep their
// values, and references to entries survive later growth.
#include "engine/growing_table.h"

#include <gtest/gtest.h>

#include <array>

namespace korven {
namespace {

TEST(GrowingTable, ReadsAsAFixedZeroedTable) {
  GrowingTable<std::array<double, 4>, 50> t;
  const auto& view = t;
  EXPECT_EQ(view[49][3], 0.0) << "an entry never reached reads as zero";
  t[2][1] = 5.0;
  double& kept = t[2][1];
  t[40][0] = 7.0;  // reaching a later entry moves nothing
  EXPECT_EQ(&kept, &t[2][1]);
  EXPECT_EQ(kept, 5.0);
  for (int i : {0, 1, 3, 39, 41, 49}) {
    for (int k = 0; k < 4; ++k) EXPECT_EQ(view[i][k], 0.0) << i << " " << k;
  }
  GrowingTable<std::array<double, 4>, 50> copy = t;
  EXPECT_TRUE(copy == t);
  double& in_copy = copy[3][0];
  copy[45][2] = 1.0;
  EXPECT_EQ(&in_copy, &copy[3][0]) << "a copy keeps its room too";
  EXPECT_FALSE(copy == t);
  GrowingTable<std::array<double, 4>, 50> empty;
  t[2][1] = 0.0;
  t[40][0] = 0.0;
  EXPECT_TRUE(empty == t) << "entries not reached compare as zero";
}

}  // namespace
}  // namespace korven
