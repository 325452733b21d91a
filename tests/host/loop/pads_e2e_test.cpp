// What reaches console ports 1 and 2 while host-test runs with SDL virtual
// gamepads plugged in, pressed and pulled out on a schedule (the pads host
// prints both ports at every field): two pads play players 1 and 2 out of
// the box, each named source gets exactly its input, keys never reach a
// Gamepad or None player, a pad of another model plays for a player whose
// remembered pad is absent, a pad button bound twice follows the stated
// rule, a centred stick gives nothing at dead zone 0, two pads put back in
// the other order keep their players and a late pad plays its own player.
// Through the launcher's window: a quit with pads connected leaves
// config.ini as it was, a PLAY keeps the file's dead zone, the chosen one of
// two identical pads plays, and the launcher opens when pads cannot start.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "tests/gpu/gl_fixture.h"
#include "tests/host/host_test_util.h"
#include "tests/host/loop/entry_test_util.h"
#include "tests/input/virtual_pad.h"

namespace {

constexpr int kSouth = 0;   // SDL's gamepad button 0; "A", SNES B by default
constexpr int kZ = 29;      // SDL_SCANCODE_Z: SNES B of the default keys
constexpr int kLeftX = 0;   // SDL's left stick X axis

struct Ports {
  unsigned p1 = 0, p2 = 0;
};

class PadsE2E : public HostTempDir {
 protected:
  // Runs the pads host for 100 fields; the ports at every field.
  std::map<unsigned, Ports> run(const char* config, const std::string& script) {
    auto ports = run_with(config, script, {"--no-launcher"}, {});
    EXPECT_GE(ports.size(), 90u) << log_;
    return ports;
  }
  // The same through the launcher's window: kvt is its automation script
  // ("quit", "play"), choose the pads chosen on its controller page.
  std::map<unsigned, Ports> run_launcher(const char* config, const std::string& script, const std::string& kvt,
                                         const std::string& choose = "",
                                         std::vector<std::pair<std::string, const char*>> env = {}) {
    std::string error;
    EXPECT_TRUE(gl_test_display_start(&error)) << error;
    mkdir(path("bin").c_str(), 0755);  // no desktop pickers
    bin_ = path("bin");
    kvt_ = "wait:6;" + kvt;
    choose_ = choose;
    for (auto kv : std::vector<std::pair<std::string, const char*>>{{"SDL_VIDEODRIVER", nullptr},
                                                                     {"SDL_VIDEO_DRIVER", "x11"},
                                                                     {"QUILLON_NO_LAUNCHER", nullptr},
                                                                     {"KVT_FORCE_USABLE_BOUNDS", "1280x1024"},
                                                                     {"QUORVEX_BUILTIN_FILE_PICKER", "1"},
                                                                     {"PATH", bin_.c_str()},
                                                                     {"KVT_SCRIPT", kvt_.c_str()},
                                                                     {"KVT_TEST_HIDDEN", "1"},
                                                                     {"PADS_CHOOSE", choose_.c_str()}})
      env.push_back(kv);
    return run_with(config, script, {"--launcher"}, env);
  }
  std::map<unsigned, Ports> run_with(const char* config, const std::string& script, std::vector<std::string> args,
                                     std::vector<std::pair<std::string, const char*>> env) {
    if (config)
      write(path("config.ini"), config);
    else
      std::remove(path("config.ini").c_str());
    // Each run is a first start: the default keys count while keybinds.ini
    // has no [player1] section yet.
    std::remove(path("keybinds.ini").c_str());
    args.insert(args.begin(), {"--config", "config.ini"});
    args.push_back(ENTRY_CAPTURE_IMAGE);
    script_ = script;
    env.push_back({"QUILLON_RUN_FRAMES", "100"});
    env.push_back({"PADS_SCRIPT", script_.c_str()});
    const ChildResult r = run_child(PADS_E2E_HOST, args, dir_, env);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    log_ = r.out + r.err;
    std::map<unsigned, Ports> ports;
    std::istringstream in(r.out);
    std::string word;
    while (in >> word) {
      if (word != "ports") continue;
      unsigned field = 0;
      Ports p;
      in >> field >> std::hex >> p.p1 >> p.p2 >> std::dec;
      ports[field] = p;
    }
    return ports;
  }
  std::string log_, bin_, kvt_, choose_, script_;
};

const char* const kBase = "[Sound]\nEnableAudio = 0\n";

// Pad 0 holds its south button from field 20 to 40, pad 1 from 60 to 80.
const std::string kTwoPresses =
    "0 plug 0 4369;0 plug 1 8738;20 press 0 0;40 release 0 0;60 press 1 0;80 release 1 0";

TEST_F(PadsE2E, TwoPadsPlayPlayersOneAndTwoOutOfTheBox) {
  for (const char* config : {static_cast<const char*>(nullptr), kBase}) {
    SCOPED_TRACE(config ? "a file without either key" : "no config.ini");
    auto ports = run(config, kTwoPresses);
    EXPECT_NE(ports[30].p1, 0u) << log_;
    EXPECT_EQ(ports[30].p2, 0u);
    EXPECT_EQ(ports[50].p1, 0u);
    EXPECT_EQ(ports[70].p1, 0u);
    EXPECT_EQ(ports[70].p2, ports[30].p1) << log_;
  }
}

// The GUID SDL gives the pads host's pad n of that vendor.
std::string pad_guid(int n, uint16_t vendor) {
  EXPECT_TRUE(SDL_Init(SDL_INIT_JOYSTICK)) << SDL_GetError();
  const std::string name = "virtual pad " + std::to_string(n);
  const SDL_JoystickID id = attach_virtual_pad(name.c_str(), vendor, (uint16_t)(0x100 + n));
  char text[33];
  SDL_GUIDToString(SDL_GetJoystickGUIDForID(id), text, sizeof text);
  SDL_DetachVirtualJoystick(id);
  SDL_Quit();
  return text;
}

// The file a PLAY writes names both sources and the pads' models: each pad
// plays its own player whichever is plugged in first, also when pad 0 comes
// later (a wireless pad waking up).
TEST_F(PadsE2E, TwoPadsPlayTheirPlayersFromTheFileAPlayWrote) {
  const std::string config = std::string(kBase) +
                             "[GamepadMap]\nEnableGamepad1 = true\nEnableGamepad2 = true\n[Controller]\n"
                             "SourceP1 = 5\nSourceP2 = 2\nGuidP1 = " + pad_guid(0, 4369) + "\nGuidP2 = " +
                             pad_guid(1, 8738) + "\n";
  for (const char* late : {"0", "30"}) {
    SCOPED_TRACE(std::string("pad 0 plugged at field ") + late);
    auto ports = run(config.c_str(), std::string("0 plug 1 8738;") + late +
                                         " plug 0 4369;40 press 0 0;55 release 0 0;70 press 1 0;85 release 1 0");
    EXPECT_NE(ports[50].p1, 0u) << log_;
    EXPECT_EQ(ports[50].p2, 0u) << log_;
    EXPECT_EQ(ports[80].p1, 0u) << log_;
    EXPECT_EQ(ports[80].p2, ports[50].p1) << log_;
    EXPECT_EQ(log_.find("remembered pad"), std::string::npos) << log_;
  }
}

// Each named source, and the source of the older switches alone, gets
// exactly its input: pad 0 presses from 20 to 40, the Z key from 60 to 80
// (a [KeyMap] Controls row of config.ini, and the default keys).
TEST_F(PadsE2E, EachNamedSourceGetsExactlyItsInput) {
  struct Case {
    const char* what;
    const char* sources;
    bool pad_p1, pad_p2, key_p1;
  };
  const Case cases[] = {
      {"player 1 Gamepad, player 2 Keyboard", "[Controller]\nSourceP1 = 2\nSourceP2 = 1\n", true, false, false},
      {"player 1 None, player 2 Gamepad", "[Controller]\nSourceP1 = 0\nSourceP2 = 2\n", false, true, false},
      {"player 1 Keyboard, player 2 None", "[Controller]\nSourceP1 = 1\nSourceP2 = 0\n", false, false, true},
      {"player 1 Keyboard + Gamepad", "[Controller]\nSourceP1 = 5\nSourceP2 = 0\n", true, false, true},
      // An older release's first config.ini: its player 1 had the keyboard
      // and the first pad.
      {"the older switches alone", "[GamepadMap]\nEnableGamepad1 = true\nEnableGamepad2 = true\n", true, false,
       true},
  };
  const std::string script = "0 plug 0 4369;20 press 0 0;40 release 0 0;60 key 1 " + std::to_string(kZ) +
                             ";80 key 0 " + std::to_string(kZ);
  for (const char* keymap : {"", "[KeyMap]\nControls = Up,Down,Left,Right,Right Shift,Return,x,z,s,a,c,v\n"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (keymap[0] ? ", Controls row in [KeyMap]" : ""));
      const std::string config = std::string(kBase) + keymap + c.sources;
      auto ports = run(config.c_str(), script);
      EXPECT_EQ(ports[30].p1 != 0, c.pad_p1) << log_;
      EXPECT_EQ(ports[30].p2 != 0, c.pad_p2) << log_;
      EXPECT_EQ(ports[70].p1 != 0, c.key_p1) << log_;
      EXPECT_EQ(ports[70].p2, 0u) << "player 2's keys are not Z";
    }
  }
}

// A pad button named for two buttons of a row presses the later one only,
// and a line names the clash; the row the controller page writes after
// moving the pad's Y from X to Up presses Up.
TEST_F(PadsE2E, APadButtonBoundTwicePressesTheLaterOneAndTheMovedBindingWorks) {
  constexpr int kNorth = 3, kDpadUp = 11;  // SDL's Y and D-pad Up
  const std::string pad = std::string(kBase) + "[Controller]\nSourceP1 = 2\nSourceP2 = 0\n[GamepadMap]\n";
  auto ports = run(pad.c_str(), "0 plug 0 4369;20 press 0 " + std::to_string(kDpadUp) + ";40 release 0 " +
                                    std::to_string(kDpadUp) + ";60 press 0 " + std::to_string(kNorth));
  const unsigned up = ports[30].p1, x = ports[70].p1;
  ASSERT_NE(up, 0u) << log_;
  ASSERT_NE(x, 0u) << log_;
  ASSERT_NE(up, x);
  const std::string press_y = "0 plug 0 4369;20 press 0 " + std::to_string(kNorth);
  const std::string clash = pad + "Controls = Y, DpadDown, DpadLeft, DpadRight, Back, Start, B, A, Y, X, Lb, Rb\n";
  ports = run(clash.c_str(), press_y);
  EXPECT_EQ(ports[30].p1, x) << log_;
  EXPECT_NE(log_.find("[GamepadMap] Controls: pad button 'Y' is bound to both Up and X; it presses X only"),
            std::string::npos)
      << log_;
  const std::string moved = pad + "Controls = Y, DpadDown, DpadLeft, DpadRight, Back, Start, B, A, , X, Lb, Rb\n";
  ports = run(moved.c_str(), press_y);
  EXPECT_EQ(ports[30].p1, up) << log_;
  EXPECT_EQ(log_.find("is bound to both"), std::string::npos) << log_;
}

TEST_F(PadsE2E, APadOfAnotherModelPlaysWhileTheRememberedOneIsAbsent) {
  const std::string config =
      std::string(kBase) + "[Controller]\nSourceP1 = 2\nSourceP2 = 0\nGuidP1 = 0123456789abcdef0123456789abcdef\n";
  auto ports = run(config.c_str(), "0 plug 0 4369;20 press 0 0;40 release 0 0;60 unplug 0;70 plug 0 4369;"
                                   "80 press 0 0");
  EXPECT_NE(ports[30].p1, 0u) << log_;
  EXPECT_NE(ports[90].p1, 0u) << "plugged in again while the game runs\n" << log_;
  EXPECT_NE(log_.find("Player 1's remembered pad (GuidP1 = 0123456789abcdef0123456789abcdef) is not connected, "
                      "so 'virtual pad 0' plays instead"),
            std::string::npos)
      << log_;
}

TEST_F(PadsE2E, ACentredStickGivesNothingAtDeadZoneZero) {
  const std::string config = std::string(kBase) + "[Controller]\nSourceP1 = 2\nDeadzoneP1 = 0\n";
  const std::string axis = std::to_string(kLeftX);
  auto ports = run(config.c_str(), "0 plug 0 4369;20 axis 0 " + axis + " 20000;40 axis 0 " + axis + " 0");
  EXPECT_NE(ports[30].p1, 0u) << log_;
  for (unsigned f = 50; f < 95; ++f) EXPECT_EQ(ports[f].p1, 0u) << "field " << f;
}

TEST_F(PadsE2E, TwoPadsPutBackInTheOtherOrderKeepTheirPlayers) {
  const std::string config = std::string(kBase) + "[Controller]\nSourceP1 = 2\nSourceP2 = 2\n";
  auto ports = run(config.c_str(),
                   "0 plug 0 4369;0 plug 1 8738;10 unplug 0;10 unplug 1;20 plug 1 8738;30 plug 0 4369;"
                   "40 press 0 0;55 release 0 0;70 press 1 0;85 release 1 0");
  EXPECT_NE(ports[50].p1, 0u) << log_;
  EXPECT_EQ(ports[50].p2, 0u) << log_;
  EXPECT_EQ(ports[80].p1, 0u) << log_;
  EXPECT_NE(ports[80].p2, 0u) << log_;
}

// The launcher with pads connected and no GuidP<n>: a quit leaves the file
// byte-identical and a PLAY plays with the file's dead zone. The stick at
// 8000 (24 %) is past a dead zone of 0 % and 10 %, inside 25 % and 50 %.
TEST_F(PadsE2E, TheLauncherKeepsTheFileAndTheDeadZoneWithPadsConnected) {
  struct Case {
    const char* dead_zone;
    bool moves;
  } cases[] = {{"[Controller]\nDeadzoneP1 = 0\n", true},
               {"[Controller]\nDeadzoneP1 = 25\n", false},
               {"[GamepadMap]\nGamepadDeadzone = 16384\n", false}};
  const std::string pads = "0 plug 0 4369;0 plug 1 8738;20 axis 0 0 8000;40 axis 0 0 0";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dead_zone);
    const std::string config = std::string(kBase) + c.dead_zone;
    run_launcher(config.c_str(), pads, "quit");
    EXPECT_NE(log_.find("exit: player quit from the launcher"), std::string::npos) << log_;
    EXPECT_EQ(read(path("config.ini")), config) << log_;
    auto ports = run_launcher(config.c_str(), pads, "play");
    EXPECT_GE(ports.size(), 90u) << log_;
    EXPECT_EQ(ports[30].p1 != 0, c.moves) << log_;
    EXPECT_EQ(read(path("config.ini")).find("Guid"), std::string::npos) << read(path("config.ini"));
    EXPECT_NE(read(path("config.ini")).find(c.dead_zone), std::string::npos) << read(path("config.ini"));
  }
}

// Of two pads of one model, the one chosen on the controller page is the one
// that plays: twin 1 for player 1, and twin 0 for player 2 when chosen there
// (else for nobody: the page moved twin 1 away from player 2).
TEST_F(PadsE2E, TheChosenOfTwoIdenticalPadsPlays) {
  const std::string config = std::string(kBase) + "[Controller]\nSourceP1 = 2\nSourceP2 = 2\n";
  const std::string presses = "0 twin 0 4369;0 twin 1 4369;20 press 1 0;40 release 1 0;60 press 0 0;80 release 0 0";
  for (const char* choose : {"0 1", "0 1;1 0"}) {
    SCOPED_TRACE(choose);
    const bool second = std::string(choose).find(';') != std::string::npos;
    auto ports = run_launcher(config.c_str(), presses, "play", choose);
    EXPECT_NE(log_.find("pads host: launcher chose 'virtual twin (2)'"), std::string::npos) << log_;
    EXPECT_GE(ports.size(), 90u) << log_;
    EXPECT_NE(ports[30].p1, 0u) << log_;
    EXPECT_EQ(ports[30].p2, 0u) << log_;
    EXPECT_EQ(ports[70].p1, 0u) << log_;
    EXPECT_EQ(ports[70].p2, second ? ports[30].p1 : 0u) << log_;
  }
}

// SDL's gamepad part cannot start: one line says so, the launcher opens and
// its PLAY starts the game.
TEST_F(PadsE2E, TheLauncherOpensWhenPadsCannotStart) {
  const std::string config = std::string(kBase) + "[Controller]\nSourceP1 = 5\n";
  auto ports = run_launcher(config.c_str(), "", "play", "", {{"PADS_NO_GAMEPAD", "1"}});
  EXPECT_GE(ports.size(), 90u) << log_;
  EXPECT_NE(log_.find("[dbg] Play requested through the normal button action"), std::string::npos) << log_;
  const size_t said = log_.find("Gamepads unavailable (no gamepad driver (test))");
  EXPECT_NE(said, std::string::npos) << log_;
  EXPECT_EQ(log_.find("Gamepads unavailable", said + 1), std::string::npos) << "one line\n" << log_;
  EXPECT_NE(log_.find("launcher: action="), std::string::npos) << log_;
  EXPECT_EQ(log_.find("SDL_Init failed"), std::string::npos) << log_;
}

}  // namespace

namespace {

// --input-script presses the pads in a window (here SDL's dummy driver, no
// capture) as it does in a headless capture, and a script with a line that
// is no input is refused whole before the start: FILE:LINE with the reason,
// status 3, no window.
TEST_F(PadsE2E, TheInputScriptPlaysInAWindowAndIsCheckedWhole) {
  write(path("pads.txt"), "# start and A from field 20\r\n20 START+A\r\n40 -\r\n50 2:L\r\n");
  auto ports = run_with(kBase, "", {"--no-launcher", "--input-script", "pads.txt"}, {});
  ASSERT_GE(ports.size(), 90u) << log_;
  const unsigned pressed = ports[30].p1;
  EXPECT_NE(pressed, 0u) << log_;
  EXPECT_EQ(ports[10].p1, 0u) << log_;
  EXPECT_EQ(ports[45].p1, 0u) << "'-' released player 1\n" << log_;
  EXPECT_EQ(ports[30].p2, 0u) << log_;
  EXPECT_NE(ports[60].p2, 0u) << "player 2's L\n" << log_;
  // The same presses without START are a part of that word.
  write(path("pads.txt"), "20 A\n");
  ports = run_with(kBase, "", {"--no-launcher", "--input-script", "pads.txt"}, {});
  EXPECT_NE(ports[30].p1, 0u) << log_;
  EXPECT_EQ(ports[30].p1 & pressed, ports[30].p1) << log_;
  EXPECT_NE(ports[30].p1, pressed) << log_;

  write(path("pads.txt"), "20 A\n5 STRAT\nfive A\n");
  const ChildResult r = run_child(PADS_E2E_HOST, {"--config", "config.ini", "--no-launcher", "--input-script",
                                                  "pads.txt", ENTRY_CAPTURE_IMAGE},
                                  dir_, {{"QUILLON_RUN_FRAMES", "100"}});
  EXPECT_EQ(r.status, 3) << r.out << r.err;
  const std::string file = path("pads.txt");
  EXPECT_NE(r.err.find(file + ":2: unknown button 'STRAT' (B, Y, SELECT, START, UP, DOWN, LEFT, RIGHT, A, X, L, R): "
                              "5 STRAT\n" + file + ":3: a line begins with its frame number: five A\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.out.find("ports "), std::string::npos) << "the game ran\n" << r.out;
  EXPECT_EQ(r.err.find("window created"), std::string::npos) << r.err;
}

}  // namespace
