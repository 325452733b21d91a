// The netplay settings record, its environment overrides, and the session
// interface of a program without sessions.
#include "launcher/record/netplay.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// The variables that the tests below set are all listed here. One that is added to a test must be
// added here as well, or a value from the developer's shell could change the results.
const char* const kVariables[] = {"SNES_NETPLAY",        "SNES_NET_SLOT",       "SNES_NET_SLOTS",
                                  "SNES_NET_INPUT_PLAYER", "SNES_NET_DELAY",    "SNES_NET_SESSION_ID",
                                  "SNES_NET_BIND",       "SNES_NET_PEER",       "SNES_RB_PREDICTION",
                                  "SNES_NET_MODE",       "SNES_NET_TRANSPORT"};

class NetplaySettings : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* v : kVariables) unsetenv(v);
  }
  // Clearing again afterwards keeps a variable set by one test, such as the endpoints, from
  // reaching later tests in the same process.
  void TearDown() override { SetUp(); }
};

TEST_F(NetplaySettings, DefaultsClearTheWholeRecord) {
  NetplaySessionSettings s;
  // Filling the record with a nonzero byte first makes a field that the defaults leave untouched
  // show up as garbage instead of passing as zero.
  std::memset(&s, 0xA5, sizeof s);
  netplay_settings_defaults(&s);
  EXPECT_EQ(s.enabled, 0);
  EXPECT_EQ(s.local_slot, 0);
  EXPECT_EQ(s.slot_count, 2);
  EXPECT_EQ(s.reserved_word_a, 0);
  EXPECT_EQ(s.reserved_word_b, 0);
  EXPECT_EQ(s.input_player, -1);
  EXPECT_EQ(s.input_delay, 2);
  EXPECT_EQ(s.rollback_prediction, 0);
  EXPECT_EQ(s.rollback_mode, 1);
  EXPECT_EQ(s.session_id, 1u);
  EXPECT_STREQ(s.bind_endpoint, "0.0.0.0:7777");
  EXPECT_STREQ(s.peer_endpoint, "127.0.0.1:7778");
  EXPECT_EQ(s.transport, 0);
  for (uint8_t b : s.reserved_tail) EXPECT_EQ(b, 0);
  // The tails of the endpoint fields are cleared too.
  EXPECT_EQ(s.bind_endpoint[63], 0);
  // The default peer text is 14 characters long, so index 20 lies beyond its terminator and is
  // zero only if the whole field was cleared.
  EXPECT_EQ(s.peer_endpoint[20], 0);
  // Both calls must accept null and return; there is no result to check beyond surviving them.
  netplay_settings_defaults(nullptr);
  netplay_settings_from_env(nullptr);
}

// One variable at a time over the defaults; the field read back.
struct EnvCase {
  const char* variable;
  std::string value;
  // Readers widen to 64 bits so that signed and unsigned fields share one type: a session id of
  // 4000000000 stays positive while a delay can still be -7.
  std::function<int64_t(const NetplaySessionSettings&)> field;
  int64_t before;  // set into the field before reading the environment
  int64_t expected;
};

TEST_F(NetplaySettings, EnvironmentTable) {
  auto enabled = [](const NetplaySessionSettings& s) { return (int64_t)s.enabled; };
  auto delay = [](const NetplaySessionSettings& s) { return (int64_t)s.input_delay; };
  auto mode = [](const NetplaySessionSettings& s) { return (int64_t)s.rollback_mode; };
  auto transport = [](const NetplaySessionSettings& s) { return (int64_t)s.transport; };
  auto session = [](const NetplaySessionSettings& s) { return (int64_t)s.session_id; };
  auto slot = [](const NetplaySessionSettings& s) { return (int64_t)s.local_slot; };
  auto prediction = [](const NetplaySessionSettings& s) { return (int64_t)s.rollback_prediction; };
  auto player = [](const NetplaySessionSettings& s) { return (int64_t)s.input_player; };
  auto slots = [](const NetplaySessionSettings& s) { return (int64_t)s.slot_count; };
  // An empty value leaves its field alone. Numbers are read from the leading digits, after spaces
  // and a sign, so "12x" gives 12 and "abc" gives 0. Values beyond 32 bits wrap: 4294967297 is
  // 2^32 + 1 and gives 1. An unknown mode word sets 0, whereas an unknown transport word keeps the
  // previous value, and "Lan" is unknown because only the all-lower and all-upper spellings match.
  const std::vector<EnvCase> cases = {
      {"SNES_NETPLAY", "0", enabled, 0, 0},
      {"SNES_NETPLAY", "00", enabled, 0, 0},
      {"SNES_NETPLAY", "", enabled, 0, 0},
      {"SNES_NETPLAY", "0", enabled, 1, 1},  // never clears the flag
      {"SNES_NETPLAY", "1", enabled, 0, 1},
      {"SNES_NETPLAY", "yes", enabled, 0, 1},
      {"SNES_NETPLAY", "-1", enabled, 0, 1},
      {"SNES_NET_MODE", "ROLLBACK", mode, 1, 0},
      {"SNES_NET_MODE", "rb", mode, 0, 1},
      {"SNES_NET_MODE", "rollback", mode, 0, 1},
      {"SNES_NET_MODE", "lockstep", mode, 1, 0},
      {"SNES_NET_MODE", "", mode, 1, 1},
      {"SNES_NET_TRANSPORT", "Lan", transport, 0, 0},
      {"SNES_NET_TRANSPORT", "LAN", transport, 0, 2},
      {"SNES_NET_TRANSPORT", "lan", transport, 1, 2},
      {"SNES_NET_TRANSPORT", "ice", transport, 0, 1},
      {"SNES_NET_TRANSPORT", "ICE", transport, 2, 1},
      {"SNES_NET_TRANSPORT", "udp", transport, 2, 2},
      {"SNES_NET_DELAY", "abc", delay, 2, 0},
      {"SNES_NET_DELAY", "12x", delay, 2, 12},
      {"SNES_NET_DELAY", "  -7", delay, 2, -7},
      {"SNES_NET_DELAY", "", delay, 2, 2},
      {"SNES_NET_DELAY", "4294967297", delay, 2, 1},  // kept to 32 bits
      {"SNES_NET_SLOT", "+3", slot, 0, 3},
      {"SNES_NET_SLOTS", "8", slots, 2, 8},
      {"SNES_NET_INPUT_PLAYER", "1", player, -1, 1},
      {"SNES_RB_PREDICTION", "6 frames", prediction, 0, 6},
      {"SNES_NET_SESSION_ID", "4000000000", session, 1, 4000000000LL},
      {"SNES_NET_SESSION_ID", "4294967298", session, 1, 2},
  };
  for (const EnvCase& c : cases) {
    SCOPED_TRACE(std::string(c.variable) + "=" + c.value);
    NetplaySessionSettings s;
    netplay_settings_defaults(&s);
    // A case does not say which field its reader looks at, so the starting value goes into every
    // numeric field a reader can return. This replaces the defaults just set, and it lets a row
    // tell "left alone" from "set to the default".
    s.enabled = (int32_t)c.before;
    s.input_delay = s.rollback_mode = s.transport = s.local_slot = s.rollback_prediction = s.input_player =
        s.slot_count = (int32_t)c.before;
    s.session_id = (uint32_t)c.before;
    setenv(c.variable, c.value.c_str(), 1);
    netplay_settings_from_env(&s);
    // Removed before the next row, so that each row sees its own variable only.
    unsetenv(c.variable);
    EXPECT_EQ(c.field(s), c.expected);
  }
}

TEST_F(NetplaySettings, EndpointsKeepSixtyThreeBytes) {
  NetplaySessionSettings s;
  netplay_settings_defaults(&s);
  // 100 bytes are more than the field holds; 63 are kept and the last byte stays for the
  // terminator.
  const std::string long_bind(100, 'b');
  setenv("SNES_NET_BIND", long_bind.c_str(), 1);
  // Set together with the overlong bind text, so a bind copy running on into the peer field, or a
  // peer copy disturbed by it, would show in the comparisons below.
  setenv("SNES_NET_PEER", "10.0.0.2:9000", 1);
  netplay_settings_from_env(&s);
  EXPECT_EQ(std::string(s.bind_endpoint), long_bind.substr(0, 63));
  EXPECT_STREQ(s.peer_endpoint, "10.0.0.2:9000");
  for (uint8_t b : s.reserved_tail) EXPECT_EQ(b, 0) << "the bind text stays inside its field";
}

TEST(NetplaySession, NoSessionEverRuns) {
  EXPECT_EQ(netplay_session_active(), 0);
  EXPECT_EQ(netplay_is_host(), 0);
  EXPECT_EQ(netplay_request_menu_pause(), 0);
  EXPECT_EQ(netplay_menu_pause_active(), 0);
  EXPECT_EQ(netplay_pause_settled(), 0);
  // Returns nothing, so its only visible effect could be on the session state, which is read again
  // at the end of the test.
  netplay_share_menu_slot(3);
  EXPECT_EQ(netplay_request_save_state(3), 0);
  EXPECT_EQ(netplay_request_load_state(3), 0);
  EXPECT_EQ(netplay_request_menu_resume(), 0);
  netplay_note_stall("replay_begin", 12);
  // A null reason must be accepted as well.
  netplay_note_stall(nullptr, 0);
  EXPECT_EQ(netplay_session_active(), 0) << "requests leave no session behind";
}

// The uncalled operations by group: how many each group has, and the one
// answer all of its members give.
TEST(NetplaySession, UncalledOperationsByCountAndResult) {
  using I = int32_t (*)();
  using V = void (*)();
  // These return nothing; what can be checked is that they come back and do not touch the flag.
  const std::vector<V> idle = {netplay_idle_op_1, netplay_idle_op_2, netplay_idle_op_3, netplay_idle_op_4,
                               netplay_idle_op_5, netplay_idle_op_6, netplay_idle_op_7, netplay_idle_op_8,
                               netplay_idle_op_9, netplay_idle_op_10, netplay_idle_op_11};
  struct Group {
    std::vector<I> ops;
    int32_t result;
    // Stated apart from the list, so that an operation dropped from the list or added to it fails
    // the test until the number is changed too.
    size_t count;
  };
  const std::vector<Group> groups = {
      {{netplay_zero_op_1,  netplay_zero_op_2,  netplay_zero_op_3,  netplay_zero_op_4,  netplay_zero_op_5,
        netplay_zero_op_6,  netplay_zero_op_7,  netplay_zero_op_8,  netplay_zero_op_9,  netplay_zero_op_10,
        netplay_zero_op_11, netplay_zero_op_12, netplay_zero_op_13, netplay_zero_op_14, netplay_zero_op_15,
        netplay_zero_op_16, netplay_zero_op_17, netplay_zero_op_18, netplay_zero_op_19, netplay_zero_op_20,
        netplay_zero_op_21},
       0,
       21},
      {{netplay_minus_one_op_1, netplay_minus_one_op_2}, -1, 2},
      {{netplay_two_op_1, netplay_two_op_2}, 2, 2},
      {{netplay_one_op}, 1, 1},
  };
  // Begins at 11 + 1 + 3 = 15; the four groups add 21 + 2 + 2 + 1 = 26, which makes the 41
  // expected below.
  size_t total = idle.size() + 1 /* the text */ + 3 /* the flag group */;
  EXPECT_EQ(idle.size(), 11u);
  for (V op : idle) op();
  for (const Group& g : groups) {
    EXPECT_EQ(g.ops.size(), g.count);
    total += g.ops.size();
    for (I op : g.ops) EXPECT_EQ(op(), g.result);
  }
  EXPECT_EQ(total, 41u);
  EXPECT_STREQ(netplay_none_text(), "none");
  // Idle calls leave the flag alone; it starts lowered.
  EXPECT_EQ(netplay_flag_get(), 0);
  netplay_flag_raise();
  // The second pass runs with the flag up, to catch an operation that lowers it.
  for (V op : idle) op();
  EXPECT_EQ(netplay_flag_get(), 1);
  // Lowering it again also restores the starting state for whatever runs next in this process.
  netplay_flag_lower();
  EXPECT_EQ(netplay_flag_get(), 0);
}

// Pins the record's binary layout, so reordering or resizing a field fails here. The first 36
// bytes hold nine 32-bit values, the session id takes four, and the two endpoints take 64 each: 40
// + 128 = 168. The transport's four bytes then leave 16 up to the total of 188.
TEST(NetplaySession, RecordLayout) {
  EXPECT_EQ(offsetof(NetplaySessionSettings, session_id), 36u);
  EXPECT_EQ(offsetof(NetplaySessionSettings, bind_endpoint), 40u);
  EXPECT_EQ(offsetof(NetplaySessionSettings, transport), 168u);
  EXPECT_EQ(sizeof(NetplaySessionSettings), 188u);
}

}  // namespace
