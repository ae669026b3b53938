// The engine entry and the run driver: handshake, run files, problem loop.
#include "engine/entry.h"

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

}  // namespace
}  // namespace korven
