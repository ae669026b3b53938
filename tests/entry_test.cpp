// The engine entry and the run driver: handshake, run files, problem loop.
#include "engine/entry.h"

#include <string>

#include "cli_run.h"
#include "gtest/gtest.h"
#include "korven.h"
#include "run_case.h"

namespace korven {
namespace {

TEST(Entry, WrongHandshakeReturnsOneAndTouchesNothing) {
  Store store;
  EXPECT_EQ(ikorven(store, KORVEN_HANDSHAKE_FIRST + 1, KORVEN_HANDSHAKE_SECOND), 1);
  EXPECT_EQ(ikorven(store, KORVEN_HANDSHAKE_FIRST, KORVEN_HANDSHAKE_SECOND - 1), 1);
  EXPECT_EQ(store.run.status, KORVEN_NO_RUN);
}

// The console lines of a run reach the store's sink, each marked a note or
// the ending; the sink a store starts with writes the same bytes to standard
// error, and an empty one drops them.
TEST(Entry, ConsoleLinesGoToTheSinkOfTheStore) {
  const struct {
    const char* name;
    std::string input;
    int status;          // KORVEN_* code of the run
    const char* notes;   // every note, in order
    const char* ending;  // every ending line
  } cases[] = {
      {"generated curves", testing::read_file(testing::golden_input("soft-clay")), KORVEN_COMPLETED,
       " READ SOIL DATA....\n5\n", ""},
      {"input error", "BAD\n1 0 0 zero\n", KORVEN_INPUT_ERROR, "", " *** "},
      {"error stop", testing::read_file(testing::golden_input("specdef-error-stop")),
       KORVEN_ERROR_STOP, "", ""},
  };
  for (const auto& c : cases) {
    Store store;
    std::string notes, ending, both;
    store.run.console = [&](ConsoleText kind, const std::string& text) {
      (kind == ConsoleText::Note ? notes : ending) += text;
      both += text;
    };
    const auto sunk = testing::run_case(c.input, &store);
    EXPECT_EQ(sunk.status, c.status) << c.name;
    EXPECT_EQ(sunk.err, "") << c.name;
    EXPECT_EQ(notes, c.notes) << c.name;
    EXPECT_EQ(ending.rfind(c.ending, 0), 0u) << c.name << ": " << ending;
    if (c.status == KORVEN_INPUT_ERROR) {
      EXPECT_EQ(ending, " *** " + sunk.message + "\n");
    }

    const auto plain = testing::run_case(c.input);
    EXPECT_EQ(plain.err, both) << c.name;

    Store quiet;
    quiet.run.console = nullptr;
    EXPECT_EQ(testing::run_case(c.input, &quiet).err, "") << c.name;
  }
}

}  // namespace
}  // namespace korven
