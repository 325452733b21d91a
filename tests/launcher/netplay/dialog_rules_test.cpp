// The netplay dialogs' rules without drawing: the Max Players lock and
// note, the Host Lobby port choice over probes bound on 127.0.0.1, the
// lobby name that follows the player name, and the report reasons.
#include "launcher/netplay/dialog_rules.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include <cstring>
#include <string>

#include "launcher/netplay/lan_endpoints.h"

namespace {

// Calls the dialog rule functions directly on tables of literal inputs and compares what they
// return or write into the caller's buffers. The port tests run in a fixture that swaps the UDP
// probe's bind for one that reports a scripted range of ports as busy and passes other ports to
// the real bind on loopback. That range lives in two file globals, which a test sets before it
// asks for a port and the fixture clears afterwards.
TEST(HostPlayersRule, LockAndNoteTable) {
  struct Case {
    int32_t limit, online;
    bool lan, kinds;
    int32_t kind;
    // The maximum shown stops at 8 even when the title allows 12, and an online size of 8 does not
    // raise a limit of 4 or 2.
    int32_t shown_max;
    bool locked, lan_note;
    const char* note;
  } cases[] = {
      {2, 2, false, false, 0, 2, true, false, "(this game is 2-player)"},
      {4, 4, false, false, 0, 4, false, false, nullptr},
      {12, 12, false, false, 0, 8, false, false, nullptr},
      {4, 8, true, false, 0, 4, false, true, nullptr},
      {2, 8, true, false, 0, 2, true, true, nullptr},  // the LAN note wins over the lock note
      {4, 8, false, false, 0, 4, false, false, nullptr},
      {4, 4, false, true, 1, 4, true, false, "(set by lobby type)"},
      {4, 8, true, true, 0, 4, true, false, "(one console seats 2)"},
  };
  for (const Case& c : cases) {
    const HostPlayersRule r = host_players_rule(c.limit, c.online, c.lan, c.kinds, c.kind);
    EXPECT_EQ(r.shown_max, c.shown_max) << c.limit;
    EXPECT_EQ(r.locked, c.locked) << c.limit << c.lan << c.kinds;
    EXPECT_EQ(r.lan_note, c.lan_note) << c.limit << c.lan << c.kinds;
    // A null note and an empty note count as equal here, because EXPECT_STREQ would otherwise tell
    // them apart.
    EXPECT_STREQ(r.lock_note ? r.lock_note : "", c.note ? c.note : "") << c.limit << c.lan << c.kinds;
  }
}

// Both ends are inclusive, so 0 to 0 covers port 0 alone and leaves real ports to the system bind.
uint32_t g_busy_from = 0, g_busy_to = 0;
// The requested address is ignored and loopback is bound instead, so the tests do not open a port
// on an outside interface.
int loopback_or_busy(uint32_t, uint16_t port, int reuse) {
  if (port >= g_busy_from && port <= g_busy_to) return 0;
  return udp_probe_bind_system(INADDR_LOOPBACK, port, reuse);
}

class PortChoice : public ::testing::Test {
 protected:
  void SetUp() override { udp_probe_bind_set(loopback_or_busy); }
  void TearDown() override {
    // The replacement outlives the fixture unless it is dropped here, and later tests would then
    // probe through it.
    udp_probe_bind_set(nullptr);
    g_busy_from = g_busy_to = 0;
  }
};

TEST_F(PortChoice, LanRefusesABusyPortAndOnlineMovesWithin32) {
  // Ports 40000 to 40003 are busy, so the online search has to step four times and end on 40004.
  g_busy_from = 40000, g_busy_to = 40003;
  char endpoint[96] = "10.0.0.2:40000";
  char error[160] = "";
  EXPECT_FALSE(host_lobby_choose_port(true, endpoint, sizeof endpoint, "40000", error, sizeof error));
  EXPECT_STREQ(error, "Port 40000 is already in use. Choose a different port for this LAN lobby.");
  EXPECT_STREQ(endpoint, "10.0.0.2:40000");
  // The refusal above left the endpoint at port 40000, so this search starts from the same port as
  // the LAN attempt.
  EXPECT_TRUE(host_lobby_choose_port(false, endpoint, sizeof endpoint, "40000", error, sizeof error));
  EXPECT_STREQ(endpoint, "10.0.0.2:40004");

  g_busy_from = 41000, g_busy_to = 41031;  // all 32 tries busy
  std::strcpy(endpoint, "10.0.0.2:41000");
  // The search starts at the endpoint's own port, 41000. The separate port text serves the
  // message, and an empty one is read as 7777.
  EXPECT_FALSE(host_lobby_choose_port(false, endpoint, sizeof endpoint, "", error, sizeof error));
  EXPECT_STREQ(error, "No free UDP port near 7777. Try again.") << "an empty port text names 7777";
  // Port 41000 is the first try, so the 32nd is 41000 + 31 = 41031, now just past the busy range.
  g_busy_to = 41030;  // the 32nd try is free
  EXPECT_TRUE(host_lobby_choose_port(false, endpoint, sizeof endpoint, "41000", error, sizeof error));
  EXPECT_STREQ(endpoint, "10.0.0.2:41031");
}

TEST_F(PortChoice, AFreePortIsKeptAsTyped) {
  g_busy_from = g_busy_to = 0;
  // LAN and online differ only once the port is busy, so both must keep a free one.
  for (bool lan : {true, false}) {
    char endpoint[96] = "127.0.0.1:42017";
    char error[160] = "";
    EXPECT_TRUE(host_lobby_choose_port(lan, endpoint, sizeof endpoint, "42017", error, sizeof error)) << error;
    EXPECT_STREQ(endpoint, "127.0.0.1:42017");
  }
}

TEST(LobbyNameFollowsPlayer, DefaultNamesFollowAndChosenOnesStay) {
  struct Case {
    const char* lobby;
    const char* old_name;
    const char* new_name;
    // A name follows when it is empty or exactly the old player's default. The match is
    // case-sensitive, so "Ada's lobby" with a small l counts as chosen and stays.
    const char* after;
  } cases[] = {
      {"", "Ada", "Bea", "Bea's Lobby"},
      {"Ada's Lobby", "Ada", "Bea", "Bea's Lobby"},
      {"Ada's lobby", "Ada", "Bea", "Ada's lobby"},
      {"Friday Night", "Ada", "Bea", "Friday Night"},
      {"'s Lobby", "", "Bea", "Bea's Lobby"},
  };
  for (const Case& c : cases) {
    char lobby[96];
    std::snprintf(lobby, sizeof lobby, "%s", c.lobby);
    lobby_name_follow_player(lobby, sizeof lobby, c.old_name, c.new_name);
    EXPECT_STREQ(lobby, c.after) << c.lobby;
  }
  // A long name is cut to the lobby name's size.
  char lobby[96] = "";
  // 90 characters plus the 8 of "'s Lobby" make 98, which is cut to 95 so that the terminator
  // still fits in 96 bytes.
  const std::string long_name(90, 'x');
  lobby_name_follow_player(lobby, sizeof lobby, "", long_name.c_str());
  EXPECT_EQ(std::strlen(lobby), 95u);
}

TEST(ReportReasons, IndexToCodeAndLabel) {
  struct Case {
    // An index outside 0 to 6 falls back to the first reason, as the rows for 7 and -1 show, so
    // the result can be used without a null check.
    int32_t index;
    const char* code;
    const char* label;
  } cases[] = {
      {0, "harassment", "Harassment"},     {1, "hate_speech", "Hate speech"},
      {2, "threats", "Threats"},           {3, "sexual_content", "Sexual content"},
      {4, "spam", "Spam"},                 {5, "cheating_claim", "Cheating claim"},
      {6, "other", "Something else"},      {7, "harassment", "Harassment"},
      {-1, "harassment", "Harassment"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(report_reason(c.index).code, c.code) << c.index;
    EXPECT_STREQ(report_reason(c.index).label, c.label) << c.index;
  }
}

}  // namespace
