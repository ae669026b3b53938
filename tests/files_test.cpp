// Output files: each print goes through the layout's text as it is at the
// time of the print, whatever the file has kept of earlier prints.
#include "engine/files.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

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

// Lines gather in blocks before they reach the file: a file of many blocks,
// written through layouts, whole texts and the field writers in turn, holds
// every line once and in the order written, the open line included.
TEST(OutFileTest, ManyBlocksArriveWholeAndInOrder) {
  const std::string path = testing::scratch_dir() + "/blocks.txt";
  OutFile file;
  ASSERT_TRUE(file.open(path));
  std::string expected;
  for (int i = 0; i < 6000; ++i) {
    const double x = 0.001 * i - 2.5;
    switch (i % 4) {
      case 0:
        file.print("I5,2(1X,1PE10.3)", {i, x, -x});
        expected += format("I5,2(1X,1PE10.3)", {i, x, -x});
        break;
      case 1:
        file.print("1X,20X,2F20.3", {x, 1.0e3 * x});
        expected += format("1X,20X,2F20.3", {x, 1.0e3 * x});
        break;
      case 2:
        file.put("a whole line\n");
        expected += "a whole line\n";
        break;
      default:
        file.write_int(6, i);
        file.write_blanks(2);
        file.write_text("end");
        file.end_line();
        expected += format("I6,2X,A,1X", {i, "end"});
        break;
    }
  }
  file.write_int(4, 7);
  file.close();
  expected += "   7 \n";
  EXPECT_GT(expected.size(), 2u * 65536u);
  EXPECT_EQ(testing::read_file(path), expected);
}

// A print that stops on a layout mistake leaves none of its text in the
// file; the prints before and after it are whole.
TEST(OutFileTest, PrintStoppedByALayoutMistakeLeavesNothing) {
  const std::string path = testing::scratch_dir() + "/mistake.txt";
  OutFile file;
  ASSERT_TRUE(file.open(path));
  file.print("I3", {1});
  EXPECT_THROW(file.print("'half a line',I3,Q5", {2, 3}), std::invalid_argument);
  file.print("I3", {4});
  file.close();
  EXPECT_EQ(testing::read_file(path), "  1\n  4\n");
}

// More layouts than the file keeps, each at an address of its own and each
// printed again right after the next one, also across the moment the file
// lets go of the layouts it has kept: every print reads its own text.
TEST(OutFileTest, ManyLayoutsEachPrintTheirOwnText) {
  const std::string path = testing::scratch_dir() + "/many-layouts.txt";
  std::vector<std::string> layouts;
  for (int i = 0; i < 1200; ++i) {
    layouts.push_back("I" + std::to_string(1 + i % 9) + ",'#" + std::to_string(i) + "'");
  }
  OutFile file;
  ASSERT_TRUE(file.open(path));
  std::string expected;
  auto print = [&](size_t i) {
    file.print(layouts[i], {static_cast<int>(i % 10)});
    expected += format(layouts[i], {static_cast<int>(i % 10)});
  };
  for (size_t i = 0; i < layouts.size(); ++i) {
    print(i);
    if (i > 0) print(i - 1);
  }
  file.close();
  EXPECT_EQ(testing::read_file(path), expected);
}

}  // namespace
}  // namespace korven
