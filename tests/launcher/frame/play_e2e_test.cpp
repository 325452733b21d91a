// What a user sees of the main screen and PLAY, through host-test's
// launcher on a private Xvfb screen: the dashboard with the box art in the
// game panel's cover and the verdict mark, Settings and "< Back", PLAY
// booting the image and remembering it, a changed image refused, and a
// named image that cannot be read shown as such instead of the remembered.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "gpu/image/image_decode.h"
#include "launcher/record/theme_palette.h"
#include "runtime/checksum/checksum.h"
#include "tests/gpu/gl_fixture.h"
#include "tests/host/loop/entry_test_util.h"
#include "tests/launcher/host_copy.h"

namespace {

const uint8_t kBoxArt[3] = {200, 40, 160};

uint8_t byte_of(float c) { return (uint8_t)(c * 255.0f + 0.5f); }

bool near(const uint8_t* px, const uint8_t rgb[3], int tolerance = 1) {
  return std::abs(px[0] - rgb[0]) <= tolerance && std::abs(px[1] - rgb[1]) <= tolerance &&
         std::abs(px[2] - rgb[2]) <= tolerance;
}

struct Box {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  size_t n = 0;
  void add(int x, int y) {
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    ++n;
  }
  int w() const { return x1 - x0 + 1; }
  int h() const { return y1 - y0 + 1; }
  bool operator==(const Box& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
};

struct Shot {
  int w = 0, h = 0;
  int columns = 1 << 30;  // where() looks left of this x only
  std::vector<uint8_t> px;
  bool load(const std::string& path) {
    uint8_t* p = decode_image_rgba(path.c_str(), &w, &h);
    if (!p) return false;
    px.assign(p, p + (size_t)w * h * 4);
    free_image_rgba(p);
    return true;
  }
  Box where(const uint8_t rgb[3], int tolerance = 1) const {
    Box b;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < std::min(w, columns); ++x)
        if (near(&px[((size_t)y * w + x) * 4], rgb, tolerance)) b.add(x, y);
    return b;
  }
  Box where(const ThemeRgba& c) const {
    const uint8_t rgb[3] = {byte_of(c.r), byte_of(c.g), byte_of(c.b)};
    return where(rgb);
  }
};

// A 64 x 64 picture of one colour as an uncompressed 32-bit TGA.
std::string solid_tga() {
  std::string t(18, '\0');
  t[2] = 2;
  t[12] = 64, t[14] = 64, t[16] = 32, t[17] = 0x28;
  for (int i = 0; i < 64 * 64; ++i) t += {(char)kBoxArt[2], (char)kBoxArt[1], (char)kBoxArt[0], (char)255};
  return t;
}

class PlayE2E : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    std::string error;
    ASSERT_TRUE(gl_test_display_start(&error)) << error;
    image_ = read(ENTRY_CAPTURE_IMAGE);
    ASSERT_FALSE(image_.empty());
    write(path("image.sfc"), image_);
    std::string changed = image_;
    changed[changed.size() / 2] ^= 0x5A;
    write(path("changed.sfc"), changed);
    uint8_t digest[32];
    sha256_digest(image_.data(), image_.size(), digest);
    char hex[65];
    for (int i = 0; i < 32; ++i) std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    sha256_ = hex;
    // The box art beside the host, where the launcher looks for it.
    host_ = host_copy_in(PLAY_E2E_HOST, path("game"));
    mkdir(path("game/assets").c_str(), 0755);
    mkdir(path("game/assets/img").c_str(), 0755);
    write(path("game/assets/img/boxart.tga"), solid_tga());
    write(path("t.ini"), "[Sound]\nEnableAudio = 0\n");
    mkdir(path("bin").c_str(), 0755);
  }
  ChildResult run(const std::string& image, const std::string& script,
                  std::vector<std::pair<std::string, const char*>> more = {}) {
    return run_from(dir_, {"--config", "t.ini", "--launcher", image}, script, more);
  }
  ChildResult run_from(const std::string& cwd, const std::vector<std::string>& args, const std::string& script,
                       std::vector<std::pair<std::string, const char*>> more = {}) {
    return run_child(host_, args, cwd, env_for(script, more));
  }
  // The environment of every run: bin_ and script_ hold the texts it names.
  std::vector<std::pair<std::string, const char*>> env_for(const std::string& script,
                                                           const std::vector<std::pair<std::string, const char*>>& more) {
    bin_ = path("bin");
    script_ = script;
    const std::string& bin = bin_;
    std::vector<std::pair<std::string, const char*>> env = {{"SDL_VIDEODRIVER", nullptr},
                      {"QUILLON_NO_LAUNCHER", nullptr},
                      {"SDL_VIDEO_DRIVER", "x11"},
                      {"KVT_FORCE_USABLE_BOUNDS", "1280x1024"},
                      {"PATH", bin.c_str()},
                      {"ASAN_OPTIONS", "detect_leaks=0"},
                      {"PLAY_E2E_SHA256", sha256_.c_str()},
                      {"KVT_SCRIPT", script_.c_str()},
                      {"KVT_SMOKE_FRAMES", "0"},
                      {"QUILLON_RUN_FRAMES", "60"},
                      {"QUILLON_WINDOW_HIDDEN", "1"}};
    env.insert(env.end(), more.begin(), more.end());
    return env;
  }
  const LauncherTheme theme_ = default_palette();
  std::string image_, sha256_, host_, bin_, script_;
};

TEST_F(PlayE2E, PlayBootsTheVerifiedImageAndRemembersIt) {
  const std::string image = path("image.sfc");
  const ChildResult r = run(image, "wait:3;shot:" + path("dash.png") + ";play");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.err.find("[dbg] Play requested through the normal button action\n"), std::string::npos) << r.err;
  EXPECT_NE((r.out + r.err).find("launcher: action=0 rom=" + image), std::string::npos) << r.out << r.err;
  EXPECT_NE(read(path("rom.cfg")).find(image), std::string::npos) << "rom.cfg: " << read(path("rom.cfg"));

  Shot dash;
  ASSERT_TRUE(dash.load(path("dash.png")));
  ASSERT_EQ(dash.w, 1100);
  ASSERT_EQ(dash.h, 880);
  // The game panel's column (the controller page is beside it).
  dash.columns = (int)theme_.window_padding + 400;
  const Box cover = dash.where(kBoxArt);
  const Box tick = dash.where(theme_.good);
  const int pad = (int)theme_.window_padding, column_centre = pad + 200;
  ASSERT_GE(cover.w(), 96) << "the box art in the cover";
  EXPECT_GT(cover.n, (size_t)cover.w() * cover.h() / 2) << "one solid rectangle under the scan lines";
  EXPECT_NEAR(cover.w(), cover.h(), 2) << "the square picture keeps its shape";
  EXPECT_NEAR((cover.x0 + cover.x1) / 2, column_centre, 3) << "centred in the game panel's 400-pixel column";
  EXPECT_GT(tick.n, 20u) << "the tick and its text in good";
  EXPECT_GT(tick.y0, cover.y1) << "the verdict below the cover";
  EXPECT_NEAR((tick.x0 + tick.x1) / 2, column_centre, 3) << "the status line centred in the panel";
}

// No pad is plugged in (Xvfb has none): a Gamepad player shows on the
// controller page beside the game panel as not connected, nothing there in
// good; a first start (no [Controller] section) has player 1 on the
// keyboard, which PLAY saves too, and its status reads connected, in good.
TEST_F(PlayE2E, WithoutPadsOnlyAKeyboardPlayerShowsAsConnected) {
  const struct {
    const char* what;
    const char* ini;
    bool connected;
  } cases[] = {{"a Gamepad player 1", "[Sound]\nEnableAudio = 0\n[Controller]\nSourceP1 = 2\n", false},
               {"a first start", "[Sound]\nEnableAudio = 0\n", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write(path("t.ini"), c.ini);
    const ChildResult r = run(path("image.sfc"), "wait:3;shot:" + path("dash.png") + ";quit");
    EXPECT_EQ(r.status, 0) << r.err;
    Shot dash;
    ASSERT_TRUE(dash.load(path("dash.png")));
    const int column = (int)theme_.window_padding + 400;
    dash.columns = column;
    EXPECT_GT(dash.where(theme_.good).n, 20u) << "the verdict in good: the colour is found where it is drawn";
    Shot page = dash;
    for (int y = 0; y < page.h; ++y)
      std::fill(page.px.begin() + ((size_t)y * page.w) * 4, page.px.begin() + ((size_t)y * page.w + column) * 4, 0);
    page.columns = page.w;
    if (c.connected) {
      EXPECT_GT(page.where(theme_.good).n, 20u) << "the keyboard's status in good beside the game panel";
    } else {
      EXPECT_EQ(page.where(theme_.good).n, 0u) << "a connection status in good beside the game panel";
      EXPECT_GT(page.where(theme_.text_muted).n, 0u) << "the status in text_muted";
    }
  }
}

// PLAY without a playback device: the player is at the launcher's window,
// not at a terminal, so the error box says what failed and how to play
// without sound, and the run ends with status 1.
TEST_F(PlayE2E, PlayWithoutASoundDeviceShowsTheErrorBox) {
  write(path("t.ini"), "[Sound]\nEnableAudio = 1\n");
  const ChildResult r = run(path("image.sfc"), "wait:3;play",
                            {{"SDL_AUDIO_DRIVER", "disk"},
                             {"SDL_AUDIO_DISK_OUTPUT_FILE", "/nonexistent/folder/audio.raw"},
                             {"HOST_TEST_FATAL_BOX", "print"}});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  const std::string box = "host-test: fatal box \"host-test\": Failed to open audio device: ";
  const size_t at = r.err.find(box);
  ASSERT_NE(at, std::string::npos) << r.err;
  const size_t hint = r.err.find('\n', at);
  ASSERT_NE(hint, std::string::npos);
  EXPECT_GT(hint, at + box.size()) << "the device's own error follows";
  EXPECT_EQ(r.err.substr(hint + 1, r.err.find('\n', hint + 1) - hint - 1),
            "To play without sound, set EnableAudio = 0 in config.ini: " + path("t.ini"))
      << r.err;
  EXPECT_EQ(read(path("t.ini")).find("EnableAudio = 0"), std::string::npos) << "the setting is the player's to change";
}

// PLAY with a render driver that cannot start here (the Vulkan loader is
// given an empty folder of drivers, whatever the machine has installed):
// the game falls back to the default presentation and plays, and the box
// names the driver and the reason, as the player is at no terminal.
TEST_F(PlayE2E, PlayWithARendererThatCannotStartSaysSoInTheBox) {
  const std::string text = "[Graphics]\nMode7Enabled = 0\nRenderer = vulkan\n[Sound]\nEnableAudio = 0\n";
  write(path("t.ini"), text);
  const std::string none = path("no-vulkan-drivers");
  mkdir(none.c_str(), 0755);
  const ChildResult r = run(path("image.sfc"), "wait:3;play",
                            {{"HOST_TEST_FATAL_BOX", "print"},
                             {"VK_DRIVER_FILES", none.c_str()},
                             {"VK_ICD_FILENAMES", none.c_str()},
                             {"VK_ADD_DRIVER_FILES", nullptr}});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const size_t box = r.err.find("host-test: fatal box \"");
  ASSERT_NE(box, std::string::npos) << r.err;
  EXPECT_NE(r.err.substr(box, r.err.find('\n', box) - box).find("\": [video] Renderer 'vulkan' could not start ("),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("renderer init FAILED"), std::string::npos) << r.err;
  EXPECT_EQ(read(path("t.ini")), text) << "the setting stays the player's";
}

// On a display whose OpenGL is older than the launcher's 3.3 (Mesa told to
// offer 3.0 or 2.1), the launcher asked for cannot open: one line, and the
// box for a player at no terminal, say so, what the display offers and
// what starts instead (the named image's game, or a file chooser).
TEST_F(PlayE2E, AnOpenGlOlderThanTheLaunchersIsNamedWithWhatStartsInstead) {
  const std::string lead = "The launcher needs OpenGL 3.3, and this display offers OpenGL ";
  for (const char* version : {"3.0", "2.1"}) {
    SCOPED_TRACE(version);
    const std::vector<std::pair<std::string, const char*>> env = {{"MESA_GL_VERSION_OVERRIDE", version},
                                                                  {"HOST_TEST_FATAL_BOX", "print"}};
    std::remove(path("rom.cfg").c_str());
    ChildResult r = run(path("image.sfc"), "wait:3;play", env);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const std::string offered = lead + version;
    const std::string instead = ": the game starts without the launcher, with " + path("image.sfc") + "\n";
    size_t at = r.err.find("[launcher] " + offered);
    ASSERT_NE(at, std::string::npos) << r.err;
    EXPECT_EQ(r.err.substr(r.err.find(instead, at), instead.size()), instead) << r.err;
    // The box's lines are short: it does not wrap them.
    at = r.err.find("host-test: fatal box \"host-test\": " + offered);
    ASSERT_NE(at, std::string::npos) << r.err;
    EXPECT_NE(r.err.find(".\nThe game starts without the launcher, with\n" + path("image.sfc") + "\n", at),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("rom resolved: " + path("image.sfc")), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("SDL_GL_CreateContext failed"), std::string::npos) << r.err;

    // Nothing named nor remembered (the game that played wrote rom.cfg),
    // and no file chooser on PATH.
    std::remove(path("rom.cfg").c_str());
    r = run_from(dir_, {"--config", "t.ini", "--launcher"}, "wait:3;play", env);
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    at = r.err.find("[launcher] " + offered);
    ASSERT_NE(at, std::string::npos) << r.err;
    EXPECT_NE(r.err.find(": a file chooser asks for the game image instead\n", at), std::string::npos) << r.err;
  }
}

// A stop signal closes that box as it closes the fatal error's, and ends
// the program: neither the game nor the file chooser starts after it.
// host-test's held box waits in a process of its own, ignoring signals, as
// SDL's X11 box does.
TEST_F(PlayE2E, AStopSignalClosesTheOldOpenGlBoxAndNothingStartsAfterIt) {
  write(path("bin/zenity"), "#!/bin/sh\ntouch '" + path("chooser.ran") + "'\necho '" + path("image.sfc") + "'\n");
  chmod(path("bin/zenity").c_str(), 0755);
  for (const bool named : {true, false}) {
    for (const int sig : {SIGTERM, SIGINT}) {
      SCOPED_TRACE(std::string(named ? "image named" : "no image") + ", signal " + std::to_string(sig));
      std::remove(path("rom.cfg").c_str());
      std::remove(path("chooser.ran").c_str());
      const std::string err_path = path("held.err");
      std::remove(err_path.c_str());
      std::vector<std::string> args = {"--config", "t.ini", "--launcher"};
      if (named) args.push_back(path("image.sfc"));
      const auto env = env_for("wait:3;play", {{"MESA_GL_VERSION_OVERRIDE", "3.0"}, {"HOST_TEST_FATAL_BOX", "hold"}});
      const pid_t pid = fork();
      if (pid == 0) {
        child_prepare(dir_, env);
        if (!freopen(path("held.out").c_str(), "w", stdout) || !freopen(err_path.c_str(), "w", stderr)) _exit(121);
        child_exec(host_, args);
      }
      ASSERT_GT(pid, 0);
      const std::string shown = "host-test: fatal box shown by process ";
      pid_t box = -1;
      for (int waited = 0; waited < 30000 && box < 0; waited += 10) {
        const std::string err = read(err_path);
        const size_t at = err.find(shown);
        if (at != std::string::npos && err.find('\n', at) != std::string::npos)
          box = (pid_t)std::atoi(err.c_str() + at + shown.size());
        else
          usleep(10000);
      }
      ASSERT_GT(box, 0) << read(err_path);
      usleep(300 * 1000);
      EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "the box waits for the player";
      kill(pid, sig);
      const int st = child_wait(pid, 2000);
      EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st << read(err_path);
      // The box's process was ended with the box (or, orphaned, is a zombie).
      bool gone = false;
      for (int i = 0; i < 100 && !gone; ++i) {
        const std::string stat = read("/proc/" + std::to_string(box) + "/stat");
        const size_t close = stat.rfind(')');
        gone = stat.empty() || (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z');
        if (!gone) usleep(10000);
      }
      EXPECT_TRUE(gone) << "the box's process " << box;
      if (!gone) kill(box, SIGKILL);
      const std::string err = read(err_path);
      EXPECT_NE(err.find("notice box closed by signal " + std::to_string(sig)), std::string::npos) << err;
      EXPECT_NE(err.find("the game did not start"), std::string::npos) << err;
      EXPECT_EQ(err.find("rom resolved:"), std::string::npos) << err;
      EXPECT_FALSE(exists(path("chooser.ran"))) << "no file chooser after the box";
    }
  }
}

TEST_F(PlayE2E, SettingsHidesTheDashboardAndBackBringsItBack) {
  // Step 5 for an 1100-wide window: "Settings" at R - 226, "< Back" at R - 110.
  const int right = 1100 - (int)theme_.window_padding;
  const std::string settings = std::to_string(right - 226 + 55) + ",31";
  const std::string back = std::to_string(right - 110 + 55) + ",31";
  // "< Back" sits where "Mods" comes back, so the pointer then moves off to
  // an empty place of the body before the last shot. PLAY, the first
  // shot's default focus, takes the focus back through Backspace.
  const ChildResult r = run(path("image.sfc"), "wait:3;shot:" + path("a.png") + ";click:" + settings + ";wait:3;shot:" +
                                                   path("b.png") + ";click:" + back + ";wait:3;click:700,600;wait:3;" +
                                                   "key:Backspace;wait:3;shot:" + path("c.png") + ";quit");
  EXPECT_EQ(r.status, 0) << r.err;
  Shot a, b, c;
  ASSERT_TRUE(a.load(path("a.png")));
  ASSERT_TRUE(b.load(path("b.png")));
  ASSERT_TRUE(c.load(path("c.png")));
  EXPECT_GT(a.where(kBoxArt).n, 48u * 96u);
  EXPECT_EQ(b.where(kBoxArt).n, 0u) << "the settings view has no cover";
  EXPECT_TRUE(a.px == c.px) << "back on the dashboard, pixel for pixel";
}

TEST_F(PlayE2E, AChangedImageShowsTheCrossAndPlayIsRefused) {
  const ChildResult good = run(path("image.sfc"), "wait:3;shot:" + path("good.png") + ";quit");
  const ChildResult r = run(path("changed.sfc"), "wait:3;shot:" + path("bad.png") + ";play");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("[dbg] Play refused by the normal launch gate\n"), std::string::npos) << r.err;
  EXPECT_NE((r.out + r.err).find("exit: player quit from the launcher"), std::string::npos) << r.out << r.err;
  Shot g, bad;
  ASSERT_TRUE(g.load(path("good.png")));
  ASSERT_TRUE(bad.load(path("bad.png")));
  g.columns = bad.columns = (int)theme_.window_padding + 400;  // the game panel's column
  const Box tick = g.where(theme_.good);
  const Box cross = bad.where(theme_.warn);
  ASSERT_GT(cross.n, 20u) << "the cross and its text in warn";
  EXPECT_EQ(bad.where(theme_.good).n, 0u);
  // The changed image's long verdict leaves no room for the cover, so the
  // status line moves up; it stays the centred line of the game panel.
  const int column_centre = (int)theme_.window_padding + 200;
  EXPECT_NEAR((cross.x0 + cross.x1) / 2, column_centre, 3);
  EXPECT_NEAR((tick.x0 + tick.x1) / 2, column_centre, 3);
  EXPECT_LT(cross.y1 - cross.y0, 2 * (tick.y1 - tick.y0)) << "one line";
  EXPECT_FALSE(cross == tick) << "the status text's rectangle differs from the verified run's";
  EXPECT_EQ(bad.where(kBoxArt).n, 0u);
}

// An image named on the command line that cannot be read, or whose size the
// game refuses, stays the image: the game panel names it as unreadable with
// the reason, PLAY is refused, and the image remembered in rom.cfg (beside
// the executable, here the test's folder) neither takes its place nor is
// forgotten, also through the quit that follows.
TEST_F(PlayE2E, AnUnreadableNamedImageIsShownAndPlayStartsNothing) {
  ASSERT_EQ(mkfifo(path("fifo.sfc").c_str(), 0644), 0);
  mkdir(path("folder.sfc").c_str(), 0755);
  // Sizes the game's reader refuses, judged without an expected digest (the
  // default build) and from the size alone: the 100 MB file is sparse.
  write(path("cut.sfc"), image_.substr(0, 31768));
  write(path("big.sfc"), "");
  ASSERT_EQ(truncate(path("big.sfc").c_str(), 100000000), 0);
  const std::string remembered = path("image.sfc") + "\n";
  struct Case {
    const char* file;
    const char* reason;
    bool default_build = false;
  };
  const Case cases[] = {
      {"nosuch.sfc", "This file could not be opened. It may have been moved or deleted."},
      {"fifo.sfc", "This file could not be read: not a regular file."},
      {"folder.sfc", "This file could not be read: a directory."},
      {"cut.sfc", "This file cannot be played: too small: 31768 bytes.", true},
      {"big.sfc",
       "This file cannot be played: too large: 100000000 bytes (at most 67108864, plus a 512-byte copier header).",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    write(path("rom.cfg"), remembered);
    const char* expected = c.default_build ? nullptr : sha256_.c_str();
    const ChildResult r = run(path(c.file), "wait:3;play", {{"PLAY_E2E_MEDIA", "1"}, {"PLAY_E2E_SHA256", expected}});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const size_t from = r.err.find("play host: media details\n"), to = r.err.find("play host: end of media details");
    ASSERT_NE(from, std::string::npos) << r.err;
    ASSERT_NE(to, std::string::npos) << r.err;
    const std::string shown = r.err.substr(from, to - from);
    EXPECT_NE(shown.find(": ROM unreadable\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("File: " + path(c.file) + "\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find(std::string(c.reason) + "\n"), std::string::npos) << shown;
    EXPECT_NE(r.err.find("[dbg] Play refused by the normal launch gate\n"), std::string::npos) << r.err;
    EXPECT_NE((r.out + r.err).find("exit: player quit from the launcher"), std::string::npos) << r.out << r.err;
    EXPECT_EQ((r.out + r.err).find("launcher: action=0"), std::string::npos) << r.out << r.err;
    EXPECT_EQ(read(path("rom.cfg")), remembered);
  }
  // An empty name names no file: refused, neither the remembered image nor
  // the launcher starts.
  write(path("rom.cfg"), remembered);
  const ChildResult r = run("", "wait:3;play");
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  EXPECT_EQ(r.err.rfind("an empty game image name was given: it names no file\n", 0), 0u) << r.err;
  EXPECT_EQ((r.out + r.err).find("launcher: "), std::string::npos) << r.out << r.err;
  EXPECT_EQ(read(path("rom.cfg")), remembered);
}

// Started in a folder whose path is past 1,100 bytes: a relative image name
// means that folder's file, not the one of that name beside the executable
// (a cut copy here, which the game would refuse), with and without the
// launcher; the launcher shows the whole path, and a relative --config there
// is that folder's file, its one migrated key written alone.
TEST_F(PlayE2E, RelativeNamesInADeepFolderMeanThatFolder) {
  std::string deep = dir_;
  while (deep.size() < 1100) deep += "/" + std::string(99, 'd');
  std::filesystem::create_directories(deep);
  write(deep + "/game.sfc", image_);
  mkdir(path("exe").c_str(), 0755);
  write(path("exe/game.sfc"), image_.substr(0, 31768));
  const std::string app = path("exe/game.AppImage");
  const std::vector<std::pair<std::string, const char*>> env = {{"APPIMAGE", app.c_str()}, {"PLAY_E2E_MEDIA", "1"}};

  ChildResult r = run_from(deep, {"--no-launcher", "game.sfc"}, "", env);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(read(path("exe/rom.cfg")), deep + "/game.sfc\n");

  std::remove(path("exe/rom.cfg").c_str());
  const std::string before = "[Sound]\nEnableAudio = 0\n[GamepadMap]\nGamepadDeadzone = 10000\n";
  write(deep + "/my.ini", before);
  r = run_from(deep, {"--config", "my.ini", "--launcher", "game.sfc"}, "wait:3;play", env);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.err.find("File: " + deep + "/game.sfc\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(": ROM verified\n"), std::string::npos) << r.err;
  // The log cuts its lines; rom.cfg below names the image that played.
  EXPECT_NE(r.err.find("[dbg] Play requested through the normal button action\n"), std::string::npos) << r.err;
  EXPECT_EQ((r.out + r.err).find("cannot resolve"), std::string::npos) << r.out << r.err;
  EXPECT_EQ(read(deep + "/my.ini"), "[Sound]\nEnableAudio = 0\n[GamepadMap]\nGamepadDeadzone = 3277\n");
  EXPECT_EQ(read(path("exe/rom.cfg")), deep + "/game.sfc\n");
}

// rom.cfg lives beside the executable (APPIMAGE's folder here), whatever
// the working folder: one there is never read, PLAY writes only the one
// beside the executable, and the next start without an image finds it.
TEST_F(PlayE2E, RomCfgLivesBesideTheExecutableOnly) {
  mkdir(path("work").c_str(), 0755);
  mkdir(path("exe").c_str(), 0755);
  const std::string stray = path("changed.sfc") + "\n";
  write(path("work/rom.cfg"), stray);
  const std::string app = path("exe/game.AppImage"), ini = path("t.ini");
  const std::vector<std::pair<std::string, const char*>> env = {{"APPIMAGE", app.c_str()}, {"PLAY_E2E_MEDIA", "1"}};

  ChildResult r = run_from(path("work"), {"--config", ini, "--launcher"}, "wait:3;play", env);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find(": No ROM loaded\n"), std::string::npos) << "the working folder's rom.cfg is not read\n" << r.err;
  EXPECT_NE(r.err.find("[dbg] Play refused by the normal launch gate\n"), std::string::npos) << r.err;

  r = run_from(path("work"), {"--config", ini, "--launcher", path("image.sfc")}, "wait:3;play", env);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE((r.out + r.err).find("launcher: action=0 rom=" + path("image.sfc")), std::string::npos) << r.err;
  EXPECT_EQ(read(path("exe/rom.cfg")), path("image.sfc") + "\n");
  EXPECT_EQ(read(path("work/rom.cfg")), stray);
  for (const char* other : {"rom.cfg", "disc.cfg", "work/disc.cfg", "work/bios.cfg"})
    EXPECT_FALSE(exists(path(other))) << other;

  r = run_from(path("work"), {"--config", ini, "--launcher"}, "wait:3;play", env);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("File: " + path("image.sfc") + "\n"), std::string::npos) << r.err;
  EXPECT_NE((r.out + r.err).find("launcher: action=0 rom=" + path("image.sfc")), std::string::npos) << r.err;
}

}  // namespace
