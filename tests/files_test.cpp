// Output files: each print goes through the layout's text as it is at the
// time of the print, whatever the file has kept of earlier prints.
#include "engine/files.h"

#include <gtest/gtest.h>

#include <string>

#include "run_case.h"

namespace korven {
namespace {

// The file keeps each layout it has read by the address of its text: a
// layout built at run time in the same buffer with other text must be read
// again, and a literal printed again reads as before.
TEST(OutFileTest, LayoutTextChangedInPlaceIsReadAgain) {
  const std::string path = testing::scratch_dir() + "/layouts.txt";
  OutFile file;
  ASSERT_TRUE(file.open(path));
  std::string layout = "I3,1X,I3";
  file.print(layout, {1, 2});
  layout.replace(0, layout.size(), "I2,1X,I2");
  file.print(layout, {3, 4});
  file.print("F5.1", {1.5});
  layout.replace(0, layout.size(), "3I2");
  file.print(layout, {5, 6, 7});
  file.print("F5.1", {2.5});
  file.close();
  EXPECT_EQ(testing::read_file(path), "  1   2\n 3  4\n  1.5\n 5 6 7\n  2.5\n");
}

}  // namespace
}  // namespace korven
