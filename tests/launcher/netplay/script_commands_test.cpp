// The script's "netplay:" commands over the fake service of a fake host:
// one table of (command, the fake's state) -> (result, calls, stderr).
// The port probes bind 127.0.0.1 only; a busy port is one this test holds
// there on a port the kernel chose.
#include "launcher/netplay/script_commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "launcher/model/gate.h"
#include "launcher/model/model_init.h"
#include "launcher/netplay/lan_endpoints.h"
#include "tests/host/host_test_util.h"
#include "tests/launcher/fakes/fake_hosts.h"
#include "tests/launcher/netplay/held_port.h"

namespace {

// Runs script commands one at a time on a model with a scripted fake service and compares the
// result, the calls logged and the text on stderr. A result of 1 means done, 0 that the awaited
// condition does not hold yet, and -1 that the command was refused. SetUp redirects the port probe
// to loopback and prepares a model that can play, in_room arranges the lobby, and run executes a
// command and collects what it caused. Free releases the model through launcher_model_free.
struct Free {
  void operator()(LauncherModel* m) const { launcher_model_free(m); }
};

int loopback_probe(uint32_t, uint16_t port, int reuse) { return udp_probe_bind_system(0x7F000001u, port, reuse); }

class NetplayScript : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    udp_probe_bind_set(loopback_probe);
    fake_host_snes(host_);
    net().script_lobby();
    host_.config.netplay_requested = 1;
    host_.config.netplay_service = net().table();
    m_.reset(launcher_model_new());
    launcher_model_init(m_.get(), nullptr, host_.get(), nullptr);
    ASSERT_NE(m_->netplay_offered, 0);
    m_->has_expected_crc32 = 1;
    m_->game_image_chosen = 1;
    m_->game_image_verdict = LAUNCHER_IMAGE_VERIFIED;
    launcher_copy_text(m_->game_image_path, sizeof m_->game_image_path, "game.sfc");
    launcher_copy_text(m_->game_image_size_text, sizeof m_->game_image_size_text, "1.0 MiB");
    ASSERT_TRUE(launcher_can_play(m_.get()));
    m_->mod_provider = nullptr;
    // Different numbers for delay and prediction, so that a mix-up would show in the logged
    // set_input_delay(5) and set_input_prediction(9).
    m_->input_delay = 5;
    m_->input_prediction = 9;
    m_->netplay_rollback = 1;
  }
  void TearDown() override {
    // The probe is not part of the model, so freeing the model would leave it set for the next
    // test.
    udp_probe_bind_set(nullptr);
    m_.reset();
    HostTempDir::TearDown();
  }
  FakeNetplay& net() { return host_.netplay; }
  // Runs the command; the fake's calls and the stderr text it caused.
  int run(const std::string& command, std::vector<std::string>* calls, std::string* err) {
    m_->netplay_service = net().table();
    net().log.clear();
    testing::internal::CaptureStderr();
    const int r = netplay_script_command(m_.get(), command.c_str());
    *err = testing::internal::GetCapturedStderr();
    // Calls are appended, so callers pass an empty vector. Polls are left out, as they say nothing
    // about the command.
    for (const std::string& c : net().log)
      if (c != "poll") calls->push_back(c);
    return r;
  }
  // Seat 0 is the host. The local player sits there when host is true and in seat 1 otherwise, so
  // a guest's room needs at least 2 players to contain the local one.
  void in_room(bool host, int players) {
    net().room_in_lobby = 1;
    net().room_host = host;
    net().members.clear();
    for (int i = 0; i < players; ++i) {
      NetplayMember& mem = net().add_member(i, i == 0 ? "Host" : "Guest" + std::to_string(i), true, i == (host ? 0 : 1));
      mem.is_host = i == 0;
    }
  }
  FakeHost host_;
  std::unique_ptr<LauncherModel, Free> m_;
};

std::string joined(const std::vector<std::string>& calls) {
  std::string out;
  for (const std::string& c : calls) out += (out.empty() ? "" : "|") + c;
  return out;
}

TEST_F(NetplayScript, CommandTable) {
  // Holds its port until the test ends, so the row that hosts there meets a port in use.
  HeldPort busy;
  ASSERT_NE(busy.port, 0);
  uint16_t free_port = 0;
  {
    HeldPort probe;  // a port the kernel hands out, released at once
    free_port = probe.port;
  }
  const std::string busy_host = "host=127.0.0.1:" + std::to_string(busy.port);
  const std::string free_host = "host=127.0.0.1:" + std::to_string(free_port);
  struct Case {
    std::string command;
    std::function<void()> state;
    int result;
    std::string calls;  // "|"-joined, without poll: the calls begin so
    std::string err;    // a prefix of the stderr text
  };
  // The rows probe the edges of each argument. With 2 players present, wait-players=2 is done and
  // " +3" is read as 3 and waits, while an empty number or "2x" is refused. wait-chat refuses 0
  // and 65. wait-rtt takes its number as a lower bound: at 50 ms, 40 is reached and 60 is not, and
  // 60001 is refused. play is refused to a guest but merely waits for a host who is alone.
  const std::vector<Case> cases = {
      {"wait-players=5", [&] { in_room(true, 2); }, -1, "", ""},
      {"wait-players=", [&] { in_room(true, 2); }, -1, "", ""},
      {"wait-players=2x", [&] { in_room(true, 2); }, -1, "", ""},
      {"wait-players=2", [&] { in_room(true, 2); }, 1, "", ""},
      {"wait-players= +3", [&] { in_room(true, 2); }, 0, "", ""},
      {"wait-players=2", [&] { net().room_in_lobby = 0; }, 0, "", ""},
      {"wait-chat=0", [] {}, -1, "", ""},
      {"wait-chat=65", [] {}, -1, "", ""},
      {"wait-chat=1", [&] { net().lobby_lines.clear(); }, 0, "", ""},
      {"wait-chat=1", [&] { net().add_chat(net().lobby_lines, "Bo", "b", "hi"); }, 1, "", ""},
      {"join=,127.0.0.1:7779", [] {}, -1, "", ""},
      {"join=127.0.0.1:7778", [] {}, -1, "", ""},
      {"join=127.0.0.1:7778,0.0.0.0:7779", [] {}, 1, "join_lobby(lan:127.0.0.1:7778,,0.0.0.0:7779)", ""},
      {"play", [&] { in_room(false, 2); }, -1, "", ""},
      {"play", [&] { in_room(true, 1); }, 0, "", ""},
      {"play", [&] { in_room(true, 2); }, 1, "set_rollback(1)|set_input_delay(5)|set_input_prediction(9)|set_mods_ready(1)|start_match",
       "[dbg] netplay-start rtt_ms=50 auto=1 delay=5 backend_delay=3 rollback=1\n"},
      {"play", [&] { net().room_in_lobby = 0; }, 0, "", ""},
      {"chat=hello", [&] { m_->lan_lobby = 0; }, -1, "", ""},
      {"chat=hello", [&] { m_->lan_lobby = 1; }, 1, "send_lobby_chat(hello)", ""},
      {busy_host, [&] { net().room_in_lobby = 0; }, -1, "", ""},
      {free_host, [&] { net().room_in_lobby = 0; }, 1,
       "set_rollback(1)|set_input_prediction(9)|set_input_delay(5)|create_lobby(Native LAN check,127.0.0.1:" +
           std::to_string(free_port) + ",,1,",
       "[dbg] netplay-host seated=1 auto=1\n"},
      {"wait-rtt=40", [&] { in_room(true, 2); }, 1, "", "[dbg] netplay-room peers=1 rtt_ms=50 auto=1 delay=5 backend_delay=3\n"},
      {"wait-rtt=60", [&] { in_room(true, 2); }, 0, "", ""},
      {"wait-rtt=0", [&] { in_room(true, 1); }, 0, "", ""},
      {"wait-rtt=60001", [&] { in_room(true, 2); }, -1, "", ""},
      {"wait-start", [&] { in_room(true, 2); }, 0, "", ""},
      {"wait-start", [&] { net().room_in_lobby = 0; }, 0, "", ""},
      {"leave", [&] { in_room(false, 2); }, 1, "leave_lobby", ""},
      {"leave", [&] { net().room_in_lobby = 0; }, -1, "", ""},
      {"panel=chat", [] {}, -1, "", ""},
      {"dance", [] {}, -1, "", ""},
  };
  for (const Case& c : cases) {
    // All rows share one model and one fake, so what one leaves behind meets the next. These two
    // fields are reset here, and a row's state has to set whatever else it relies on.
    m_->manual_input_delay = 0;
    m_->netplay_front.host_max_players = 4;
    c.state();
    std::vector<std::string> calls;
    std::string err;
    const int r = run(c.command, &calls, &err);
    EXPECT_EQ(r, c.result) << c.command;
    // An empty calls or err in a row means that it is not checked, not that nothing was logged or
    // printed.
    if (!c.calls.empty()) {
      std::vector<std::string> kept;  // the lobby list's reads are not the command's
      for (const std::string& call : calls)
        if (call.rfind("get_", 0) != 0) kept.push_back(call);
      // Only the beginning is compared, so the host row can stop after ",,1," and leave the
      // remaining arguments of create_lobby open.
      EXPECT_EQ(joined(kept).substr(0, c.calls.size()), c.calls) << c.command;
    }
    if (!c.err.empty()) {
      EXPECT_EQ(err, c.err) << c.command;
    }
  }
}

// The port is probed before the lobby is created, so a refusal leaves no call in the log and
// lan_lobby at 0.
TEST_F(NetplayScript, ABusyPortIsRefusedBeforeTheService) {
  HeldPort busy;
  std::vector<std::string> calls;
  std::string err;
  EXPECT_EQ(run("host=127.0.0.1:" + std::to_string(busy.port), &calls, &err), -1);
  EXPECT_TRUE(calls.empty()) << joined(calls);
  EXPECT_TRUE(err.empty());
  EXPECT_EQ(m_->lan_lobby, 0);
}

TEST_F(NetplayScript, NoServiceNoCommand) {
  m_->netplay_offered = 0;
  EXPECT_EQ(netplay_script_command(m_.get(), "wait-start"), -1);
  // Offered again, so that the null command is the only reason left for the next refusal.
  m_->netplay_offered = 1;
  EXPECT_EQ(netplay_script_command(m_.get(), nullptr), -1);
  EXPECT_EQ(netplay_script_command(nullptr, "leave"), -1);
}

}  // namespace
