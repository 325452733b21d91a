// What a user sees of the netplay dialogs: the "netplay_dialogs" panel of
// launcher-driver under Xvfb, with the fake netplay service inside the
// driver process ("psx-netplay --netplay-scenario dialogs"; the port probes
// bind 127.0.0.1 only) or without a service ("snes"). A first run finds a
// dialog's items; the scripted run then clicks and types there and its
// shots are read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "gpu/image/image_decode.h"
#include "tests/host/host_test_util.h"

namespace {

struct Box {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int cx() const { return (int)((x0 + x1) / 2); }
  int cy() const { return (int)((y0 + y1) / 2); }
};

struct DriverRun {
  std::map<std::string, Box> items;
  std::vector<std::string> calls;  // the fake service's call log
  std::string out;
};

class NetplayDialogsDriver : public HostTempDir {
 protected:
  DriverRun run(const std::string& profile, const std::string& script) {
    const std::string out = dir_ + "/out.txt";
    std::string cmd = "cd " + dir_ + " && KVT_SCRIPT='" + script + "' " LAUNCHER_DRIVER " " + profile +
                      " --panel netplay_dialogs --items --base " + dir_ + " >" + out + " 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    DriverRun r;
    std::ifstream in(out);
    std::string line;
    while (std::getline(in, line)) {
      r.out += line + "\n";
      if (line.rfind("netplay-call ", 0) == 0) r.calls.push_back(line.substr(13));
      if (line.rfind("item ", 0) != 0) continue;
      // "item LABEL x0 y0 x1 y1": the label may hold blanks.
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
  static std::string click(const Box& b) { return "click:" + std::to_string(b.cx()) + "," + std::to_string(b.cy()); }
  // The mean brightness of a box of a shot.
  static double brightness(const std::string& path, const Box& b) {
    int32_t w = 0, h = 0;
    uint8_t* px = decode_image_rgba(path.c_str(), &w, &h);
    if (!px) return -1;
    double sum = 0;
    int n = 0;
    for (int y = (int)b.y0 + 2; y < (int)b.y1 - 2 && y < h; ++y)
      for (int x = (int)b.x0 + 2; x < (int)b.x1 - 2 && x < w; ++x, ++n) {
        const uint8_t* p = px + ((size_t)y * w + x) * 4;
        sum += p[0] + p[1] + p[2];
      }
    free_image_rgba(px);
    return n ? sum / n : -1;
  }
  // Distinct colours of a box of a shot (a field with text shows glyph
  // edges; an empty one its fill and border only).
  static int colours(const std::string& path, const Box& b) {
    int32_t w = 0, h = 0;
    uint8_t* px = decode_image_rgba(path.c_str(), &w, &h);
    if (!px) return -1;
    std::map<uint32_t, int> seen;
    for (int y = (int)b.y0 + 3; y < (int)b.y1 - 3 && y < h; ++y)
      for (int x = (int)b.x0 + 3; x < (int)b.x1 - 3 && x < w; ++x) {
        const uint8_t* p = px + ((size_t)y * w + x) * 4;
        ++seen[(uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2]];
      }
    free_image_rgba(px);
    return (int)seen.size();
  }
};

// The panel's buttons that raise the dialogs' open flags.
const Box kHostLobby{40, 40, 200, 80}, kJoinDirect{220, 40, 380, 80}, kNetworkSettings{400, 40, 560, 80};

TEST_F(NetplayDialogsDriver, HostLobbyCreatesTheTypedLobbyOnce) {
  const std::string open = "wait:3;" + click(kHostLobby) + ";wait:6;";
  const DriverRun probe = run("psx-netplay --netplay-scenario dialogs", open + "shot:" + dir_ + "/a.png;quit");
  ASSERT_TRUE(probe.items.count("Host Lobby") && probe.items.count("Create Lobby") &&
              probe.items.count("##host_lobby_name"))
      << probe.out;
  const Box modal = probe.items.at("Host Lobby");
  EXPECT_GT(modal.x1 - modal.x0, 400) << "the modal window, found by its label";
  EXPECT_TRUE(probe.calls.empty() || probe.calls[0].rfind("create_lobby", 0) != 0);

  Box name = probe.items.at("##host_lobby_name");
  name.x0 = name.x1 - 8;  // the field's right end: the cursor goes after the text
  const std::string b = dir_ + "/b.png", c = dir_ + "/c.png";
  const DriverRun r = run("psx-netplay --netplay-scenario dialogs",
                    open + "shot:" + b + ";" + click(name) + ";wait:2;text:Friday;wait:2;" +
                        click(probe.items.at("Create Lobby")) + ";wait:6;shot:" + c + ";quit");
  std::vector<std::string> creates;
  for (const std::string& call : r.calls)
    if (call.rfind("create_lobby(", 0) == 0) creates.push_back(call);
  ASSERT_EQ(creates.size(), 1u) << r.out;
  EXPECT_NE(creates[0].find("Friday,127.0.0.1:"), std::string::npos) << creates[0];
  // The modal is gone from the next shot: its area reads as the panel's
  // background again, far from the shot with the modal.
  const double with_modal = brightness(b, modal), after = brightness(c, modal);
  EXPECT_GT(std::fabs(with_modal - after), 20) << with_modal << " " << after;
}

TEST_F(NetplayDialogsDriver, JoinDirectFollowsThePortText) {
  const std::string open = "wait:3;" + click(kJoinDirect) + ";wait:6;";
  const DriverRun probe = run("psx-netplay --netplay-scenario dialogs", open + "quit");
  ASSERT_TRUE(probe.items.count("Port") && probe.items.count("Join Direct"))
      << probe.out;
  Box port = probe.items.at("Port");
  const Box join = probe.items.at("Join Direct");
  port.x0 = port.x1 - 8;  // the field's right end: the cursor goes after the text
  // "Join Direct" is also the window's title: the button is the later,
  // smaller item, so take it from the modal's bottom.
  ASSERT_LT(join.y1 - join.y0, 60) << "the button, not the window";
  const std::string zero = dir_ + "/zero.png", good = dir_ + "/good.png";
  std::string erase;  // the port field's text, whatever the settings gave it
  for (int i = 0; i < 6; ++i) erase += "key:Backspace;wait:1;";
  const DriverRun r = run("psx-netplay --netplay-scenario dialogs",
                    open + click(port) + ";wait:2;" + erase + "text:0;wait:4;shot:" + zero + ";" + erase +
                        "text:7778;wait:4;shot:" + good + ";quit");
  const double disabled = brightness(zero, join), enabled = brightness(good, join);
  ASSERT_GT(disabled, 0);
  EXPECT_GT(enabled - disabled, 15) << "disabled colours are dimmer: " << disabled << " vs " << enabled;
  EXPECT_TRUE(r.calls.empty()) << "nothing joined";
}

TEST_F(NetplayDialogsDriver, WithoutAServiceNetworkSettingsOpensEmpty) {
  const DriverRun r = run("snes", "wait:3;" + click(kNetworkSettings) + ";wait:6;shot:" + dir_ + "/n.png;quit");
  ASSERT_TRUE(r.items.count("##lobby_server_url")) << r.out;
  EXPECT_LE(colours(dir_ + "/n.png", r.items.at("##lobby_server_url")), 3) << "no text in the address field";
}

}  // namespace
