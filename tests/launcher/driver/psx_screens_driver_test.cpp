// What a user sees of the PlayStation-like screens this program's host
// never opens, through the driver's fakes under Xvfb: the import review's
// modal and its import, the netplay footer's Host Lobby and Join Direct,
// the cover download, the second disc, the multitap's player strip, PLAY's
// BIOS check and a new memory card. Each run's items come from --items,
// its shots are read back.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/launcher/content/covers/cover_fixtures.h"
#include "tests/launcher/driver/driver_runs.h"
#include "tests/launcher/netplay/item_lines.h"

namespace {

struct DriverRun {
  std::string out, err;
  std::map<std::string, Rect> items;
  // The driver's report lines that start with a prefix, without it.
  std::vector<std::string> lines(const std::string& prefix) const {
    std::vector<std::string> found;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
      if (line.rfind(prefix, 0) == 0) found.push_back(line.substr(prefix.size()));
    return found;
  }
  bool has(const std::string& label) const { return items.count(label) == 1; }
};

bool inside(const Rect& in, const Rect& out) {
  return in.x0 >= out.x0 && in.y0 >= out.y0 && in.x1 <= out.x1 && in.y1 <= out.y1;
}

std::string click(const Rect& r) {
  return "click:" + std::to_string((int)r.cx()) + "," + std::to_string((int)r.cy());
}

// The mean of r+g+b over a rectangle of a shot, a 2-pixel margin left out.
double brightness(const std::string& path, const Rect& r) {
  Shot s(path);
  if (!s.px) return -1;
  double sum = 0;
  int n = 0;
  for (int y = (int)r.y0 + 2; y < (int)r.y1 - 2 && y < s.h; ++y)
    for (int x = (int)r.x0 + 2; x < (int)r.x1 - 2 && x < s.w; ++x, ++n) sum += s.at(x, y)[0] + s.at(x, y)[1] + s.at(x, y)[2];
  return n ? sum / n : -1;
}

// Pixels of a rectangle (shot pixels) that differ between two shots.
int differing_in(const Shot& a, const Shot& b, const Rect& r) {
  int n = 0;
  for (int y = std::max(0, (int)r.y0); y < (int)r.y1 && y < a.h && y < b.h; ++y)
    for (int x = std::max(0, (int)r.x0); x < (int)r.x1 && x < a.w && x < b.w; ++x)
      n += std::equal(a.at(x, y), a.at(x, y) + 3, b.at(x, y)) ? 0 : 1;
  return n;
}

class PsxScreensDriver : public LauncherDriver {
 protected:
  void SetUp() override {
    LauncherDriver::SetUp();
    mkdir((dir_ + "/assets").c_str(), 0755);
    ASSERT_EQ(symlink(LAUNCHER_FONTS_DIR, (dir_ + "/assets/fonts").c_str()), 0);
  }
  DriverRun run(const std::string& profile, const std::string& script, const std::string& args = "",
          const std::string& env = "") {
    DriverRun r;
    const std::string err = dir_ + "/err.txt";
    r.out = driver_run("(cd " + dir_ + " && " + env + " KVT_SCRIPT='" + script + "' " LAUNCHER_DRIVER " " + profile +
                       " --items --base " + dir_ + " " + args + " 2>" + err + ")");
    r.err = text_of(err);
    r.items = item_lines(r.out);
    EXPECT_EQ(r.err.find("ImGui assert"), std::string::npos) << r.err;
    return r;
  }
  std::string shot(const char* name) const { return dir_ + "/" + name; }
};

// The review through the real frame: the modal with one radio button per
// save, then the chosen save imported once by the save job.
TEST_F(PsxScreensDriver, TheImportReviewShowsItsSavesAndImportsTheChosenOne) {
  const DriverRun opened = run("psx-like", "import-save-review;wait:2;shot:" + shot("open.png") + ";quit");
  ASSERT_TRUE(opened.has("Import save?")) << opened.out;
  const Rect modal = opened.items.at("Import save?");
  for (const char* save : {"Memory card save", "Quick save"}) {
    ASSERT_TRUE(opened.has(save)) << save << "\n" << opened.out;
    EXPECT_TRUE(inside(opened.items.at(save), modal)) << save;
  }
  EXPECT_TRUE(opened.lines("save-import ").empty()) << opened.out;
  for (const int id : {1, 2}) {
    SCOPED_TRACE(id);
    const DriverRun done = run("psx-like", "import-save-review;wait:2;import-save-file:" + std::to_string(id) +
                                         ";import-save-confirm;wait:2;shot:" + shot("done.png") + ";quit");
    EXPECT_EQ(done.lines("save-import "), std::vector<std::string>{"file 0 " + std::to_string(id)}) << done.out;
    EXPECT_EQ(done.err.find("refused"), std::string::npos) << done.err;
    // The modal dims the frame behind it; once confirmed it is gone.
    Shot a(shot("open.png")), b(shot("done.png"));
    ASSERT_TRUE(a.px && b.px);
    const uint8_t* before = a.at(1000, 600);
    const uint8_t* after = b.at(1000, 600);
    EXPECT_LT(after[0] + after[1] + after[2], before[0] + before[1] + before[2]) << "no dimming";
  }
}

// The netplay view's footer over the fake service's dialog slots: Host
// Lobby creates the typed lobby once and the room follows; in LAN / Direct
// IP mode Join Direct's button follows the port text.
TEST_F(PsxScreensDriver, TheFooterHostsTheTypedLobbyAndJoinsDirectByPort) {
  const std::string np = "psx-netplay --netplay-scenario dialogs";
  const DriverRun view = run(np, "view:netplay;wait:3;quit");
  ASSERT_TRUE(view.has("##np_host")) << view.out;
  const std::string open = "view:netplay;wait:3;" + click(view.items.at("##np_host")) + ";wait:6;";
  const DriverRun probe = run(np, open + "quit");
  for (const char* item : {"Host Lobby", "Create Lobby", "##host_lobby_name"}) ASSERT_TRUE(probe.has(item)) << item << probe.out;
  EXPECT_GT(probe.items.at("Host Lobby").x1 - probe.items.at("Host Lobby").x0, 400) << "the modal, by its label";
  EXPECT_FALSE(probe.has("Leave Lobby"));
  Rect name = probe.items.at("##host_lobby_name");
  name.x0 = name.x1 - 8;  // the cursor goes after the field's text
  std::string erase;  // a field's text, whatever the dialog put there
  for (int i = 0; i < 16; ++i) erase += "key:Backspace;wait:1;";
  const DriverRun made = run(np, open + click(name) + ";wait:2;" + erase + "text:Friday;wait:2;" +
                                     click(probe.items.at("Create Lobby")) + ";wait:6;quit");
  std::vector<std::string> creates;
  for (const std::string& call : made.lines("netplay-call "))
    if (call.rfind("create_lobby(", 0) == 0) creates.push_back(call);
  ASSERT_EQ(creates.size(), 1u) << made.out;
  EXPECT_EQ(creates[0].rfind("create_lobby(Friday,", 0), 0u) << creates[0];
  EXPECT_TRUE(made.has("Leave Lobby")) << "the room once created\n" << made.out;

  // The mode view's left card is LAN / Direct IP; the footer's right button
  // then opens Join Direct.
  const DriverRun modes = run(np, "view:netplay_mode;wait:3;quit");
  ASSERT_TRUE(modes.has("##card")) << modes.out;
  const Rect online = modes.items.at("##card");  // both cards share the id: the later one
  const Rect lan{online.x0 - 24 - (online.x1 - online.x0), online.y0, online.x0 - 24, online.y1};
  const Rect footer = view.items.at("##np_automatch");
  const std::string direct = "view:netplay_mode;wait:3;" + click(lan) + ";wait:3;" + click(footer) + ";wait:6;";
  const DriverRun dialog = run(np, direct + "quit");
  ASSERT_TRUE(dialog.has("Port") && dialog.has("Join Direct")) << dialog.out;
  const Rect join = dialog.items.at("Join Direct");
  ASSERT_LT(join.y1 - join.y0, 60) << "the dialog's button, not its window";
  EXPECT_LT(join.y1, footer.y0) << "the dialog's button, not the footer's";
  Rect port = dialog.items.at("Port");
  port.x0 = port.x1 - 8;
  std::string backspaces;  // the port's text (the script holds at most 64 commands)
  for (int i = 0; i < 6; ++i) backspaces += "key:Backspace;wait:1;";
  const std::string zero = shot("zero.png"), good = shot("good.png");
  const DriverRun typed = run(np, direct + click(port) + ";wait:2;" + backspaces + "text:0;wait:4;shot:" + zero + ";" + backspaces +
                                      "text:7778;wait:4;shot:" + good + ";quit");
  const double disabled = brightness(zero, join), enabled = brightness(good, join);
  ASSERT_GT(disabled, 0);
  EXPECT_GT(enabled - disabled, 15) << "disabled is dimmer: " << disabled << " vs " << enabled;
  for (const std::string& call : typed.lines("netplay-call ")) EXPECT_EQ(call.find("join"), std::string::npos) << call;
}

// The cover button of the game panel alone ("game_panel": the
// PlayStation-like dashboard draws none) with a fake curl first on PATH:
// a 200 saves the fixture into the game folder and shows it within 2 s of
// frames, a 404 leaves the placeholder and says so.
TEST_F(PsxScreensDriver, TheCoverButtonSavesAndShowsTheFetchedPictureOrSaysThereIsNone) {
  const uint8_t colour[3] = {0xE0, 0x30, 0x90};
  const std::string fixture = dir_ + "/fixture.png", bin = dir_ + "/bin", cover = dir_ + "/launcher-cover.jpg";
  ASSERT_TRUE(cover_fixtures::write_png(fixture, 64, 64, colour[0], colour[1], colour[2]));
  std::ofstream(dir_ + "/disc1.cue") << "disc";
  const std::string args = "--panel game_panel --image " + dir_ + "/disc1.cue", env = "PATH=" + bin + ":$PATH";
  auto fixture_colour = [&](const uint8_t* p) { return near(p, colour[0], colour[1], colour[2], 4); };
  Rect picture;  // where the saved cover shows
  for (const bool found : {true, false}) {
    SCOPED_TRACE(found ? "200" : "404");
    unlink(cover.c_str());
    cover_fixtures::install_fake_curl(
        bin, cover_fixtures::fake_curl_script(found ? cover_fixtures::FakeCurl::Copy200 : cover_fixtures::FakeCurl::Print404,
                                              fixture));
    const DriverRun before = run("psx-cover-fetch", "wait:3;shot:" + shot("before.png") + ";quit", args, env);
    ASSERT_TRUE(before.has("##cover_fetch")) << before.out << before.err;
    EXPECT_FALSE(before.has("##enlarge_cover")) << "no picture yet";
    const DriverRun after = run("psx-cover-fetch", "wait:3;" + click(before.items.at("##cover_fetch")) +
                                                       ";wait:120;shot:" + shot("after.png") + ";quit",
                                args, env);
    const std::vector<std::string> toast = after.lines("toast ");
    ASSERT_EQ(toast.size(), 1u) << after.out;
    EXPECT_TRUE(cover_fixtures::leftovers(dir_).empty());
    Shot a(shot("before.png")), b(shot("after.png"));
    ASSERT_TRUE(a.px && b.px);
    if (found) {
      EXPECT_EQ(toast[0], "Cover saved.");
      EXPECT_EQ(cover_fixtures::read_bytes(cover), cover_fixtures::read_bytes(fixture));
      ASSERT_TRUE(after.has("##enlarge_cover")) << after.out;
      picture = after.items.at("##enlarge_cover");
      // The upper half: the toast sits at the picture's foot.
      const Rect top{picture.x0 + 4, picture.y0 + 4, picture.x1 - 4, picture.cy()};
      const int all = (int)((top.x1 - top.x0) * (top.y1 - top.y0));
      EXPECT_GT(count_in(b, top, 1.0f, fixture_colour), all * 9 / 10);
      EXPECT_EQ(count_in(a, top, 1.0f, fixture_colour), 0);
    } else {
      EXPECT_EQ(toast[0], "No cover for this disc at the source.");
      struct stat st;
      EXPECT_NE(stat(cover.c_str(), &st), 0) << "nothing saved";
      ASSERT_GT(picture.x1, picture.x0);
      const Rect top{picture.x0 + 4, picture.y0 + 4, picture.x1 - 4, picture.cy()};
      EXPECT_EQ(count_in(b, top, 1.0f, fixture_colour), 0);
      EXPECT_EQ(differing_in(a, b, top), 0) << "the placeholder as it was";
    }
  }
}

// Two discs in the game panel alone (the PlayStation-like dashboard draws
// none): choosing the second renames the File row and the browse button,
// and nothing outside the panel changes.
TEST_F(PsxScreensDriver, ChoosingTheSecondDiscChangesOnlyTheGamePanel) {
  for (const char* disc : {"disc1.cue", "disc2.cue"}) std::ofstream(dir_ + "/" + disc) << "disc";
  const std::string args = "--panel game_panel --image " + dir_ + "/disc1.cue";
  const DriverRun first = run("psx-covers", "wait:2;quit", args);
  ASSERT_TRUE(first.has("Browse For Disc 1 / SBI")) << first.out;
  EXPECT_FALSE(first.has("Browse For Disc 2 / SBI"));
  const DriverRun both = run("psx-covers", "wait:2;shot:" + shot("a.png") + ";disc:1;wait:1;shot:" + shot("b.png") + ";quit",
                             args);
  ASSERT_TRUE(both.has("Browse For Disc 2 / SBI")) << both.out;
  Rect panel;
  for (const auto& [label, r] : both.items)
    if (label.find("game_column") != std::string::npos) panel = r;
  ASSERT_GT(panel.x1, panel.x0) << both.out;
  Shot a(shot("a.png")), b(shot("b.png"));
  ASSERT_TRUE(a.px && b.px);
  const Rect all{0, 0, (float)a.w, (float)a.h};
  const int changed = differing_in(a, b, all);
  EXPECT_GT(changed, 40);
  EXPECT_EQ(differing_in(a, b, panel), changed) << "every change inside the game panel";
  // The File row: the line above the browse button, right of its key.
  const Rect browse = both.items.at("Browse For Disc 2 / SBI");
  const Rect file_value{panel.x0 + 100, browse.y0 - 56, panel.x1, browse.y0 - 4};
  EXPECT_GT(differing_in(a, b, file_value), 20) << "disc1.cue against disc2.cue";
}

// Four players with the multitap switch: off, two tabs; on, four; the
// selected tab's accent follows "tab:".
TEST_F(PsxScreensDriver, TheMultitapOpensTheFourPlayerStripAndTabMovesTheSelection) {
  std::ofstream(dir_ + "/disc1.cue") << "disc";
  const std::string args = "--panel player_strip --image " + dir_ + "/disc1.cue";
  auto accent = [](const uint8_t* p) { return p[0] > 100 && p[2] > 180 && p[1] < 120; };
  const DriverRun off = run("psx-players", "wait:3;shot:" + shot("off.png") + ";quit", args);
  ASSERT_TRUE(off.has("##tab") && off.has("Multitap")) << off.out;
  const std::string multitap = click(off.items.at("Multitap"));
  const struct {
    const char* name;
    std::string script;
    int tabs, selected;
  } cases[] = {
      {"off", "wait:3;shot:" + shot("s.png") + ";quit", 2, 0},
      {"off, tab:1", "wait:3;tab:1;wait:2;shot:" + shot("s.png") + ";quit", 2, 1},
      {"on", "wait:3;" + multitap + ";wait:3;shot:" + shot("s.png") + ";quit", 4, 0},
      {"on, tab:3", "wait:3;" + multitap + ";wait:3;tab:3;wait:2;shot:" + shot("s.png") + ";quit", 4, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DriverRun r = run("psx-players", c.script, args);
    ASSERT_TRUE(r.has("##tab")) << r.out;
    const Rect last = r.items.at("##tab");  // every tab has the id: the last one drawn
    const float w = last.x1 - last.x0, strip = last.x1 - 20.0f;
    const int tabs = (int)std::lround((strip + 4.0f) / (w + 4.0f));
    EXPECT_EQ(tabs, c.tabs) << "tab width " << w;
    Shot s(shot("s.png"));
    ASSERT_TRUE(s.px);
    for (int i = 0; i < tabs; ++i) {
      const float x1 = last.x1 - (float)(tabs - 1 - i) * (w + 4.0f);
      const int lit = count_in(s, Rect{x1 - w, last.y0, x1, last.y1}, 1.0f, accent);
      if (i == c.selected) EXPECT_GT(lit, 100) << "tab " << i;
      else EXPECT_EQ(lit, 0) << "tab " << i;
    }
  }
}

// PLAY through the real frame with a disc chosen: a BIOS the host does not
// accept opens "BIOS not ready to Play" and nothing starts; an accepted one
// starts the game.
TEST_F(PsxScreensDriver, PlayWaitsForAUsableBios) {
  std::ofstream(dir_ + "/disc1.cue") << "disc";
  for (const char* bios : {"bios-missing.bin", "bios-good.bin"}) std::ofstream(dir_ + "/" + bios) << "bios";
  const std::string image = "--image " + dir_ + "/disc1.cue --bios " + dir_ + "/";
  const DriverRun layout = run("psx-covers", "wait:2;quit", image + "bios-good.bin");
  ASSERT_TRUE(layout.has("##play")) << layout.out;
  const std::string play = "wait:3;" + click(layout.items.at("##play")) + ";wait:6;quit";
  const DriverRun missing = run("psx-covers", play, image + "bios-missing.bin");
  EXPECT_TRUE(missing.has("BIOS not ready to Play")) << missing.out;
  EXPECT_NE(missing.out.find("code=1 path=\n"), std::string::npos) << missing.out;
  const DriverRun good = run("psx-covers", play, image + "bios-good.bin");
  EXPECT_FALSE(good.has("BIOS not ready to Play"));
  EXPECT_NE(good.out.find("code=0 path=" + dir_ + "/disc1.cue\n"), std::string::npos) << good.out;
}

// New for card slot 1 through the saves page, the desktop picker (a fake
// zenity first on PATH) answering a new path: a blank 128 KiB card whose 15
// blocks all show free, under its file name; New again on that path keeps
// the file as it was and says why in the slot's message line.
TEST_F(PsxScreensDriver, NewWritesABlankCardOnceAndSaysWhenItCannot) {
  std::ofstream(dir_ + "/disc1.cue") << "disc";
  const std::string bin = dir_ + "/bin", card = dir_ + "/new.mcd";
  mkdir(bin.c_str(), 0755);
  std::ofstream(bin + "/zenity") << "#!/bin/sh\nprintf '%s\\n' '" << card << "'\nexit 0\n";
  chmod((bin + "/zenity").c_str(), 0755);
  const std::string args = "--panel saves_page --image " + dir_ + "/disc1.cue", env = "PATH=" + bin + ":/usr/bin:/bin";
  auto accent = [](const uint8_t* p) { return p[0] > 100 && p[2] > 180 && p[1] < 120; };
  auto warn = [](const uint8_t* p) { return p[0] > 180 && p[1] > 110 && p[2] < 110; };
  const DriverRun before = run("psx-cards", "wait:3;shot:" + shot("before.png") + ";quit", args, env);
  for (const char* item : {"New", "Enabled", "Browse"}) ASSERT_TRUE(before.has(item)) << item << before.out;
  const Rect enabled = before.items.at("Enabled"), browse = before.items.at("Browse"), button = before.items.at("New");
  const Rect name{enabled.x1 + 8, enabled.y0, enabled.x1 + 200, enabled.y1};
  const Rect strip{browse.x0, enabled.y1 + 4, browse.x0 + 340, browse.y0 - 4};
  const Rect message{browse.x0, button.y1 + 2, browse.x0 + 400, button.y1 + 34};
  const std::string press = "wait:3;" + click(button) + ";wait:20;shot:";

  const DriverRun made = run("psx-cards", press + shot("made.png") + ";quit", args, env);
  std::string bytes = cover_fixtures::read_bytes(card);
  ASSERT_EQ(bytes.size(), 131072u) << made.out << made.err;
  EXPECT_EQ(bytes.substr(0, 2), "MC");
  Shot b(shot("before.png")), m(shot("made.png"));
  ASSERT_TRUE(b.px && m.px);
  EXPECT_GT(differing_in(b, m, name), 20) << "the file name replaces the slot's name";
  EXPECT_EQ(count_in(m, strip, 1.0f, accent), 0) << "15 free blocks";
  EXPECT_EQ(count_in(m, message, 1.0f, warn), 0);

  bytes[131000] = 0x5A;  // a mark a rewrite would lose
  cover_fixtures::write_bytes(card, bytes);
  run("psx-cards", press + shot("again.png") + ";quit", args, env);
  EXPECT_EQ(cover_fixtures::read_bytes(card), bytes) << "the file as it was";
  Shot a(shot("again.png"));
  ASSERT_TRUE(a.px);
  EXPECT_GT(count_in(a, message, 1.0f, warn), 20) << "the failure text";
}

}  // namespace
