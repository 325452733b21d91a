// What a user sees of the lobby browser: launcher-driver under Xvfb with
// the fake netplay service inside the driver process ("--netplay-scenario
// lobbies"; no lobby server is reached and the port probes bind 127.0.0.1
// only). A first run finds the items; the scripted run clicks there.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "gpu/image/image_decode.h"
#include "tests/host/host_test_util.h"
#include "tests/launcher/netplay/held_port.h"

namespace {

struct Box {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int cx() const { return (int)((x0 + x1) / 2); }
  int cy() const { return (int)((y0 + y1) / 2); }
};

struct DriverRun {
  std::map<std::string, Box> items;
  std::vector<std::string> calls;
  std::string out;
};

class LobbyDriver : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    std::ofstream(dir_ + "/moderation.ini") << "[blocked]\nacct-troll = Troll\n";
  }
  DriverRun run(const std::string& script, const std::string& scenario = "lobbies", const std::string& env = "") {
    const std::string out = dir_ + "/out.txt";
    const std::string cmd = "cd " + dir_ + " && " + env + " KVT_SCRIPT='" + script + "' " LAUNCHER_DRIVER
                            " psx-netplay --netplay-scenario " + scenario + " --items --base " + dir_ + " >" + out +
                            " 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    DriverRun r;
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);) {
      r.out += line + "\n";
      if (line.rfind("netplay-call ", 0) == 0) r.calls.push_back(line.substr(13));
      if (line.rfind("item ", 0) != 0) continue;
      std::vector<std::string> words;
      std::istringstream all(line);
      for (std::string w; all >> w;) words.push_back(w);
      if (words.size() < 6) continue;
      Box b{std::stof(words[words.size() - 4]), std::stof(words[words.size() - 3]), std::stof(words[words.size() - 2]),
            std::stof(words[words.size() - 1])};
      std::string label;
      for (size_t i = 1; i + 4 < words.size(); ++i) label += (i > 1 ? " " : "") + words[i];
      r.items[label] = b;
    }
    return r;
  }
  static std::string click(int x, int y) { return "click:" + std::to_string(x) + "," + std::to_string(y); }
  static bool logged(const DriverRun& r, const std::string& prefix) {
    for (const std::string& c : r.calls)
      if (c.rfind(prefix, 0) == 0) return true;
    return false;
  }
};

// The mean brightness of the left or right half of a box of a shot.
double half_brightness(const std::string& path, const Box& b, bool right) {
  int32_t w = 0, h = 0;
  uint8_t* px = decode_image_rgba(path.c_str(), &w, &h);
  if (!px) return -1;
  const int mid = (int)((b.x0 + b.x1) / 2);
  const int x0 = right ? mid + 1 : (int)b.x0 + 2, x1 = right ? (int)b.x1 - 2 : mid - 1;
  double sum = 0;
  int n = 0;
  for (int y = (int)b.y0 + 3; y < (int)b.y1 - 3 && y < h; ++y)
    for (int x = x0; x < x1 && x < w; ++x, ++n) {
      const uint8_t* p = px + ((size_t)y * w + x) * 4;
      sum += p[0] + p[1] + p[2];
    }
  free_image_rgba(px);
  return n ? sum / n : -1;
}

TEST_F(LobbyDriver, HostAndLeaveThroughTheScript) {
  uint16_t port = 0;
  {
    HeldPort probe;  // a port the kernel chose on 127.0.0.1, released again
    port = probe.port;
  }
  ASSERT_NE(port, 0);
  const DriverRun r = run("view:netplay;netplay:host=127.0.0.1:" + std::to_string(port) + ";netplay:leave;quit");
  EXPECT_NE(r.out.find("[dbg] netplay-host seated=1 auto=1"), std::string::npos) << r.out;
  EXPECT_TRUE(logged(r, "create_lobby(Native LAN check,127.0.0.1:" + std::to_string(port) + ",,1,")) << r.out;
  EXPECT_TRUE(logged(r, "leave_lobby")) << r.out;
  EXPECT_NE(r.out.find("code=1 path="), std::string::npos) << r.out;
}

// The item whose label holds the text (child windows are listed by path).
const Box* find_item(const DriverRun& r, const std::string& part) {
  for (const auto& it : r.items)
    if (it.first.find(part) != std::string::npos) return &it.second;
  return nullptr;
}

// Pixels of the fake emoji colour (the flags without a sheet) in a box.
int flag_pixels(const std::string& path, const Box& b) {
  int32_t w = 0, h = 0;
  uint8_t* px = decode_image_rgba(path.c_str(), &w, &h);
  if (!px) return -1;
  int n = 0;
  for (int y = (int)b.y0; y < (int)b.y1 && y < h; ++y)
    for (int x = (int)b.x0; x < (int)b.x1 && x < w; ++x) {
      const uint8_t* p = px + ((size_t)y * w + x) * 4;
      if (std::abs(p[0] - 32) < 12 && std::abs(p[1] - 200) < 12 && std::abs(p[2] - 96) < 12) ++n;
    }
  free_image_rgba(px);
  return n;
}

TEST_F(LobbyDriver, RowsJoinAndThePanelBesideTheList) {
  const std::string shot = dir_ + "/a.png";
  const DriverRun probe = run("view:netplay;wait:3;shot:" + shot + ";quit");
  ASSERT_TRUE(probe.items.count("Join") && probe.items.count("##lobby_row")) << probe.out;
  ASSERT_TRUE(probe.items.count("##chat_edit")) << "the server chat is drawn: " << probe.out;
  const Box* list = find_item(probe, "/netplay_lobbies_");
  const Box* online = find_item(probe, "/netplay_online_");
  ASSERT_TRUE(list && online) << probe.out;
  EXPECT_NEAR(online->x0, list->x1 + 20, 2) << "the online panel beside the list";
  EXPECT_NEAR(online->y0, list->y0, 2);
  // The last row's Join; the rows are 32 apart.
  const Box last = probe.items.at("Join");
  const float pitch = 32.0f;
  Box rows{list->x0, last.y0 - 2 * pitch - 4, list->x0 + 60, last.y1 + 4};  // the flag cells of the three rows
  EXPECT_GT(flag_pixels(shot, rows), 3 * 40) << "three flags in the fake emoji's colour";
  const DriverRun r = run("view:netplay;wait:3;" + click(last.cx(), (int)(last.cy() - pitch)) + ";wait:3;quit");
  EXPECT_TRUE(logged(r, "join_lobby(lobby-open,")) << r.out;
  EXPECT_FALSE(logged(r, "join_lobby(lobby-linked,")) << r.out;
}

TEST_F(LobbyDriver, ATypedLineIsSentAndShown) {
  const DriverRun probe = run("view:netplay;wait:3;quit");
  ASSERT_TRUE(probe.items.count("##chat_edit")) << probe.out;
  const Box edit = probe.items.at("##chat_edit");
  const Box* log = find_item(probe, "##chat_log_");
  ASSERT_NE(log, nullptr) << probe.out;
  const std::string before = dir_ + "/before.png", after = dir_ + "/after.png";
  const DriverRun r = run("view:netplay;wait:3;shot:" + before + ";" + click(edit.cx(), edit.cy()) +
                          ";wait:2;text:hello lobby;wait:2;key:return;wait:3;shot:" + after + ";quit");
  EXPECT_TRUE(logged(r, "send_server_chat(hello lobby)")) << r.out;
  // The second line's place: empty before (the blocked account's line is
  // hidden), the sent line after.
  const Box lines{log->x0 + 4, log->y0 + 50, log->x1 - 4, log->y0 + 70};
  EXPECT_GT(std::fabs(half_brightness(after, lines, false) - half_brightness(before, lines, false)), 1.0);
}

TEST_F(LobbyDriver, TheHostDragsSeatTwoOntoSeatThree) {
  // "Game ROM needed" (no disc chosen in this profile) is put off first: a
  // modal keeps the tables from the mouse.
  const DriverRun first = run("view:lobby;wait:10;quit", "room-host");
  ASSERT_TRUE(first.items.count("Later")) << first.out;
  const Box later = first.items.at("Later");
  const std::string put_off =
      "view:lobby;wait:10;click:" + std::to_string(later.cx()) + "," + std::to_string(later.cy()) + ";wait:4;";
  const std::string a = dir_ + "/a.png";
  const DriverRun probe = run(put_off + "shot:" + a + ";quit", "room-host");
  ASSERT_TRUE(probe.items.count("##member_drag_handle") && probe.items.count("##member_row_drop")) << probe.out;
  // The last row (seat 3, open) and the one above it (seat 2, "Cy").
  const Box last = probe.items.at("##member_drag_handle");
  const float pitch = 42.0f;  // the rows' height
  EXPECT_GT(last.y0, 150) << "four rows under the heading";
  const int x = last.cx(), from = (int)(last.cy() - pitch), to = last.cy();
  const std::string drag = "KVT_TEST_DRAG=" + std::to_string(x) + "," + std::to_string(from) + "," +
                           std::to_string(x + 200) + "," + std::to_string(to);
  const std::string b = dir_ + "/b.png";
  const DriverRun r = run(put_off + "wait:60;shot:" + b + ";quit", "room-host", drag);
  EXPECT_TRUE(logged(r, "move_member(2,3)")) << r.out;
}

TEST_F(LobbyDriver, LobbySettingsSendsATypedDelayLimited) {
  const std::string env = "KVT_TEST_ROOM_SETTINGS=1";
  // "Lobby Settings" opens before "Game ROM needed" would, which then waits.
  const std::string open = "view:lobby;wait:10;";
  const DriverRun probe = run(open + "quit", "room-host", env);
  ASSERT_TRUE(probe.items.count("##manual_input_delay") && probe.items.count("##lobby_input_delay")) << probe.out;
  const Box manual = probe.items.at("##manual_input_delay"), delay = probe.items.at("##lobby_input_delay");
  const DriverRun r = run(open + click(manual.cx(), manual.cy()) + ";wait:3;" + click((int)delay.x0 + 20, delay.cy()) +
                              ";wait:3;text:1;wait:3;" + click(manual.cx(), (int)manual.y0 - 30) + ";wait:3;quit",
                          "room-host", env);
  EXPECT_TRUE(logged(r, "set_input_delay(2)")) << r.out;
}

TEST_F(LobbyDriver, AGuestDownloadsTheMissingModAndSeesItsProgress) {
  const std::string open = "view:lobby;wait:10;";
  const DriverRun probe = run(open + "quit", "room-guest");
  ASSERT_TRUE(probe.items.count("Later")) << "Game ROM needed comes first: " << probe.out;
  const Box later = probe.items.at("Later");
  const std::string put_off = open + "click:" + std::to_string(later.cx()) + "," + std::to_string(later.cy()) + ";wait:4;";
  const DriverRun mods = run(put_off + "quit", "room-guest");
  ASSERT_TRUE(mods.items.count("Download") && mods.items.count("##get")) << mods.out;
  const Box get = mods.items.at("##get");
  const std::string before = dir_ + "/before.png", after = dir_ + "/after.png";
  const DriverRun r = run(put_off + "shot:" + before + ";click:" + std::to_string(get.cx()) + "," +
                              std::to_string(get.cy()) + ";wait:4;shot:" + after + ";quit",
                          "room-guest");
  EXPECT_TRUE(logged(r, "download_lobby_mod(1)")) << r.out;
  // Half of the bar is filled: its halves differ, where the icon's box
  // before the download was one background.
  const double left = half_brightness(after, get, false), right = half_brightness(after, get, true);
  ASSERT_GT(left, 0);
  EXPECT_GT(std::abs(left - right), 20) << left << " " << right;
}

}  // namespace
