// The named input from the command line, as a new user meets it: korven new,
// check, run of a TOML file, convert both ways, reference and schema.
#include <string>

#include "cli_run.h"
#include "gtest/gtest.h"
#include "nlohmann/json.hpp"

namespace korven::testing {
namespace {

size_t count_of(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A new user: a template in SI, checked and run to completion; the same
// file with the excavation typed in millimetres is flagged at its line and
// key on the check and on the run, and the run record keeps the warning.
TEST(CliNamed, ATemplateChecksAndRunsAndAWrongUnitIsFlagged) {
  const std::string dir = cli_scratch();
  ASSERT_EQ(korven_cli("new anchored --si -o " + dir + "/wall.toml").code, 0);
  EXPECT_NE(korven_cli("new anchored --si -o " + dir + "/wall.toml").code, 0)
      << "an existing file is not overwritten without --force";
  const CliResult check = korven_cli("check " + dir + "/wall.toml");
  EXPECT_EQ(check.code, 0) << check.out;
  EXPECT_NE(check.out.find("excavation: 6.00 m"), std::string::npos) << check.out;
  EXPECT_NE(check.out.find("no warnings"), std::string::npos) << check.out;
  const CliResult run = korven_cli("run " + dir + "/wall.toml");
  EXPECT_EQ(run.code, 0) << run.out;
  EXPECT_NE(run.out.find("ANALYSIS COMPLETED"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("warning"), std::string::npos) << run.out;

  std::string toml = read_file(dir + "/wall.toml");
  const size_t at = toml.find("free_height = 6.0");
  ASSERT_NE(at, std::string::npos);
  toml.replace(at, 17, "free_height = 6000.0");
  write_file(dir + "/deep.toml", toml);
  const CliResult warned = korven_cli("check " + dir + "/deep.toml");
  EXPECT_NE(warned.out.find("deep.toml:"), std::string::npos) << warned.out;
  EXPECT_NE(warned.out.find("soil.free_height: the free height 6000.00 m lies below the wall tip"),
            std::string::npos)
      << warned.out;
  const CliResult stderr_only = korven_cli("run " + dir + "/deep.toml", "2>&1 >/dev/null");
  EXPECT_EQ(count_of(stderr_only.out, "korven: warning: "), 1u) << stderr_only.out;
  const nlohmann::json record = nlohmann::json::parse(read_file(dir + "/deep/deep.summary.json"));
  ASSERT_EQ(record.at("warnings").size(), 1u);
  EXPECT_NE(record.at("named_input").get<std::string>().find("deep.toml"), std::string::npos);
}

// A golden case converted to TOML and JSON runs to the same report, plot
// data and monitoring file as its classic records; converted back to
// records it runs the same again.
TEST(CliNamed, ConvertedInputsRunToTheSameFiles) {
  const std::string dir = cli_scratch();
  write_file(dir + "/wall.dat", read_file(golden_input("generated-anchored")));
  ASSERT_EQ(korven_cli("run " + dir + "/wall.dat --out " + dir + "/classic").code, 0);
  ASSERT_EQ(korven_cli("convert " + dir + "/wall.dat --to toml -o " + dir + "/wall.toml").code, 0);
  ASSERT_EQ(korven_cli("convert " + dir + "/wall.toml --to json -o " + dir + "/wall.json").code, 0);
  ASSERT_EQ(korven_cli("convert " + dir + "/wall.json --to dat -o " + dir + "/back.dat").code, 0);
  for (const std::string input : {"wall.toml", "wall.json", "back.dat"}) {
    SCOPED_TRACE(input);
    const std::string out = dir + "/" + input + ".run";
    const CliResult r = korven_cli("run " + dir + "/" + input + " --out " + out);
    ASSERT_EQ(r.code, 0) << r.out;
    const std::string stem = input.substr(0, input.find('.'));
    for (const char* ext : {".plt", ".mon"}) {
      EXPECT_EQ(read_file(out + "/" + stem + ext), read_file(dir + "/classic/wall" + ext)) << ext;
    }
    // The report differs only in the header's file names.
    std::string a = read_file(out + "/" + stem + ".out");
    std::string b = read_file(dir + "/classic/wall.out");
    a = a.substr(a.find("Time and Date"));
    b = b.substr(b.find("Time and Date"));
    EXPECT_EQ(a, b);
  }
}

TEST(CliNamed, FaultsOfANamedInputNameFileLineAndKeyAndRunNothing) {
  const std::string dir = cli_scratch();
  ASSERT_EQ(korven_cli("new cantilever -o " + dir + "/wall.toml").code, 0);
  std::string toml = read_file(dir + "/wall.toml");
  const size_t at = toml.find("unit_weight = ");
  ASSERT_NE(at, std::string::npos);
  toml.replace(at, 14, "unit_weight = \"12 ft\" #");
  write_file(dir + "/bad.toml", toml);
  const CliResult r = korven_cli("run " + dir + "/bad.toml");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(count_of(r.out, "bad.toml:"), 1u) << r.out;
  EXPECT_NE(r.out.find("soil.layer[0].unit_weight: \"12 ft\" is a length"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("the input did not complete"), std::string::npos) << r.out;
  EXPECT_EQ(read_file(dir + "/bad/bad.out"), "") << "nothing was run";
  const CliResult usage = korven_cli("convert " + dir + "/wall.toml --to yaml");
  EXPECT_EQ(usage.code, 2) << usage.out;
  EXPECT_EQ(korven_cli("new retaining-pond").code, 2);
}

TEST(CliNamed, SchemaAndReferenceComeFromTheProgram) {
  const CliResult schema = korven_cli("schema", "2>/dev/null");
  ASSERT_EQ(schema.code, 0);
  const nlohmann::json s = nlohmann::json::parse(schema.out);
  const nlohmann::json& problem = s.at("$defs").at("problem").at("properties");
  EXPECT_TRUE(problem.contains("wall"));
  EXPECT_TRUE(problem.at("soil")
                  .at("properties")
                  .at("layer")
                  .at("items")
                  .at("properties")
                  .contains("friction_angle"));
  const CliResult reference = korven_cli("reference wall");
  EXPECT_EQ(reference.code, 0);
  EXPECT_NE(reference.out.find("KIT"), std::string::npos);
}

}  // namespace
}  // namespace korven::testing
