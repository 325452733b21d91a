// Join Direct, Network Settings and Host Lobby over the fake netplay
// service in a headless frame: what is enabled, what reaches the service's
// call log, and the texts a refusal leaves.
#include <fstream>
#include <sstream>

#include "launcher/netplay/host_lobby_dialog.h"
#include "launcher/netplay/join_network_dialogs.h"
#include "launcher/netplay/network_settings_file.h"
#include "tests/launcher/netplay/dialog_fixture.h"

namespace {

// Drives three dialogs by label through the shared dialog fixture. Each class below opens its
// dialog by setting model fields and keeps the draw call in body. A test changes the model or the
// fake service, draws frames so that the dialog picks the change up, then clicks and checks the
// model, the fake's call log and the visible texts. Frames have to be drawn again before a test
// checks what is shown after a click, because the click changes the model first and the picture
// follows.
class JoinDirect : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    offer_service();
    m->join_direct_open = 1;
    launcher_copy_text(m->join_address, sizeof m->join_address, "192.168.1.20");
    body = [this] { draw_join_direct_dialog(m, &theme); };
  }
  std::function<void()> body;
};

TEST_F(JoinDirect, PortsOutsideTheRangeOrWithALetterKeepJoinDisabled) {
  struct Case {
    const char* port;
    bool enabled;
  } cases[] = {{"0", false}, {"65536", false}, {"77a7", false}, {"", false}, {"1", true}, {"65535", true}};
  for (const Case& c : cases) {
    launcher_copy_text(m->join_port, sizeof m->join_port, c.port);
    frames(body);
    EXPECT_EQ(disabled("Join Direct"), !c.enabled) << c.port;
  }
  // The port is still 65535 from the last case and valid, so the missing address alone must
  // disable the button.
  m->join_address[0] = 0;
  frames(body);
  EXPECT_TRUE(disabled("Join Direct")) << "no address";
}

TEST_F(JoinDirect, AJoinAsksForTheLanLobbyAndKeepsItsAddress) {
  launcher_copy_text(m->join_port, sizeof m->join_port, "7777");
  launcher_copy_text(m->join_password, sizeof m->join_password, "pw");
  // Cleared first, so that the check after the join proves the join itself filled in the limit.
  m->lobby_player_limit = 0;
  frames(body);
  click("Join Direct");
  const auto joins = fake.logged("join_lobby(");
  ASSERT_EQ(joins.size(), 1u);
  EXPECT_EQ(joins[0].rfind("join_lobby(lan:192.168.1.20:7777,pw,0.0.0.0:", 0), 0u) << joins[0];
  EXPECT_STREQ(m->lan_lobby_address, "192.168.1.20:7777");
  EXPECT_EQ(m->lan_lobby, 1);
  EXPECT_EQ(m->lobby_player_limit, launcher_lobby_player_limit(m, true));
  EXPECT_EQ(m->join_direct_open, 0);
  frames(body);
  EXPECT_FALSE(seen("Join Direct")) << "the dialog closed";
}

TEST_F(JoinDirect, RefusalsLeaveTheirTextsAndTheDialogOpen) {
  struct Case {
    // Results -2 and -3 have texts of their own; -1 and -4 share the general one.
    int32_t result;
    const char* text;
  } cases[] = {
      {-2, "Incorrect password."},
      {-3,
       "No response from that IP:port. Check the host is in the LAN waiting room, UDP is forwarded, and the firewall "
       "allows the game port."},
      {-1, "Could not join (lobby full, already started, or game/version mismatch)."},
      {-4, "Could not join (lobby full, already started, or game/version mismatch)."},
  };
  launcher_copy_text(m->join_port, sizeof m->join_port, "7777");
  // The cases run on one open dialog without reopening it, which works only because a refusal
  // leaves it open.
  for (const Case& c : cases) {
    fake.join_result = c.result;
    frames(body);
    click("Join Direct");
    EXPECT_STREQ(m->netplay_status, c.text) << c.result;
    EXPECT_EQ(m->join_direct_open, 1);
    // A refused join must not mark the player as being in a LAN lobby.
    EXPECT_EQ(m->lan_lobby, 0);
    frames(body);
    EXPECT_TRUE(seen("Join Direct"));
  }
}

class NetworkSettings : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    offer_service();
    // Starts disconnected, the state from which the save test expects exactly one connect call.
    fake.connected = 0;
    m->network_settings_open = 1;
    body = [this] { draw_network_settings_dialog(m, &theme); };
  }
  // Returns the whole saved file, or an empty text when it can't be opened, so a search in a
  // missing file finds nothing.
  std::string settings_file() const {
    std::ifstream in(NETWORK_SETTINGS_PATH);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::function<void()> body;
};

TEST_F(NetworkSettings, EnterOnAnEmptyAddressDoesNothing) {
  frames(body);
  EXPECT_TRUE(disabled("Save"));
  // Enter in the field is a second way to save, so it needs its own check for an empty address
  // besides the disabled button.
  press_enter("##lobby_server_url");
  EXPECT_TRUE(fake.log.empty());
  EXPECT_EQ(m->network_settings_open, 1);
  EXPECT_FALSE(std::filesystem::exists(NETWORK_SETTINGS_PATH));
}

TEST_F(NetworkSettings, EnterAndSaveBothStoreTheAddressAndConnect) {
  for (bool enter : {true, false}) {
    fake.log.clear();
    // Without this the second pass could find the address in the file the first pass wrote.
    std::filesystem::remove_all("saves");
    // The first pass closed the dialog by saving, so it has to be opened again.
    m->network_settings_open = 1;
    launcher_copy_text(m->lobby_server_address, sizeof m->lobby_server_address, "wss://lobby.test:9000");
    frames(body);
    if (enter) press_enter("##lobby_server_url");
    else click("Save");
    EXPECT_EQ(fake.logged("set_lobby_server_url(wss://lobby.test:9000)").size(), 1u) << enter;
    EXPECT_EQ(fake.logged("connect").size(), 1u) << enter;
    EXPECT_NE(settings_file().find("wss://lobby.test:9000"), std::string::npos) << enter;
    EXPECT_EQ(m->network_settings_open, 0);
  }
}

TEST_F(NetworkSettings, CancelReloadsTheServiceAddressOrEmpty) {
  struct Case {
    const char* service;
    bool slot;
    const char* after;
  } cases[] = {{"wss://kept", true, "wss://kept"}, {nullptr, true, ""}, {"wss://x", false, ""}};
  for (const Case& c : cases) {
    fake.server_url = c.service;
    // The slot is not put back, so this case has to stay last in the table.
    if (!c.slot) fake.slots[1] = nullptr;
    launcher_copy_text(m->lobby_server_address, sizeof m->lobby_server_address, "typed but cancelled");
    m->network_settings_open = 1;
    frames(body);
    click("Cancel");
    EXPECT_STREQ(m->lobby_server_address, c.after);
    EXPECT_EQ(m->network_settings_open, 0);
    // The log is not cleared between cases, so this covers each Cancel so far: the typed text must
    // not reach the service.
    EXPECT_TRUE(fake.logged("set_lobby_server_url").empty());
  }
}

TEST_F(NetworkSettings, WithoutAServiceItOpensEmptyAndCancelKeepsItEmpty) {
  m->netplay_offered = 0;
  // With neither an offer nor a service table, drawing and cancelling must both manage without an
  // address to load.
  m->netplay_service = nullptr;
  frames(body);
  ASSERT_TRUE(seen("##lobby_server_url"));
  EXPECT_STREQ(m->lobby_server_address, "");
  EXPECT_TRUE(disabled("Save"));
  click("Cancel");
  EXPECT_STREQ(m->lobby_server_address, "");
  EXPECT_EQ(m->network_settings_open, 0);
}

// A port the kernel just handed out and took back: free for the test.
std::string free_port_text() {
  // The text is built before the socket closes on return. If the bind failed, the port is 0 and
  // the text is "0".
  HeldPort p;
  return std::to_string(p.port);
}

class HostLobby : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    offer_service();
    m->host_lobby_open = 1;
    launcher_copy_text(m->host_address_choice, sizeof m->host_address_choice, "127.0.0.1");
    // The temporary string lives until the end of this statement, long enough for its characters
    // to be copied into the model.
    launcher_copy_text(m->host_port, sizeof m->host_port, free_port_text().c_str());
    body = [this] { draw_host_lobby_dialog(m, &theme); };
    scope = "Host Lobby";
  }
  // Type 1 is a LAN lobby and type 0 an online one.
  void lan(bool on) { m->netplay_front.host_lobby_type = on ? 1 : 0; }
  std::string endpoint_port_of(const std::string& call) const {
    // create_lobby(name,endpoint,password,lan,players): the endpoint's port.
    const size_t endpoint = call.find(',') + 1;
    const size_t end = call.find(',', endpoint);
    const std::string e = call.substr(endpoint, end - endpoint);
    return e.substr(e.rfind(':') + 1);
  }
  std::function<void()> body;
};

TEST_F(HostLobby, ATwoPlayerTitleLocksMaxPlayers) {
  fake.lobby_size = 2;
  frames(body);
  EXPECT_TRUE(disabled("##host_max_players"));
  EXPECT_TRUE(shows("(this game is 2-player)")) << text();
  // The lock follows the service's lobby size on the next draw, so the same open dialog must
  // release it again.
  fake.lobby_size = 4;
  frames(body);
  EXPECT_FALSE(disabled("##host_max_players"));
  EXPECT_FALSE(shows("(this game is 2-player)"));
}

TEST_F(HostLobby, TheLinkKindForcesFourPlayersAndLocksTheCombo) {
  fake.kinds = 1;
  fake.lobby_size = 4;
  frames(body);
  EXPECT_TRUE(shows("(one console seats 2)")) << text();
  click("##host_lobby_kind");
  // The combo's list has to be drawn before one of its entries can be clicked.
  frames(body, 2);
  // The three escaped bytes are a UTF-8 em dash and must match the entry's label exactly.
  click("PSX-Link \xE2\x80\x94 2 consoles, 4 players");
  EXPECT_EQ(fake.logged("set_lobby_kind(1)").size(), 1u);
  frames(body);
  EXPECT_TRUE(shows("P1/P2 on console A, P3/P4 on console B")) << text();
  EXPECT_TRUE(shows("(set by lobby type)"));
  EXPECT_TRUE(disabled("##host_max_players"));
  // Choosing the kind also writes the player count into the model, so the locked combo and the
  // lobby that is created agree.
  EXPECT_EQ(m->netplay_front.host_max_players, 4);
}

TEST_F(HostLobby, OnlineOnABusyPortTakesTheNextFreeOneAndShowsIt) {
  // This socket is really bound, and no scripted bind is installed, so the dialog meets a port
  // that is busy in the system.
  HeldPort held;
  ASSERT_NE(held.port, 0);
  launcher_copy_text(m->host_port, sizeof m->host_port, std::to_string(held.port).c_str());
  lan(false);
  frames(body);
  click("Create Lobby");
  const auto creates = fake.logged("create_lobby(");
  ASSERT_EQ(creates.size(), 1u) << host_lobby_dialog_error();
  const int used = std::atoi(endpoint_port_of(creates[0]).c_str());
  // The held port is the first of 32 tries, so the port used lies between 1 and 31 above it.
  EXPECT_GT(used, held.port);
  EXPECT_LE(used, held.port + 31);
  EXPECT_EQ(std::to_string(used), m->host_port) << "the port field shows the port used";
  EXPECT_EQ(m->host_lobby_open, 0);
}

TEST_F(HostLobby, LanOnABusyPortRefuses) {
  HeldPort held;
  const std::string port = std::to_string(held.port);
  launcher_copy_text(m->host_port, sizeof m->host_port, port.c_str());
  lan(true);
  frames(body);
  click("Create Lobby");
  // The LAN refusal comes before the service is asked, so the log must hold no create call.
  EXPECT_TRUE(fake.logged("create_lobby(").empty());
  const std::string want = "Port " + port + " is already in use. Choose a different port for this LAN lobby.";
  EXPECT_EQ(host_lobby_dialog_error(), want);
  frames(body);
  EXPECT_TRUE(shows(want));
  click("Cancel");
  EXPECT_STREQ(host_lobby_dialog_error(), "") << "the error lives only while the dialog is open";
}

TEST_F(HostLobby, AddressesThatAreNotReadyKeepCreateDisabled) {
  struct Case {
    // The two status words and the empty text are not addresses to host on, so Create must wait
    // until a real one replaces them.
    const char* address;
    bool enabled;
  } cases[] = {{"Detecting...", false}, {"Unavailable", false}, {"", false}, {"10.0.0.5", true}};
  for (const Case& c : cases) {
    launcher_copy_text(m->host_address_choice, sizeof m->host_address_choice, c.address);
    frames(body);
    EXPECT_EQ(disabled("Create Lobby"), !c.enabled) << c.address;
  }
}

TEST_F(HostLobby, CreationOutcomes) {
  struct Case {
    bool lan;
    const char* name;
    // Result -4 means the port was taken when the service tried it. LAN then asks for another
    // port, while online reports that none was free nearby; -1 gives the general text.
    int32_t result;
    const char* created_as;  // the name create_lobby is asked for; null: not asked
    const char* error;       // the dialog's error ("%s": the port)
  } cases[] = {
      {true, "", 0, "Netplay Lobby", ""},
      {true, "Friday", 0, "Friday", ""},
      {true, "Rude", 0, nullptr, ""},
      {true, "Friday", -4, "Friday", "Port %s is already in use. Choose a different port for this LAN lobby."},
      {false, "Friday", -4, "Friday", "No free UDP port near %s. Try again."},
      {false, "Friday", -1, "Friday", "Could not create lobby."},
  };
  fake.rejected = {"Rude"};
  for (const Case& c : cases) {
    // Cleared for each case, so that the later check for one create call counts this case alone.
    fake.log.clear();
    fake.create_result = c.result;
    // A created lobby closes the dialog and the failed cases cancel it, so each round has to open
    // it again.
    m->host_lobby_open = 1;
    m->lobby_name_error[0] = 0;
    launcher_copy_text(m->lobby_name, sizeof m->lobby_name, c.name);
    // A free port keeps the dialog from refusing or moving it, so the port in the messages is the
    // one typed here.
    const std::string port = free_port_text();
    launcher_copy_text(m->host_port, sizeof m->host_port, port.c_str());
    lan(c.lan);
    frames(body);
    click("Create Lobby");
    const auto creates = fake.logged("create_lobby(");
    // A rejected name stops before create_lobby, and its error goes to the name field instead of
    // the dialog's error.
    if (!c.created_as) {
      EXPECT_TRUE(creates.empty());
      EXPECT_STREQ(m->lobby_name_error, "That lobby name can't be used. Please rename the lobby.");
      click("Cancel");
      continue;
    }
    ASSERT_EQ(creates.size(), 1u) << c.name << " " << host_lobby_dialog_error();
    EXPECT_EQ(creates[0].rfind(std::string("create_lobby(") + c.created_as + ",127.0.0.1:", 0), 0u) << creates[0];
    char error[200];
    // The expected text serves as the format. Rows without "%s" ignore the port, and an empty row
    // yields an empty error.
    std::snprintf(error, sizeof error, c.error, port.c_str());
    EXPECT_STREQ(host_lobby_dialog_error(), error) << c.result;
    EXPECT_EQ(m->host_lobby_open, c.result == 0 ? 0 : 1);
    // Both rows that succeed are LAN rows, so the hosted address must have been stored.
    if (c.result == 0) EXPECT_EQ(m->lan_lobby_address, "127.0.0.1:" + port);
    else click("Cancel");
  }
}

TEST_F(HostLobby, AnOnlineLobbyWithoutTheServerIsALanLobby) {
  lan(false);
  for (int32_t connected : {0, 1}) {
    fake.connected = connected;
    m->host_lobby_open = 1;
    // Seven is a value neither outcome writes, so the check can't pass on a leftover.
    m->lan_lobby = 7;
    frames(body);
    click("Create Lobby");
    ASSERT_EQ(m->host_lobby_open, 0) << host_lobby_dialog_error();
    EXPECT_EQ(m->lan_lobby, connected ? 0 : 1);
  }
  fake.slots[4] = nullptr;  // no is_connected at all
  m->host_lobby_open = 1;
  // The fake still says connected from the last round, so the LAN result here comes from the
  // missing slot alone.
  frames(body);
  click("Create Lobby");
  EXPECT_EQ(m->lan_lobby, 1);
}

}  // namespace
