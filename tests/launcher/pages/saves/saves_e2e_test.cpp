// What a user sees of the battery-save row, through host-test's launcher on
// a private Xvfb screen with the SRAM-colour image (its backdrop is the
// colour in the first two bytes of its battery save) and an older save
// present: an imported save is what the game then loads, a Clear asks
// first, its confirmation moves the save aside and the game boots without
// it, and Cancel keeps it. The host reports where the row's buttons and the
// modal's are; the clicks go there.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "gpu/image/image_decode.h"
#include "runtime/checksum/checksum.h"
#include "tests/deep_folder.h"
#include "tests/gpu/gl_fixture.h"
#include "tests/host/loop/entry_test_util.h"
#include "tests/support/read_override.h"

namespace {

constexpr size_t kSramBytes = 8192;
const char kSave[] = "saves/save.srm";

struct Item {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool disabled = false;
  std::string centre() const { return std::to_string((int)((x0 + x1) / 2)) + "," + std::to_string((int)((y0 + y1) / 2)); }
};

// The last report of the run: the modal flag and the items per label.
struct Report {
  bool found = false, modal = false;
  std::vector<Item> import, clear, cancel, play, confirm_play, take_kept;
  bool play_unkept = false;
};

std::vector<Item> parse_items(const std::string& line, const std::string& label) {
  std::vector<Item> out;
  const size_t at = line.find(" " + label + "=");
  if (at == std::string::npos) return out;
  size_t p = at + label.size() + 2;
  while (p < line.size() && line[p] != ' ') {
    Item i;
    int d = 0;
    if (std::sscanf(line.c_str() + p, "%f,%f,%f,%f,%d", &i.x0, &i.y0, &i.x1, &i.y1, &d) != 5) break;
    i.disabled = d != 0;
    out.push_back(i);
    const size_t next = line.find_first_of("; ", p);
    if (next == std::string::npos || line[next] == ' ') break;
    p = next + 1;
  }
  return out;
}

Report last_report(const std::string& err) {
  Report r;
  const std::string key = "[saves-e2e] ";
  size_t at = err.rfind(key);
  if (at == std::string::npos) return r;
  const std::string line = err.substr(at, err.find('\n', at) - at);
  r.found = true;
  r.modal = line.find("modal=1") != std::string::npos;
  r.import = parse_items(line, "Import");
  r.clear = parse_items(line, "Clear");
  r.cancel = parse_items(line, "Cancel");
  r.play = parse_items(line, "##play");
  r.confirm_play = parse_items(line, "Play");
  r.take_kept = parse_items(line, "Play on from the kept save");
  r.play_unkept = line.find(" play-unkept") != std::string::npos;
  return r;
}

struct Rgb {
  int r = -1, g = -1, b = -1;
};

class SavesE2E : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    std::string error;
    ASSERT_TRUE(gl_test_display_start(&error)) << error;
    const std::string image = read(SRAM_COLOUR_IMAGE);
    ASSERT_FALSE(image.empty());
    write(path("game.sfc"), image);
    uint8_t digest[32];
    sha256_digest(image.data(), image.size(), digest);
    char hex[65];
    for (int i = 0; i < 32; ++i) std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    sha256_ = hex;
    write(path("t.ini"), "[Graphics]\nWindowScale = 1\n[Sound]\nEnableAudio = 0\n");
    mkdir(path("bin").c_str(), 0755);
    mkdir(path("saves").c_str(), 0755);
    write(path(kSave), sram(0x1F, 0x00));  // the old save: red
  }
  static std::string sram(uint8_t low, uint8_t high) {
    std::string s(kSramBytes, '\0');
    s[0] = (char)low;
    s[1] = (char)high;
    return s;
  }
  std::vector<std::pair<std::string, const char*>> env(const std::string& script) {
    bin_ = path("bin");
    script_ = script;
    return {{"SDL_VIDEODRIVER", nullptr},
                    {"QUILLON_NO_LAUNCHER", nullptr},
                    {"SDL_VIDEO_DRIVER", "x11"},
                    {"KVT_FORCE_USABLE_BOUNDS", "1280x1024"},
                    {"PATH", bin_.c_str()},
                    {"ASAN_OPTIONS", "detect_leaks=0"},
                    {"SAVES_E2E_SHA256", sha256_.c_str()},
                    {"KVT_SCRIPT", script_.c_str()},
                    {"KVT_SMOKE_FRAMES", "0"},
                    {"QUILLON_RUN_FRAMES", "12"},
                    {"QUILLON_SCREENSHOT", "shot.ppm"},
                    {"QUILLON_SCREENSHOT_FRAME", "10"},
                    {"QUILLON_WINDOW_HIDDEN", "1"},
                    {"XDG_DATA_HOME", data_.empty() ? nullptr : data_.c_str()}};
  }
  // The session's save (green) kept in the data folder for the save folder,
  // newer than the folder's (red); data goes to the runs' environment.
  std::string keep_copy(const std::string& data) {
    char* real = realpath(dir_.c_str(), nullptr);
    const std::string folder = std::string(real ? real : "") + "/saves";
    free(real);
    uint8_t digest[32];
    sha256_digest(folder.data(), folder.size(), digest);
    char hex[65];
    for (int i = 0; i < 32; ++i) std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    const std::string copies = data + "/quillon/unwritten-saves/" + std::string(hex, 16);
    std::filesystem::create_directories(copies);
    write(copies + "/save.srm", sram(0xE0, 0x03));
    std::filesystem::last_write_time(path(kSave),
                                     std::filesystem::last_write_time(copies + "/save.srm") - std::chrono::hours(1));
    data_ = data;
    return copies + "/save.srm";
  }
  std::vector<std::string> args() { return {"--config", "t.ini", "--launcher", path("game.sfc")}; }
  ChildResult run(const std::string& script) {
    r_ = run_child(SAVES_E2E_HOST, args(), dir_, env(script));
    EXPECT_EQ(r_.status, 0) << r_.out << r_.err;
    return r_;
  }
  // The game's one backdrop colour in its frame-10 screenshot, or -1s.
  Rgb booted() {
    const std::string ppm = read(path("shot.ppm"));
    std::remove(path("shot.ppm").c_str());
    const std::string header = "P6\n256 224\n255\n";
    if (ppm.compare(0, header.size(), header) != 0 || ppm.size() != header.size() + 256 * 224 * 3) {
      ADD_FAILURE() << "no 256 x 224 screenshot of the game\n" << r_.err;
      return {};
    }
    const unsigned char* px = reinterpret_cast<const unsigned char*>(ppm.data()) + header.size();
    for (size_t i = 3; i < 256 * 224 * 3; i += 3)
      if (std::memcmp(px, px + i, 3) != 0) return {};
    return {px[0], px[1], px[2]};
  }
  bool decoded(const std::string& file, int* w, int* h, std::vector<uint8_t>* px) {
    uint8_t* p = decode_image_rgba(path(file).c_str(), w, h);
    if (!p) return false;
    px->assign(p, p + (size_t)*w * *h * 4);
    free_image_rgba(p);
    return true;
  }
  // The row's Clear (the first) and, with the modal, its buttons.
  Report shown(const std::string& script) {
    run(script);
    Report r = last_report(r_.err);
    EXPECT_TRUE(r.found) << r_.err;
    return r;
  }
  // A copy of the game playing game.sfc, once it holds saves.
  pid_t playing() {
    const std::string bin = path("bin");
    write(path("g.ini"), "[Graphics]\nMode7Enabled = 0\nWindowScale = 1\n[Sound]\nEnableAudio = 0\n");
    const pid_t game = fork();
    if (game == 0) {
      child_prepare(dir_, {{"QUILLON_NO_LAUNCHER", "1"}, {"PATH", bin.c_str()}, {"ASAN_OPTIONS", "detect_leaks=0"},
                           {"SAVES_E2E_SHA256", sha256_.c_str()}});
      if (!freopen(path("game.out").c_str(), "w", stdout) || !freopen(path("game.err").c_str(), "w", stderr)) _exit(121);
      child_exec(SAVES_E2E_HOST, {"--config", "g.ini", "--capture-wav", "a.wav", "--capture-size", "256x224",
                                  "--exit-at-frame", "2000000", path("game.sfc")});
    }
    EXPECT_TRUE(wait_until([&] { return holds(game, path("saves")) || !alive(game); })) << read(path("game.err"));
    return game;
  }
  std::string sha256_, bin_, script_, data_;
  ChildResult r_;
};

bool is_red(const Rgb& c) { return c.r > 200 && c.g == 0 && c.b == 0; }
bool is_black(const Rgb& c) { return c.r == 0 && c.g == 0 && c.b == 0; }

TEST_F(SavesE2E, AnImportedSaveIsKeptAndTheOldOneBackedUpThenTheGameLoadsIt) {
  write(kSave, sram(0xE0, 0x03));  // older save: green
  write(path("red.srm"), sram(0x1F, 0x00));
  run("wait:2;import-save:" + path("red.srm") + ";wait:1;quit");
  EXPECT_EQ(read(path(kSave)), sram(0x1F, 0x00));
  EXPECT_EQ(read(path("saves/save.srm.bak")), sram(0xE0, 0x03));
  run("wait:2;play");
  EXPECT_NE((r_.out + r_.err).find("launcher: action=0 rom="), std::string::npos) << r_.err;
  const Rgb c = booted();
  EXPECT_TRUE(is_red(c)) << c.r << "," << c.g << "," << c.b;
}

// Import through the desktop chooser takes a save whose path is 2,000
// bytes long (deep folders) whole, as the command line would.
TEST_F(SavesE2E, ImportTakesALongPathTheDesktopChooserAnswers) {
  write(path(kSave), sram(0xE0, 0x03));  // older save: green
  const std::string deep = make_deep_folder(dir_, 2000 - 8);
  ASSERT_FALSE(deep.empty());
  const std::string chosen = deep + "/red.srm";
  ASSERT_EQ(chosen.size(), 2000u);
  write(chosen, sram(0x1F, 0x00));
  write(path("bin/zenity"), "#!/bin/sh\nprintf '%s\\n' '" + chosen + "'\nexit 0\n");
  chmod(path("bin/zenity").c_str(), 0755);
  const Report a = shown("wait:2;quit");
  ASSERT_EQ(a.import.size(), 1u) << r_.err;
  run("wait:2;click:" + a.import[0].centre() + ";wait:3;quit");
  EXPECT_EQ(r_.err.find("longer than"), std::string::npos) << r_.err;
  EXPECT_EQ(read(path(kSave)), sram(0x1F, 0x00)) << r_.err;
}

TEST_F(SavesE2E, ClearAsksFirstAndItsConfirmationBootsTheGameWithoutTheSave) {
  const Report a = shown("wait:2;shot:" + path("a.png") + ";quit");
  ASSERT_FALSE(a.modal);
  ASSERT_EQ(a.clear.size(), 1u) << r_.err;
  ASSERT_EQ(a.import.size(), 1u);
  EXPECT_FALSE(a.clear[0].disabled);
  EXPECT_NEAR(a.clear[0].y0, a.import[0].y0, 0.5f) << "one row: Import then Clear";
  EXPECT_GT(a.clear[0].x0, a.import[0].x1);
  const std::string row_clear = a.clear[0].centre();

  const Report b = shown("wait:2;click:" + row_clear + ";wait:3;shot:" + path("b.png") + ";quit");
  ASSERT_TRUE(b.modal) << r_.err;
  ASSERT_EQ(b.clear.size(), 2u) << "the row's and the modal's";
  ASSERT_FALSE(b.cancel.empty());
  EXPECT_EQ(read(path(kSave)), sram(0x1F, 0x00)) << "the file is untouched while the modal asks";
  int w = 0, h = 0, w2 = 0, h2 = 0;
  std::vector<uint8_t> pa, pb;
  ASSERT_TRUE(decoded("a.png", &w, &h, &pa));
  ASSERT_TRUE(decoded("b.png", &w2, &h2, &pb));
  ASSERT_EQ(w, w2);
  ASSERT_EQ(h, h2);
  const Item& modal_clear = b.clear[1];
  // The modal dims the screen behind it: nearly every pixel changes.
  size_t changed = 0;
  for (size_t i = 0; i < pa.size(); i += 4) changed += std::memcmp(&pa[i], &pb[i], 3) != 0;
  EXPECT_GT(changed, pa.size() / 4 / 2) << "of " << pa.size() / 4;
  EXPECT_NE(modal_clear.centre(), row_clear) << "the modal's own Clear";

  const Report c = shown("wait:2;click:" + row_clear + ";wait:3;click:" + modal_clear.centre() + ";wait:3;shot:" +
                         path("c.png") + ";quit");
  EXPECT_FALSE(c.modal);
  ASSERT_FALSE(c.clear.empty());
  EXPECT_TRUE(c.clear[0].disabled) << "no save left to clear";
  EXPECT_FALSE(exists(path(kSave)));
  EXPECT_EQ(read(path("saves/save.srm.bak")), sram(0x1F, 0x00));
  run("wait:2;play");
  const Rgb shot = booted();
  EXPECT_TRUE(is_black(shot)) << shot.r << "," << shot.g << "," << shot.b;
}

// A session's save kept in the data folder: at the launcher's default
// window size the row's "Play on from the kept save" lies inside the
// window, and a click where it is drawn takes the save, no scrolling
// first; the folder's save becomes the backup.
TEST_F(SavesE2E, TheKeptSaveIsTakenByAClickOnTheButtonWithoutScrolling) {
  const std::string copy = keep_copy(path("data"));
  const Report a = shown("wait:2;quit");
  ASSERT_EQ(a.take_kept.size(), 1u) << r_.err;
  EXPECT_FALSE(a.take_kept[0].disabled);
  EXPECT_LE(a.take_kept[0].y1, 880.0f) << "the button lies below the window";
  shown("wait:2;click:" + a.take_kept[0].centre() + ";wait:3;quit");
  EXPECT_EQ(read(path(kSave)), sram(0xE0, 0x03)) << "the click took nothing\n" << r_.err;
  EXPECT_EQ(read(path("saves/save.srm.bak")), sram(0x1F, 0x00));
  EXPECT_FALSE(exists(copy));
}

// A later session takes the first free name, which a copy found in the
// folder's save left low: the row offers the copy last written (here under
// the lower name, beside a higher one older than the folder's save), its
// button takes that one, and PLAY then plays it.
TEST_F(SavesE2E, TheRowOffersAndTakesTheLatestKeptSaveWhateverItsName) {
  const std::string copy = keep_copy(path("data"));
  const std::string earlier = copy.substr(0, copy.rfind('/')) + "/save-2.srm", blue = sram(0x00, 0x7C);
  write(earlier, blue);
  std::filesystem::last_write_time(earlier, std::filesystem::last_write_time(path(kSave)) - std::chrono::hours(1));
  const Report a = shown("wait:2;quit");
  ASSERT_EQ(a.take_kept.size(), 1u) << "the row offers nothing\n" << r_.err;
  shown("wait:2;click:" + a.take_kept[0].centre() + ";wait:3;quit");
  EXPECT_EQ(read(path(kSave)), sram(0xE0, 0x03)) << r_.err;
  EXPECT_EQ(read(path("saves/save.srm.bak")), sram(0x1F, 0x00));
  EXPECT_FALSE(exists(copy));
  EXPECT_EQ(read(earlier), blue);
  // The start names the older copy on the message line, over the top of
  // the picture: its last pixel is the backdrop played.
  run("wait:2;play");
  const std::string ppm = read(path("shot.ppm"));
  ASSERT_EQ(ppm.size(), std::string("P6\n256 224\n255\n").size() + 256 * 224 * 3) << r_.err;
  EXPECT_EQ(ppm.substr(ppm.size() - 3), std::string("\x00\xff\x00", 3)) << r_.err;
}

TEST_F(SavesE2E, CancelInTheConfirmationKeepsTheSave) {
  const Report a = shown("wait:2;quit");
  ASSERT_EQ(a.clear.size(), 1u);
  const std::string row_clear = a.clear[0].centre();
  const Report b = shown("wait:2;click:" + row_clear + ";wait:3;quit");
  ASSERT_TRUE(b.modal);
  ASSERT_FALSE(b.cancel.empty());
  const Report c = shown("wait:2;click:" + row_clear + ";wait:3;click:" + b.cancel.back().centre() + ";wait:3;quit");
  EXPECT_FALSE(c.modal);
  ASSERT_FALSE(c.clear.empty());
  EXPECT_FALSE(c.clear[0].disabled);
  EXPECT_EQ(read(path(kSave)), sram(0x1F, 0x00));
  EXPECT_FALSE(exists(path("saves/save.srm.bak")));
  run("wait:2;play");
  const Rgb shot = booted();
  EXPECT_TRUE(is_red(shot)) << shot.r << "," << shot.g << "," << shot.b;
}

// While another process holds the save folder (a running copy of the game,
// which writes its save when it ends), the row offers no Import or Clear
// and the script's import changes nothing; once that copy ends, both are
// offered again.
TEST_F(SavesE2E, ASaveHeldByARunningCopyIsNeitherImportedNorCleared) {
  // Recorded for the image: a copy started now keeps no battery save.
  write(path("saves/image.sha256"), sha256_ + "\n");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    const int fd = open(path("saves").c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0) _exit(1);
    (void)!::write(ready[1], "h", 1);
    pause();
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  const Report held = shown("wait:2;quit");
  ASSERT_EQ(held.import.size(), 1u) << r_.err;
  ASSERT_EQ(held.clear.size(), 1u);
  EXPECT_TRUE(held.import[0].disabled);
  EXPECT_TRUE(held.clear[0].disabled);
  write(path("green.srm"), sram(0xE0, 0x03));
  run("wait:2;import-save:" + path("green.srm") + ";wait:1;quit");
  EXPECT_NE(r_.err.find("[launcher:save-import] refused target=\"saves/save.srm\": in use by a running copy"),
            std::string::npos)
      << r_.err;
  EXPECT_EQ(read(path(kSave)), sram(0x1F, 0x00));
  EXPECT_FALSE(exists(path("saves/save.srm.bak")));
  // PLAY first asks, saying that the copy it would start keeps no battery
  // save; Cancel starts nothing, the confirmation's Play starts it.
  ASSERT_EQ(held.play.size(), 1u) << r_.err;
  const std::string play = held.play[0].centre();
  const Report asked = shown("wait:2;click:" + play + ";wait:3;quit");
  EXPECT_TRUE(asked.play_unkept) << r_.err;
  ASSERT_FALSE(asked.cancel.empty()) << r_.err;
  ASSERT_EQ(asked.confirm_play.size(), 1u) << r_.err;
  const Report cancelled = shown("wait:2;click:" + play + ";wait:3;click:" + asked.cancel.back().centre() + ";wait:3;quit");
  EXPECT_FALSE(cancelled.play_unkept) << r_.err;
  EXPECT_EQ((r_.out + r_.err).find("[saves] The saves in saves are in use"), std::string::npos) << "the game started";
  run("wait:2;click:" + play + ";wait:3;click:" + asked.confirm_play[0].centre() + ";wait:10");
  EXPECT_NE((r_.out + r_.err).find("[saves] The saves in saves are in use by another copy of the program; "),
            std::string::npos)
      << r_.out << r_.err;
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  const Report free = shown("wait:2;quit");
  ASSERT_EQ(free.clear.size(), 1u);
  EXPECT_FALSE(free.import[0].disabled);
  EXPECT_FALSE(free.clear[0].disabled);
}

// A launcher in a PID namespace of its own (as sandboxing launchers run it)
// finds no holder of the folder in its /proc/locks; it sees the running
// copy of the game all the same: the row offers no Import or Clear, the
// script's import is refused, and PLAY asks first.
TEST_F(SavesE2E, ALauncherInAPidNamespaceOfItsOwnSeesTheRunningCopy) {
  const std::string unshare = "/usr/bin/unshare";
  if (access(unshare.c_str(), X_OK) != 0) GTEST_SKIP() << "no " << unshare;
  const ChildResult can = run_child(unshare, {"--pid", "--fork", "--mount-proc", "/bin/true"}, dir_);
  if (can.status != 0) GTEST_SKIP() << "PID namespaces cannot be made here: " << can.err;
  const pid_t game = playing();
  ASSERT_TRUE(alive(game)) << read(path("game.out")) << read(path("game.err"));
  const auto sandboxed = [&](const std::string& script) {
    std::vector<std::string> a = {"--pid", "--fork", "--mount-proc", SAVES_E2E_HOST};
    for (const std::string& arg : args()) a.push_back(arg);
    r_ = run_child(unshare, a, dir_, env(script));
    EXPECT_EQ(r_.status, 0) << r_.err;
    return last_report(r_.err);
  };
  const Report held = sandboxed("wait:2;quit");
  ASSERT_EQ(held.import.size(), 1u) << r_.err;
  ASSERT_EQ(held.clear.size(), 1u) << r_.err;
  EXPECT_TRUE(held.import[0].disabled);
  EXPECT_TRUE(held.clear[0].disabled);
  write(path("green.srm"), sram(0xE0, 0x03));
  sandboxed("wait:2;import-save:" + path("green.srm") + ";wait:1;quit");
  EXPECT_NE(r_.err.find("[launcher:save-import] refused target=\"saves/save.srm\": in use by a running copy"),
            std::string::npos)
      << r_.err;
  EXPECT_EQ(read(path(kSave)), sram(0x1F, 0x00));
  ASSERT_EQ(held.play.size(), 1u) << r_.err;
  EXPECT_TRUE(sandboxed("wait:2;click:" + held.play[0].centre() + ";wait:3;quit").play_unkept) << r_.err;
  kill(game, SIGTERM);
  EXPECT_EQ(child_wait(game, 60000), 0) << read(path("game.err"));
}

// While a copy plays in a folder with no save and no record yet, a copy
// started now keeps its battery save in the image's own folder: the row
// shows that save, offers Import there, and PLAY asks nothing, in both
// launchers; the copy started says where its saves go.
TEST_F(SavesE2E, PlayAsksOnlyWhenTheCopyStartedKeepsNoBatterySave) {
  std::remove(path(kSave).c_str());
  const pid_t game = playing();
  ASSERT_TRUE(alive(game)) << read(path("game.out")) << read(path("game.err"));
  ASSERT_FALSE(exists(path("saves/image.sha256"))) << "the playing copy has written no save yet";
  const std::string own = "saves/" + sha256_.substr(0, 16);
  const Report row = shown("wait:2;quit");
  ASSERT_EQ(row.import.size(), 1u) << r_.err;
  EXPECT_FALSE(row.import[0].disabled) << "the row greyed a save the chosen image does not use";
  ASSERT_EQ(row.play.size(), 1u) << r_.err;
  const Report played = shown("wait:2;click:" + row.play[0].centre() + ";wait:10");
  EXPECT_FALSE(played.play_unkept) << r_.err;
  EXPECT_NE((r_.out + r_.err).find("go to " + own + "\n"), std::string::npos) << r_.out << r_.err;
  EXPECT_EQ((r_.out + r_.err).find("is not kept"), std::string::npos) << r_.out << r_.err;
  write(path("green.srm"), sram(0xE0, 0x03));
  for (const char* exe : {SAVES_E2E_HOST, VORNHOLLOW_EXE}) {
    SCOPED_TRACE(exe);
    std::remove(path(own + "/save.srm").c_str());
    r_ = run_child(exe, args(), dir_, env("wait:2;import-save:" + path("green.srm") + ";wait:1;quit"));
    EXPECT_EQ(r_.status, 0) << r_.err;
    EXPECT_NE(r_.err.find("[launcher:save-import] imported source=\"" + path("green.srm") + "\" target=\"" + own +
                          "/save.srm\""),
              std::string::npos)
        << r_.err;
    EXPECT_EQ(read(path(own + "/save.srm")), sram(0xE0, 0x03));
  }
  EXPECT_FALSE(exists(path(kSave))) << "nothing was written where the playing copy keeps its save";
  kill(game, SIGTERM);
  EXPECT_EQ(child_wait(game, 60000), 0) << read(path("game.err"));
}

// With no image chosen (a fresh config remembers none) the save a host
// would name is another image's: the row greys Import and Clear and says
// why, and the script's import is refused, in every launcher.
TEST_F(SavesE2E, WithNoGameChosenImportAndClearActOnNothing) {
  write(path("saves/image.sha256"), sha256_ + "\n");
  write(path("huge.srm"), std::string(4 * kSramBytes, '\x07'));
  const std::vector<std::string> no_image = {"--config", "t.ini", "--launcher"};
  r_ = run_child(SAVES_E2E_HOST, no_image, dir_, env("wait:2;quit"));
  ASSERT_EQ(r_.status, 0) << r_.err;
  const Report row = last_report(r_.err);
  ASSERT_EQ(row.import.size(), 1u) << r_.err;
  ASSERT_EQ(row.clear.size(), 1u) << r_.err;
  EXPECT_TRUE(row.import[0].disabled);
  EXPECT_TRUE(row.clear[0].disabled);
  for (const char* exe : {SAVES_E2E_HOST, HOST_TEST_EXE, VORNHOLLOW_EXE}) {
    SCOPED_TRACE(exe);
    r_ = run_child(exe, no_image, dir_, env("wait:2;import-save:" + path("huge.srm") + ";wait:1;quit"));
    EXPECT_EQ(r_.status, 0) << r_.err;
    EXPECT_NE(r_.err.find("[launcher:save-import] refused target="), std::string::npos) << r_.err;
    EXPECT_NE(r_.err.find("\": no game chosen\n"), std::string::npos) << r_.err;
    EXPECT_EQ(r_.err.find("[launcher:save-import] imported"), std::string::npos) << r_.err;
    EXPECT_EQ(read(path(kSave)), sram(0x1F, 0x00));
    EXPECT_FALSE(exists(path("saves/save.srm.bak")));
  }
}

// A crash while the launcher is open names the battery save only when the
// chosen image's next start plays one, as that start chooses it. host-test
// keeps a folder per image ("saves/game"): a save only in the shared folder
// is not that image's, nor an earlier release's "saves/host-test.srm", nor
// one kept aside in the shared folder, which the image leaves for its own
// when another image's saves are there. A cleared save stays cleared beside
// an earlier release's, and the backup a killed game played is played again.
TEST_F(SavesE2E, ACrashInTheLauncherNamesOnlyASaveThatIsThere) {
  struct Exe {
    const char* exe;
    const char* save;   // the chosen image's battery save
    const char* other;  // a save the image does not use, or ""
  };
  const Exe exes[] = {{SAVES_E2E_HOST, kSave, ""}, {HOST_TEST_EXE, "saves/game/save.srm", kSave}};
  const std::string red = sram(0x1F, 0x00), green = sram(0xE0, 0x03);
  const std::string other_size = red.substr(0, kSramBytes / 2), cut = red.substr(0, 100);
  const std::string kept = "." + std::to_string(kSramBytes) + "-bytes";
  const std::string kept_other = "." + std::to_string(kSramBytes / 2) + "-bytes";
  const std::string legacy = "saves/host-test.srm", own = "saves/" + sha256_.substr(0, 16) + "/save.srm";
  using Files = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    const char* what;
    Files files;  // suffix of the save, bytes
    bool plays;   // the next start plays red (where the shared folder is the image's)
    Files beside = {};            // path in the working folder, bytes
    bool split = false;           // "saves" is another image's: the start goes to one of its own
    std::string unreadable = {};  // a file made one that cannot be read
    bool game_killed = false;     // a copy of the game started on the files and was killed before its exit save
  };
  const Case cases[] = {
      {"the first run", {}, false},
      {"an earlier save", {{"", red}}, true},
      {"a cleared save", {{".bak", red}}, false},
      {"a cut .tmp of the right size", {{".tmp", red}}, true},
      {"a cut .tmp of the right size and a backup", {{".tmp", red}, {".bak", green}}, true},
      {"a cut .tmp of the wrong size", {{".tmp", cut}}, false},
      {"a cut .tmp of the wrong size and a backup", {{".tmp", cut}, {".bak", red}}, true},
      {"an empty save and a backup", {{"", ""}, {".bak", red}}, true},
      {"a save kept aside for this size", {{kept, red}}, true},
      {"a save kept aside for another size", {{kept_other, other_size}}, false},
      {"an earlier release's save", {}, true, {{legacy, red}}},
      {"an earlier release's save of another size", {}, false, {{legacy, other_size}}},
      {"a save kept aside in the folder left for the image's own", {}, true, {{kSave + kept, red}}, true},
      {"a save kept aside in the folder left, the own one cleared", {{".bak", red}}, false, {{kSave + kept, red}}, true},
      {"a whole save that cannot be read", {{"", red}}, false, {}, false, "save"},
      {"a whole save that cannot be read and a whole backup", {{"", green}, {".bak", red}}, true, {}, false, "save"},
      {"an earlier release's save that cannot be read", {}, false, {{legacy, red}}, false, legacy},
      {"an earlier release's save, this one cleared", {{".bak", green}}, false, {{legacy, red}}},
      {"a short save and a whole backup, the game killed", {{"", cut}, {".bak", red}}, true, {}, false, {}, true},
      {"another size's save and a whole backup, the game killed", {{"", other_size}, {".bak", red}}, true, {}, false, {},
       true},
  };
  std::string other_image(64, 'b');
  for (const Exe& x : exes) {
    const bool shared = std::strcmp(x.save, kSave) == 0;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(x.exe) + ": " + c.what);
      std::filesystem::remove_all(path("saves"));
      mkdir(path("saves").c_str(), 0700);
      mkdir(path("saves/game").c_str(), 0700);
      const std::string save = c.split && shared ? own : x.save;
      if (c.split) {
        write(path("saves/image.sha256"), other_image + "\n");
        mkdir(path(save.substr(0, save.rfind('/'))).c_str(), 0700);
      }
      for (const auto& [suffix, bytes] : c.files) write(path(save + suffix), bytes);
      for (const auto& [name, bytes] : c.beside) write(path(name), bytes);
      if (x.other[0]) write(path(x.other), red);
      if (c.game_killed) {
        // The game's own start is the shared folder's.
        if (!shared) continue;
        const pid_t game = playing();
        EXPECT_TRUE(wait_until([&] { return read(path("game.err")).find("loaded the backup") != std::string::npos; }))
            << read(path("game.err"));
        kill(game, SIGKILL);
        child_wait(game, 60000);
      }
      // Root's reads pass over file modes: its children lay that down.
      const std::string unreadable = c.unreadable == "save" ? save : c.unreadable;
      if (!unreadable.empty()) {
        ASSERT_EQ(chmod(path(unreadable).c_str(), 0), 0);
        const pid_t probe = fork();
        if (probe == 0) {
          const read_override::Guard guard;
          _exit(read_override::drop_for_programs() && guard.held() && open(path(unreadable).c_str(), O_RDONLY) < 0 ? 0 : 1);
        }
        if (child_wait(probe, 10000) != 0) {
          std::printf("[ SKIPPED ] %s: a file of mode 000 is read here\n", c.what);
          std::fflush(stdout);
          continue;
        }
      }
      const bool plays = c.plays && (shared || (c.beside.empty() && !c.split));
      const std::string err = path("crash.err");
      // The shot is taken once the Save row has been drawn.
      const std::string shot = path("open.png");
      std::remove(shot.c_str());
      auto e = env("wait:2;shot:" + shot + ";wait:100000;quit");
      e.push_back({"ASAN_OPTIONS", "handle_segv=0:detect_leaks=0"});
      const pid_t pid = fork();
      if (pid == 0) {
        child_prepare(dir_, e);
        if (!freopen(path("crash.out").c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(121);
        if (!unreadable.empty() && !read_override::drop_for_programs()) _exit(123);
        child_exec(x.exe, args());
      }
      ASSERT_GT(pid, 0);
      for (int i = 0; i < 3000 && !exists(shot); ++i) usleep(10000);
      ASSERT_TRUE(exists(shot)) << read(err);
      kill(pid, SIGSEGV);
      const int st = child_wait(pid, 60000);
      EXPECT_EQ(WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st), 128 + 11) << read(err);
      const std::string said = read(err);
      EXPECT_NE(said.find(plays ? "The battery save is the one from before this run.\n"
                                : "There was no earlier battery save, so this session's progress is lost.\n"),
                std::string::npos)
          << said;
      for (const auto& [suffix, bytes] : c.files) {
        if (save + suffix != unreadable && !c.game_killed) {
          EXPECT_EQ(read(path(save + suffix)), bytes) << suffix;
        }
      }
      // The backup the killed game played is its save again, and still the backup.
      if (c.game_killed) {
        EXPECT_EQ(read(path(save)), red);
        EXPECT_EQ(read(path(save + ".bak")), red);
      }
      // What the line named is what the start then plays.
      if (!shared) continue;
      if (unreadable.empty()) {
        run("wait:2;play");
      } else {
        const pid_t play = fork();
        if (play == 0) _exit(read_override::drop_for_programs() ? run_child(SAVES_E2E_HOST, args(), dir_, env("wait:2;play")).status : 123);
        EXPECT_EQ(child_wait(play, 90000), 0) << read(path("child.err"));
      }
      const Rgb played = booted();
      EXPECT_TRUE(plays ? is_red(played) : is_black(played)) << played.r << "," << played.g << "," << played.b;
    }
  }
  std::filesystem::remove_all(path("saves"));
  mkdir(path("saves").c_str(), 0755);
  write(path(kSave), sram(0x1F, 0x00));
}

}  // namespace
