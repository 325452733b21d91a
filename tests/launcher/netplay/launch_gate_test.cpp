// The netplay actions over the fake service of a fake host: error texts,
// accepting a launch, the match start, the block-list sync and joining.
#include "launcher/netplay/launch_gate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "launcher/model/gate.h"
#include "launcher/model/model_init.h"
#include "launcher/netplay/lan_endpoints.h"
#include "launcher/netplay/moderation.h"
#include "mods/mod_runtime.h"
#include "tests/host/host_test_util.h"
#include "tests/launcher/fakes/fake_hosts.h"
#include "tests/launcher/fakes/fake_netplay_services.h"

namespace {

// Runs the netplay actions on a real launcher model that is wired to a fake host and its scripted
// netplay service. A test sets the fake's results or empties numbered slots, calls one action,
// then reads the model's status line and launch state and the fake's log of calls. The fixture
// first brings the model to a state in which play is allowed, since accepting a launch depends on
// it. The service table is asked for again after slots change, so that the action sees the change.
// The deleter here lets a unique_ptr release the model through its own free function.
struct Free {
  void operator()(LauncherModel* m) const { launcher_model_free(m); }
};

class NetplayActions : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    // These fakes are global, so what an earlier test scripted has to be wiped before the model is
    // built.
    fake_launcher_services() = FakeLauncherServices{};
    fake_host_snes(host_);
    host_.netplay.script_session();
    host_.config.netplay_requested = 1;
    // The service has to be in the host's config before the model is initialised, because the
    // model takes its netplay offer from there; the assertion below confirms it did.
    host_.config.netplay_service = host_.netplay.table();
    m_.reset(launcher_model_new());
    launcher_model_init(m_.get(), nullptr, host_.get(), nullptr);
    ASSERT_NE(m_->netplay_offered, 0);
    // These fields together make launcher_can_play true, which is asserted at the end. A test that
    // wants a refusal then has to break only one of them.
    m_->has_expected_crc32 = 1;
    m_->game_image_chosen = 1;
    m_->game_image_verdict = LAUNCHER_IMAGE_VERIFIED;
    launcher_copy_text(m_->game_image_path, sizeof m_->game_image_path, "game.sfc");
    launcher_copy_text(m_->game_image_size_text, sizeof m_->game_image_size_text, "1.0 MiB");
    ASSERT_TRUE(launcher_can_play(m_.get()));
    // Without a provider, accepting a launch has no mods to apply. Tests about mods install their
    // own.
    m_->mod_provider = nullptr;
    m_->selected_lobby = -1;
  }
  void TearDown() override {
    // The model was built on the host and goes first, before the base class tears down its
    // directory.
    m_.reset();
    HostTempDir::TearDown();
  }
  FakeNetplay& net() { return host_.netplay; }
  // Asks for the table on each call, so slots a test has just emptied are seen by the action it is
  // passed to.
  const NetplayService* service() { return net().table(); }
  // Rebuilds the table after slots changed and hands it to the model.
  void refresh() { m_->netplay_service = service(); }
  // Writes the three fields the launch tests look at straight into the raw record: enabled at byte
  // 0, slot at 4 and delay at 144. Copying bytes avoids any alignment demand on the buffer.
  void record(int32_t enabled, int32_t slot, int32_t delay) {
    std::memcpy(net().launch_record, &enabled, 4);
    std::memcpy(net().launch_record + 4, &slot, 4);
    std::memcpy(net().launch_record + 144, &delay, 4);
    net().launch_record[200] = 0x5A;  // the opaque rest travels with it
  }
  // Picks the logged calls that start with the prefix, in order, so a test can ignore unrelated
  // calls.
  std::vector<std::string> calls(const char* prefix) {
    std::vector<std::string> out;
    for (const std::string& c : net().log)
      if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
  }
  FakeHost host_;
  std::unique_ptr<LauncherModel, Free> m_;
};

TEST_F(NetplayActions, ErrorCodeTable) {
  // Longer than the status line holds; the rows that use these texts compare the first 159
  // characters.
  const std::string kRelayNoGuest =
      "Couldn't start through the host. A guest has no connection to you yet. Wait for each seat to show connected "
      "and remove any spectators.";
  const std::string kRelayUnreachable =
      "Couldn't start through the host. A guest can't reach your port, or no public endpoint was found. Check port "
      "forwarding/UPnP and remove any spectators.";
  struct Case {
    // Codes are matched exactly. "Need_Players" is not "need_players" and gets the general "Lobby
    // error:" text, as an unknown code does.
    const char* code;
    std::string status;
    // Selects between the two relay texts: 1 blames a guest without a connection, 0 a port that
    // can't be reached.
    int32_t relay_unconnected = 0;
    // Takes away the slot that reports the unconnected guests. The reachability text is then
    // expected even though the count is 1.
    bool remove_relay_slot = false;
  };
  const std::vector<Case> cases = {
      {"password_invalid", "That password can't be used. Use a shorter one without control characters."},
      {"need_players", "Need two players before starting."},
      {"missing_endpoints", "Peer connection info missing \xE2\x80\x94 have guests rejoin, then retry Play."},
      {"ice_not_connected",
       std::string("Couldn't start: not every player has a connection to the host yet. Wait for each seat to show "
                   "connected, remove anyone stuck, and press Play again. Spectators can't join a match carried by "
                   "the host.")
           .substr(0, 159)},
      {"host_relay_unproven",
       "Couldn't start through the host: a guest hasn't proven it can reach you. Wait for every seat to show "
       "connected, then press Play again."},
      {"host_relay_spectators", "A match carried by the host can't include spectators. Remove them and press Play again."},
      {"relay_unavailable", kRelayNoGuest.substr(0, 159), 1},
      {"relay_unavailable", kRelayUnreachable.substr(0, 159), 0},
      {"relay_unavailable", kRelayUnreachable.substr(0, 159), 1, true},
      {"host_slot_fixed", "Host stays in seat 1. Rearrange guests among the other seats."},
      {"not_host", "Only the host can start the match."},
      {"not_all_ready", "Lobby server is outdated (ready gate). Retry Play, or redeploy oskerrin main."},
      {"connect_timeout_ice", "Online connection timed out. Allow the game through your firewall, then rejoin and retry."},
      {"connect_timeout_lan",
       "LAN connection timed out. Check the address, firewall, and that both players are still in the lobby."},
      {"peer_disconnected", "The other player stopped responding. Rejoin to retry."},
      {"transport_unavailable", "Online transport could not start. This build must include ICE/NAT traversal."},
      {"netplay_start_failed", "Netplay could not start. Check the log and retry."},
      {"disc_mismatch", "Disc dump does not match the host (TOC / tracks). Mount the same supported .cue dump."},
      {"version_mismatch", "Game version does not match the lobby."},
      {"game_mismatch", "This lobby is for a different game."},
      {"peer_needs_mods",
       "Cannot start yet: a player is missing mods this lobby uses. Open Mods to see who, or turn the mod off."},
      {"peer_not_ready", "Cannot start yet: a player has not selected their copy of the game."},
      {"local_not_ready", "Cannot start yet: select your copy of the game first."},
      {"peer_needs_files",
       "Cannot start yet: a player has not selected the files this lobby's mods need (a ROM of another game)."},
      {"need_mods", "This lobby needs mods you do not have. Open Mods to see which, install them, then join again."},
      {"mod_offer_too_large", "Too many mods installed to announce to the lobby. Remove some and try again."},
      {"cooldown", "Matchmaking: Cooldown For Declining"},
      {"Need_Players", "Lobby error: Need_Players"},
      {"something_new", "Lobby error: something_new"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    net().log.clear();
    net().error_code = c.code;
    net().relay_unconnected = c.relay_unconnected;
    if (c.remove_relay_slot) net().slots[123] = nullptr;
    // Wiped first, so a text left by the case before can't satisfy the check.
    std::memset(m_->netplay_status, 0, sizeof m_->netplay_status);
    netplay_error_text(m_.get(), service());
    EXPECT_EQ(std::string(m_->netplay_status), c.status);
    // The whole log is compared: reading an error must clear it once and call nothing else that is
    // logged.
    EXPECT_EQ(net().log, std::vector<std::string>{"clear_error"});
    EXPECT_TRUE(net().error_code.empty());
    // Puts back the slot a case may have removed, so the next one starts with a full service.
    net().script_session();
  }
}

TEST_F(NetplayActions, ErrorCodesOfTheDialogsAndTheMatchmaker) {
  launcher_copy_text(m_->player_name, sizeof m_->player_name, "Bad Name");
  // A marker text that shows whether the two codes handled by dialogs touch the status line.
  launcher_copy_text(m_->netplay_status, sizeof m_->netplay_status, "kept");
  net().error_code = "name_rejected";
  netplay_error_text(m_.get(), service());
  EXPECT_STREQ(m_->player_name_error, "That name can't be used. Please pick another one.");
  // The rejected name is emptied and the name dialog forced open, so the player can't go on under
  // it.
  EXPECT_STREQ(m_->player_name, "");
  EXPECT_EQ(m_->player_name_open, 1);
  EXPECT_EQ(m_->player_name_forced, 1);
  net().error_code = "lobby_name_rejected";
  netplay_error_text(m_.get(), service());
  EXPECT_STREQ(m_->lobby_name_error, "That lobby name can't be used. Please rename the lobby.");
  EXPECT_EQ(m_->host_lobby_open, 1);
  EXPECT_STREQ(m_->netplay_status, "kept") << "the dialogs' codes leave the status line";

  // The matchmaker's own sentence is preferred over the error code when there is one.
  net().automatch_error = "Declined twice; wait 5 minutes";
  net().error_code = "cooldown";
  netplay_error_text(m_.get(), service());
  EXPECT_STREQ(m_->netplay_status, "Matchmaking: Declined twice; wait 5 minutes");
  // With an empty sentence the code itself is shown with its words capitalised, and the same must
  // happen when the slot is missing altogether.
  net().automatch_error = "";
  net().error_code = "cooldown";
  netplay_error_text(m_.get(), service());
  EXPECT_STREQ(m_->netplay_status, "Matchmaking: Cooldown For Declining");
  net().slots[111] = nullptr;
  net().error_code = "cooldown";
  netplay_error_text(m_.get(), service());
  EXPECT_STREQ(m_->netplay_status, "Matchmaking: Cooldown For Declining");

  // No code, an empty code, or no slot: nothing happens, nothing is cleared.
  net().log.clear();
  net().error_code.clear();
  netplay_error_text(m_.get(), service());
  net().slots[30] = nullptr;
  netplay_error_text(m_.get(), service());
  netplay_error_text(nullptr, service());
  netplay_error_text(m_.get(), nullptr);
  EXPECT_TRUE(net().log.empty());
  // A long code is cut to the line.
  net().script_session();
  // "Lobby error: " takes 13 characters, so 146 of the 300 letters fit into the 159 of the line.
  net().error_code = std::string(300, 'e');
  netplay_error_text(m_.get(), service());
  EXPECT_EQ(std::strlen(m_->netplay_status), 159u);
}

TEST_F(NetplayActions, AcceptLaunchRefusedWithoutAVerifiedImage) {
  record(1, 1, 3);
  // Undoes one of the conditions the fixture set up; the next line confirms that this alone
  // forbids play.
  m_->game_image_chosen = 0;
  ASSERT_FALSE(launcher_can_play(m_.get()));
  testing::internal::CaptureStderr();
  netplay_accept_launch(m_.get());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "netplay: launch refused: no verified ROM selected\n");
  EXPECT_STREQ(m_->netplay_status, "Cannot start: select your ROM first.");
  // The record is acknowledged although the launch is refused, so the service does not keep
  // offering it. A refusal over mods behaves differently and leaves it there.
  EXPECT_EQ(net().log, (std::vector<std::string>{"take_launch_record", "launch_taken"}));
  EXPECT_EQ(m_->launch_state, 0);
}

// A provider whose slot 24 answers as scripted, recording its argument.
struct LobbyMods {
  RecompLauncherCModProvider table{};
  int32_t answer = 0;
  std::string error;
  std::vector<std::string> args;
  LobbyMods() {
    // The callbacks are plain function pointers and find their object through this pointer, so the
    // object must stay where it was built while the table is in use.
    table.context = this;
    // A lambda without captures converts to the C function pointer the table needs. The argument
    // is read as text, the path of the game image.
    table.commit_staged = [](void* c, const void* arg) -> int32_t {
      auto* self = static_cast<LobbyMods*>(c);
      self->args.push_back(static_cast<const char*>(arg));
      return self->answer;
    };
    // Hands out the string's own buffer, which holds only until the error is next changed or the
    // object ends.
    table.last_error = [](void* c) -> const char* { return static_cast<LobbyMods*>(c)->error.c_str(); };
  }
};

TEST_F(NetplayActions, AcceptLaunchNeedsTheLobbysMods) {
  record(1, 1, 3);
  LobbyMods mods;
  m_->mod_provider = &mods.table;
  struct Case {
    std::string error;
    // The provider's error follows "Cannot start: ", and an empty one is replaced by a general
    // sentence.
    std::string status;
  } cases[] = {{"Widescreen 2.1 is not installed.", "Cannot start: Widescreen 2.1 is not installed."},
               {"", "Cannot start: The mod operation failed."}};
  for (const Case& c : cases) {
    net().log.clear();
    mods.error = c.error;
    netplay_accept_launch(m_.get());
    EXPECT_EQ(std::string(m_->netplay_status), c.status);
    EXPECT_EQ(net().log, std::vector<std::string>{"take_launch_record"}) << "the record stays with the service";
    // The provider is given the path of the chosen game image, the one the fixture set.
    EXPECT_EQ(mods.args.back(), "game.sfc");
    EXPECT_EQ(m_->launch_state, 0);
  }
  // When even the mod layer's text comes back empty, the launch code supplies a sentence of its
  // own.
  fake_launcher_services().mod_error_empty = true;
  netplay_accept_launch(m_.get());
  EXPECT_STREQ(m_->netplay_status, "Cannot start: this lobby's mods could not be applied on this machine.");

  // Accepted mods, and a provider without slot 24, go on to the launch.
  mods.answer = 1;
  netplay_accept_launch(m_.get());
  EXPECT_EQ(m_->launch_state, 1);
  // Reset, because the second accept would otherwise pass on the state left by the first.
  m_->launch_state = 0;
  m_->mod_provider = snes_mod_runtime_provider_table();
  // The real provider table is useful here only while it leaves this entry null; the assertion
  // guards that.
  ASSERT_EQ(m_->mod_provider->commit_staged, nullptr);
  netplay_accept_launch(m_.get());
  EXPECT_EQ(m_->launch_state, 1);
}

TEST_F(NetplayActions, AcceptLaunchCopiesTheRecordAndRequestsTheLaunch) {
  record(1, 1, 3);
  // The two rounds differ only in the debug line on stderr; the copied record and the calls must
  // be the same.
  for (bool script : {false, true}) {
    SCOPED_TRACE(script);
    fake_launcher_services().script_active = script;
    m_->launch_state = 0;
    // Zeroed between rounds, so the comparison below proves a fresh copy and not the one made
    // before.
    std::memset(&m_->settings.netplay_match, 0, sizeof m_->settings.netplay_match);
    net().log.clear();
    testing::internal::CaptureStderr();
    netplay_accept_launch(m_.get());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              script ? "[dbg] netplay-launch delay=3 slot=1 enabled=1\n" : "");
    // All 248 bytes must match, including the marker at byte 200 that no named field covers.
    EXPECT_EQ(std::memcmp(&m_->settings.netplay_match, net().launch_record, 248), 0);
    EXPECT_EQ(net().log, (std::vector<std::string>{"take_launch_record", "launch_taken"}));
    EXPECT_EQ(m_->launch_state, 1);
  }
  // Nothing taken, a record that is not enabled, or no slot: nothing else.
  fake_launcher_services().script_active = false;
  m_->launch_state = 0;
  // The three refusals share one check at the end. That is enough, since no step in between resets
  // the launch state once it is set.
  net().take_result = 0;
  netplay_accept_launch(m_.get());
  net().take_result = 1;
  record(0, 1, 3);
  netplay_accept_launch(m_.get());
  m_->netplay_offered = 0;
  record(1, 1, 3);
  netplay_accept_launch(m_.get());
  EXPECT_EQ(m_->launch_state, 0);
}

TEST_F(NetplayActions, InputDelayFromTheRoundTrip) {
  const struct {
    bool rollback;
    // With rollback the delay goes up in steps: 4 below 50 ms, then 5 from 50, 7 from 80, 8 from
    // 120, 9 from 160 and 10 from 200. Without it the rows start at 4, even for a negative time,
    // and stop at 20.
    int32_t rtt, delay;
  } cases[] = {{true, 0, 4},    {true, 49, 4},   {true, 50, 5},    {true, 79, 5},   {true, 80, 7},
               {true, 119, 7},  {true, 120, 8},  {true, 159, 8},   {true, 160, 9},  {true, 199, 9},
               {true, 200, 10}, {true, 5000, 10}, {false, -5, 4},  {false, 0, 4},   {false, 1, 4},
               {false, 17, 5},  {false, 100, 9}, {false, 283, 20}, {false, 300, 20}, {false, 2000000, 20}};
  for (const auto& c : cases) EXPECT_EQ(netplay_auto_input_delay(c.rollback, c.rtt), c.delay) << c.rollback << " " << c.rtt;
}

TEST_F(NetplayActions, StartMatchSettlesDelayAndPrediction) {
  struct Case {
    const char* name;
    uint8_t rollback_asked;
    // What the service answers after being asked. This answer, and not the player's wish, selects
    // the delay rule: 17 ms gives 5 when rollback is refused, where the rollback rule would give
    // 4.
    int32_t service_rollback;
    int32_t rtt;
    // A manual value is left alone and not sent, but a manual delay still feeds the automatic
    // prediction.
    uint8_t manual_delay, manual_prediction;
    int32_t delay_before;
    // With rollback the prediction is the delay plus 4, held between 6 and 16 in these rows: delay
    // 10 gives 14, manual delay 14 gives 16 instead of 18, and manual delay 1 gives 6 instead of
    // 5.
    int32_t delay, prediction;  // -1: not sent
  } cases[] = {
      {"rollback, 49 ms", 1, 1, 49, 0, 0, 0, 4, 8},
      {"rollback, 50 ms", 1, 1, 50, 0, 0, 0, 5, 9},
      {"rollback, 200 ms", 1, 1, 200, 0, 0, 0, 10, 14},
      {"the service turns rollback off", 1, 0, 17, 0, 0, 0, 5, -1},
      {"off, 300 ms", 0, 0, 300, 0, 0, 0, 20, -1},
      {"manual delay 14", 1, 1, 0, 1, 0, 14, -1, 16},
      {"manual delay 1", 1, 1, 0, 1, 0, 1, -1, 6},
      {"manual prediction", 1, 1, 80, 0, 1, 0, 7, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    net().log.clear();
    net().rollback = c.service_rollback;
    net().max_rtt = c.rtt;
    m_->netplay_rollback = c.rollback_asked;
    m_->manual_input_delay = c.manual_delay;
    m_->manual_input_prediction = c.manual_prediction;
    m_->input_delay = c.delay_before;
    // A value the rule can't produce, so an untouched prediction is recognisable afterwards.
    m_->input_prediction = -7;
    EXPECT_TRUE(netplay_start_match(m_.get(), service()));
    EXPECT_EQ(calls("set_rollback"), std::vector<std::string>{"set_rollback(" + std::to_string(c.rollback_asked) + ")"});
    // The model takes over the service's answer, so the launcher shows what the match will really
    // use.
    EXPECT_EQ(m_->netplay_rollback, c.service_rollback ? 1 : 0);
    std::vector<std::string> delay, prediction;
    // The list stays empty for -1, so comparing it also proves that no such call was made.
    if (c.delay >= 0) delay.push_back("set_input_delay(" + std::to_string(c.delay) + ")");
    if (c.prediction >= 0) prediction.push_back("set_input_prediction(" + std::to_string(c.prediction) + ")");
    EXPECT_EQ(calls("set_input_delay"), delay);
    EXPECT_EQ(calls("set_input_prediction"), prediction);
    EXPECT_EQ(m_->input_delay, c.delay >= 0 ? c.delay : c.delay_before);
    EXPECT_EQ(m_->input_prediction, c.prediction >= 0 ? c.prediction : -7);
    EXPECT_STREQ(m_->netplay_status, "Starting match\xE2\x80\xA6");
  }
}

TEST_F(NetplayActions, StartMatchModsReadyAndRefusal) {
  struct Case {
    // A service that can't report missing mods is treated as if none were missing.
    bool has_missing_slot;
    int32_t missing;
    const char* ready;
  } cases[] = {{false, 0, "set_mods_ready(1)"}, {true, 0, "set_mods_ready(1)"}, {true, 2, "set_mods_ready(0)"}};
  for (const Case& c : cases) {
    // Restores the slot that the first case removes; the last case needs it to report its two
    // missing mods.
    net().script_session();
    if (!c.has_missing_slot) net().slots[59] = nullptr;
    net().missing_mods = c.missing;
    net().log.clear();
    // Missing mods change only what is announced. The start itself is still sent and succeeds.
    EXPECT_TRUE(netplay_start_match(m_.get(), service()));
    EXPECT_EQ(calls("set_mods_ready"), std::vector<std::string>{c.ready});
  }
  // Any result but 0 from the service's start counts as a refusal here, even a positive one.
  net().start_result = 1;
  EXPECT_FALSE(netplay_start_match(m_.get(), service()));
  EXPECT_STREQ(m_->netplay_status, "Could not start lobby (need at least two players, or server rejected start).");
  net().slots[24] = nullptr;
  // Set back to success, so that the failure comes from the missing start slot and not from the
  // result above.
  net().start_result = 0;
  EXPECT_FALSE(netplay_start_match(m_.get(), service()));
  // A launch already waiting is accepted at once.
  net().script_session();
  net().pending = 1;
  record(1, 0, 4);
  EXPECT_TRUE(netplay_start_match(m_.get(), service()));
  EXPECT_EQ(m_->launch_state, 1);
  // Accepting the waiting launch leaves the status line empty in place of the "Starting match"
  // text.
  EXPECT_STREQ(m_->netplay_status, "");
}

TEST_F(NetplayActions, BlockedListIsSentOncePerConnection) {
  // Loads from the test's own temporary directory, which keeps the block list apart from a
  // player's real one.
  moderation_load(dir_.c_str());
  moderation_set("abc", "A", MODERATION_BLOCKED);
  net().log.clear();
  netplay_sync_blocked_list(m_.get());
  // Nothing has changed since the call before, so this one must send nothing.
  netplay_sync_blocked_list(m_.get());
  EXPECT_EQ(calls("set_blocked"), std::vector<std::string>{"set_blocked_accounts(abc)"});
  // A changed list goes out again in full, with the accounts joined by a semicolon.
  moderation_set("def", "D", MODERATION_BLOCKED);
  netplay_sync_blocked_list(m_.get());
  netplay_sync_blocked_list(m_.get());
  EXPECT_EQ(calls("set_blocked"),
            (std::vector<std::string>{"set_blocked_accounts(abc)", "set_blocked_accounts(abc;def)"}));
  // A lost connection, then a new one: the same list goes out again.
  net().connected = 0;
  // Sends nothing while disconnected but has to be called in that state: it is how the sync
  // notices the loss and forgets what it has sent.
  netplay_sync_blocked_list(m_.get());
  net().connected = 1;
  netplay_sync_blocked_list(m_.get());
  EXPECT_EQ(calls("set_blocked").size(), 3u);
  EXPECT_EQ(calls("set_blocked").back(), "set_blocked_accounts(abc;def)");
  // The block list is not part of the fixture, so both entries are removed before other tests run.
  moderation_set("abc", nullptr, 0);
  moderation_set("def", nullptr, 0);
}

TEST_F(NetplayActions, JoiningTheSelectedLobby) {
  // The rows are numbered from 0 in the order added. The second argument is the lobby's player
  // limit, and the third marks a lobby that needs a password.
  net().add_lobby("lobby-77", 4, 0);
  net().add_lobby("lan:192.168.1.9:7778", 0, 0);
  net().add_lobby("secret", 4, 1);
  refresh();
  m_->selected_lobby = -1;
  netplay_join_selected_lobby(m_.get());
  EXPECT_STREQ(m_->netplay_status, "Select a lobby from the server list.");
  // There are three rows, so index 5 stands for a lobby that left the list after it was selected.
  m_->selected_lobby = 5;
  netplay_join_selected_lobby(m_.get());
  EXPECT_STREQ(m_->netplay_status, "Selected lobby is no longer available.");
  m_->selected_lobby = 2;
  // An old password must not be tried on another lobby: the prompt opens with an empty field, and
  // no join is sent yet.
  launcher_copy_text(m_->join_password, sizeof m_->join_password, "old");
  net().log.clear();
  netplay_join_selected_lobby(m_.get());
  EXPECT_EQ(m_->join_password_prompt, 1);
  EXPECT_STREQ(m_->join_password, "");
  EXPECT_TRUE(calls("join_lobby").empty());

  // The probes never bind here: 7778 is answered free, or every port busy.
  static bool ports_free;
  ports_free = true;
  udp_probe_bind_set([](uint32_t, uint16_t port, int) -> int { return ports_free && port == 7778 ? 1 : 0; });
  struct Case {
    int32_t row, result;
    const char* status;  // null: left as it was
    uint8_t lan;
    const char* lan_address;
    // An online lobby brings its own limit, 4. The LAN row carries 0, so the launcher is asked for
    // its LAN limit, which the fake gives as 6.
    int32_t limit;
  } cases[] = {
      {0, 0, nullptr, 0, "", 4},
      {1, 0, nullptr, 1, "192.168.1.9:7778", 6},
      {0, -3, "No LAN/Direct IP lobby at that address. If the host is online, join from the server list.", 9, "x", 0},
      {0, -2, "Could not join lobby.", 9, "x", 0},
      {0, 5, "Could not join lobby.", 9, "x", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + " " + std::to_string(c.result));
    net().log.clear();
    fake_launcher_services().limit_asks.clear();
    net().join_result = c.result;
    m_->selected_lobby = c.row;
    // The values 9, "x" and 0 are markers. Failed joins must leave them in place, while a
    // successful one replaces all three.
    m_->lan_lobby = 9;
    launcher_copy_text(m_->lan_lobby_address, sizeof m_->lan_lobby_address, "x");
    m_->lobby_player_limit = 0;
    launcher_copy_text(m_->netplay_status, sizeof m_->netplay_status, "before");
    netplay_join_selected_lobby(m_.get());
    const std::string id = c.row == 0 ? "lobby-77" : "lan:192.168.1.9:7778";
    // The empty part between the commas is the password, and 7778 is the one port the replaced
    // probe reports as free.
    EXPECT_EQ(calls("join_lobby"), std::vector<std::string>{"join_lobby(" + id + ",,0.0.0.0:7778)"});
    EXPECT_STREQ(m_->netplay_status, c.status ? c.status : "before");
    EXPECT_EQ(m_->lan_lobby, c.lan);
    EXPECT_STREQ(m_->lan_lobby_address, c.lan_address);
    EXPECT_EQ(m_->lobby_player_limit, c.limit);
    // The launcher's limit is asked for once, with the LAN flag, and only after a LAN join that
    // succeeded.
    EXPECT_EQ(fake_launcher_services().limit_asks, c.row == 1 && c.result == 0 ? std::vector<int>{1} : std::vector<int>{});
  }
  // No free port: the status says so and nothing is joined.
  ports_free = false;
  net().log.clear();
  m_->selected_lobby = 0;
  netplay_join_selected_lobby(m_.get());
  EXPECT_STREQ(m_->netplay_status, "No free UDP port near 7778. Try again.");
  EXPECT_TRUE(calls("join_lobby").empty());
  // The replaced bind is global and not undone by this fixture, so the test has to remove it
  // itself.
  udp_probe_bind_set(nullptr);
}

}  // namespace
