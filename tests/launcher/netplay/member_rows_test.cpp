// The seat tables' rules: what a drop asks of the service, and the kick box.
#include "launcher/netplay/member_rows.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/launcher/fakes/fake_netplay.h"

namespace {

// Checks which service call a drop in the seat tables turns into, and what the kick box shows for
// a row. SetUp gives the fake move, seat request, swap and kick slots that note their calls in its
// log, seats three members in the first group and leaves the second empty. drop clears that log
// and returns member_drop's message, and calls then joins what was logged, so a case is a message
// paired with the calls behind it. Setting a slot to null plays a service that lacks the call.
class MemberRows : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.script_lobby();
    // join_result is the answer of the move, the seat request and the swap alike: 0 accepts, and
    // the tests use 1 for a refusal.
    fake.set(20, +[](void* u, int32_t a, int32_t b) -> int32_t {
      auto* f = static_cast<FakeNetplay*>(u);
      f->note("move_member(" + std::to_string(a) + "," + std::to_string(b) + ")");
      return f->join_result;
    });
    fake.set(64, +[](void* u, int32_t seat) -> int32_t {
      auto* f = static_cast<FakeNetplay*>(u);
      return f->note("request_seat(" + std::to_string(seat) + ")"), f->join_result;
    });
    fake.set(65, +[](void* u, int32_t seat) -> int32_t {
      auto* f = static_cast<FakeNetplay*>(u);
      return f->note("request_seat_swap(" + std::to_string(seat) + ")"), f->join_result;
    });
    fake.set(29, +[](void* u, int32_t seat) { static_cast<FakeNetplay*>(u)->note("kick_member(" + std::to_string(seat) + ")"); });
    seat(0, "Host", true, false);
    seat(1, "Guest", false, true);
    seat(2, "Other", false, false);
    // Four rows starting at seat 0 with the prefix P, so seat 3 is named P4 in messages; the other
    // group's two rows start at seat 10.
    groups[0] = {players, used, 4, 0, false, "P"};
    groups[1] = {watchers, watching, 2, 10, true, "S"};
  }
  void seat(int i, const char* name, bool host, bool local) {
    std::snprintf(players[i].name, sizeof players[i].name, "%s", name);
    players[i].is_host = host;
    players[i].is_local = local;
    used[i] = 1;
  }
  std::string drop(bool host, int32_t from, int32_t to) {
    fake.log.clear();
    return member_drop(fake.table(), groups, 2, host, from, to);
  }
  std::string calls() const {
    std::string out;
    for (const std::string& c : fake.log) out += c;
    return out;
  }
  FakeNetplay fake;
  NetplayMember players[4] = {}, watchers[2] = {};
  uint8_t used[4] = {}, watching[2] = {};
  MemberGroup groups[2];
};

TEST_F(MemberRows, DropTable) {
  // The host's view: the local user is the host in seat 0.
  players[0].is_local = 1;
  players[1].is_local = 0;
  EXPECT_EQ(drop(true, 1, 1), "");
  EXPECT_EQ(calls(), "") << "onto itself";
  // Seat 7 falls in the gap between seats 0 to 3 and seats 10 to 11.
  EXPECT_EQ(drop(true, 7, 1), "");
  EXPECT_EQ(calls(), "") << "a seat in no group";
  EXPECT_EQ(drop(true, 1, 3), "");
  EXPECT_EQ(calls(), "move_member(1,3)");
  fake.join_result = 1;
  EXPECT_EQ(drop(true, 1, 3), "Could not move Guest to P4.");
  fake.join_result = 0;
  // Seat 10 is the first spectator row. The host's move there is refused before any service call,
  // until slot 83 answers 1.
  EXPECT_EQ(drop(true, 0, 10), "This room cannot run the match with the host in the spectator table.");
  EXPECT_EQ(calls(), "");
  fake.set(83, +[](void*) -> int32_t { return 1; });
  EXPECT_EQ(drop(true, 0, 10), "");
  EXPECT_EQ(calls(), "move_member(0,10)");
  fake.slots[83] = nullptr;

  // A guest's view: the local user is the guest in seat 1.
  players[0].is_local = 0;
  players[1].is_local = 1;
  EXPECT_EQ(drop(false, 1, 3), "");
  EXPECT_EQ(calls(), "request_seat(3)");
  fake.join_result = 1;
  EXPECT_EQ(drop(false, 1, 3), "Could not move to P4 (seat refused by the host).");
  fake.join_result = 0;
  // Seat 2 is occupied by Other, so the guest's drop asks for a swap instead of the plain seat
  // request used for the empty seat 3.
  EXPECT_EQ(drop(false, 1, 2), "");
  EXPECT_EQ(calls(), "request_seat_swap(2)");
  // With no swap call to make, a taken seat ends in a message and nothing is sent.
  fake.slots[65] = nullptr;
  EXPECT_EQ(drop(false, 1, 2), "P3 is taken.");
  EXPECT_EQ(calls(), "");
  EXPECT_EQ(drop(false, 2, 3), "");
  EXPECT_EQ(calls(), "") << "a guest moves nobody else";
}

TEST_F(MemberRows, KickBoxStates) {
  const NetplayService* s = fake.table();
  EXPECT_STREQ(member_kick_box(s, groups[0], 0, true).tooltip, "Cannot kick the host");
  EXPECT_TRUE(member_kick_box(s, groups[0], 1, true).live);
  EXPECT_STREQ(member_kick_box(s, groups[0], 3, true).tooltip, "Open slot");
  EXPECT_STREQ(member_kick_box(s, groups[1], 0, true).tooltip, "Open seat");
  // For a user who is not the host this text outranks the row's own state: row 0 holds the host
  // and row 3 is open, yet both give the same answer.
  for (int row = 0; row < 4; ++row) EXPECT_STREQ(member_kick_box(s, groups[0], row, false).tooltip, "Only the host can kick");
  EXPECT_STREQ(member_kick_box(s, groups[0], 1, true).tooltip, "Kick player");
  fake.slots[29] = nullptr;
  EXPECT_STREQ(member_kick_box(fake.table(), groups[0], 1, true).tooltip, "Kick unavailable");
}

}  // namespace
