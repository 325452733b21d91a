// The input script: the parser (every kind, the refused lines and their
// messages), the button lists and the per-frame runner over a fake work
// RAM.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/loop/commands.h"
#include "host/loop/input_script_cmd.h"
#include "host/loop/main_loop.h"
#include "tests/host/host_test_util.h"

namespace {

struct Fake {
  std::vector<uint8_t> wram = std::vector<uint8_t>(SCRIPT_WRAM_SIZE);
  uint32_t frame = 0;
  std::vector<int> slots;
  int resets = 0, timeline = 0;
  std::vector<std::string> dumps;
};
Fake* g_fake = nullptr;

const CommandMachineOps kOps = {
    [](int c) { g_fake->slots.push_back(c); },
    [] { g_fake->resets++; },
    [] { g_fake->timeline++; },
    [] { return g_fake->wram.data(); },
    [] { return g_fake->frame; },
    [](const char* dir, const char* name, uint32_t) {
      g_fake->dumps.push_back(std::string(dir) + "|" + name);
      return 0;
    },
    nullptr,
    nullptr,
    [] { return 0.0; },
    nullptr,
    nullptr,
    nullptr,
};

class Script : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    fake_ = Fake{};
    g_fake = &fake_;
    command_machine_ops_set(&kOps);
    commands_reset();
    script_clear();
    host_turbo_set(false);
  }
  void TearDown() override {
    script_clear();
    command_machine_ops_set(nullptr);
    g_fake = nullptr;
    HostTempDir::TearDown();
  }
  // Loads the text; returns stdout and stderr of the load.
  void load(const std::string& text, std::string* out = nullptr, std::string* err = nullptr) {
    write(path("s.txt"), text);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    script_load(path("s.txt").c_str());
    const std::string o = testing::internal::GetCapturedStdout();
    const std::string e = testing::internal::GetCapturedStderr();
    if (out) *out = o;
    if (err) *err = e;
  }
  // Steps n frames; the buttons of each.
  std::vector<uint32_t> run(int n) {
    std::vector<uint32_t> b;
    for (int i = 0; i < n && !script_quit_requested(); i++) {
      fake_.frame++;
      b.push_back(script_step());
    }
    return b;
  }
  Fake fake_;
};

TEST(ScriptButtons, Lists) {
  struct Case {
    const char* text;
    uint32_t want;
    const char* err;
  } cases[] = {
      {"a", 0x100, ""},
      {"p2:start+a", 0x008u << 12 | 0x100, ""},
      {"b,y|select+start", 0x00F, ""},
      {"up+down+left+right+x+l+r", 0xEF0, ""},
      {"p1:r", 0x800, ""},
      {"a+jump", 0x100, "script: unknown button 'jump'\n"},
      {"A", 0, "script: unknown button 'A'\n"},  // names are lower case
      {"a++b", 0, ""},                            // an empty element voids the list
      {"a+", 0, ""},
      {"", 0, ""},
      {"a+bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb", 0, ""},  // 32 characters
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(script_buttons_parse(c.text), c.want) << c.text;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err) << c.text;
  }
}

TEST_F(Script, ParsesEveryKind) {
  std::string out, err;
  load("# a comment line\n"
       "wait 5\n"
       "wait 2   # waits add up\n"
       "press a+p2:b 3\n"
       "turbo on\n"
       "turbo off\n"
       "screenshot\n"
       "renderer toggle\n"
       "savestate 11\n"
       "loadstate 12\n"
       "reset\n"
       "poke 1F00 ABCD\n"
       "pokefor 0x10 01 0\n"
       "forcepoke 1FFFF FF\n"
       "until 100 != 5 600\n"
       "until16 1FFFE == BEEF\n"
       "dump name1\n"
       "quit\n",
       &out, &err);
  EXPECT_EQ(err, "");
  EXPECT_EQ(out, "script: loaded 15 entries from '" + path("s.txt") + "'\n");
  ASSERT_EQ(script_entry_count(), 15);
  const ScriptEntry* e = script_entry(0);
  EXPECT_EQ(e->kind, 0x100u | 0x001u << 12);
  EXPECT_EQ(e->duration, 3);
  EXPECT_EQ(e->wait, 7);
  EXPECT_EQ(script_ports(), 3u);
  EXPECT_EQ(script_entry(1)->kind, SCRIPT_KIND_HOST | 1u);
  EXPECT_EQ(script_entry(1)->wait, 0);
  EXPECT_EQ(script_entry(2)->kind, SCRIPT_KIND_HOST);
  EXPECT_EQ(script_entry(3)->command, 79);
  EXPECT_EQ(script_entry(4)->command, 73);
  EXPECT_EQ(script_entry(5)->kind, SCRIPT_KIND_STATE | 11u);
  EXPECT_EQ(script_entry(5)->save, 1);
  EXPECT_EQ(script_entry(6)->kind, SCRIPT_KIND_STATE | 12u);  // the quick slot
  EXPECT_EQ(script_entry(6)->save, 0);
  EXPECT_EQ(script_entry(7)->kind, SCRIPT_KIND_RESET);
  e = script_entry(8);
  EXPECT_EQ(e->kind, SCRIPT_KIND_POKE);
  EXPECT_EQ(e->address, 0x1F00u);
  ASSERT_EQ(e->length, 2);
  EXPECT_EQ(e->data[0], 0xAB);
  EXPECT_EQ(e->data[1], 0xCD);
  EXPECT_EQ(e->duration, 1);
  EXPECT_EQ(script_entry(9)->address, 0x10u);
  EXPECT_EQ(script_entry(9)->duration, 1);  // below 1 counts as 1
  EXPECT_EQ(script_entry(10)->kind, SCRIPT_KIND_FORCEPOKE);
  e = script_entry(11);
  EXPECT_EQ(e->kind, SCRIPT_KIND_UNTIL);
  EXPECT_EQ(e->until_width, 1);
  EXPECT_EQ(e->until_negate, 1);
  EXPECT_EQ(e->until_value, 5);
  EXPECT_EQ(e->until_timeout, 600);
  e = script_entry(12);
  EXPECT_EQ(e->until_width, 2);
  EXPECT_EQ(e->until_negate, 0);
  EXPECT_EQ((uint16_t)e->until_value, 0xBEEF);
  EXPECT_EQ(e->until_timeout, 36000);
  EXPECT_STREQ(script_entry(13)->dump_name, "name1");
  EXPECT_EQ(script_entry(14)->kind, SCRIPT_KIND_QUIT);
  EXPECT_FALSE(script_quit_requested());
}

TEST_F(Script, RefusedLines) {
  struct Case {
    const char* line;
    const char* err;  // the whole line follows the message
    bool stops;
  } cases[] = {
      {"until 7E0100 == 5", "script: bad until line: ", false},
      {"until16 1FFFF == 5", "script: bad until16 line: ", false},
      {"until 100 < 5", "script: bad until line: ", false},
      {"until 100 ==", "script: bad until line: ", false},
      {"jump 3", "script: unknown command 'jump'\n", false},
      {"turbo maybe", "script: expected 'turbo on' or 'turbo off': ", true},
      {"renderer flip", "script: expected 'renderer toggle': ", true},
      // Slots outside the save-state menu's never wrap onto its slots.
      {"savestate 16", "script:1: savestate takes a slot from 0 to 12 (12 is the quick slot): ", true},
      {"savestate 13", "script:1: savestate takes a slot from 0 to 12 (12 is the quick slot): ", true},
      {"savestate -1", "script:1: savestate takes a slot from 0 to 12 (12 is the quick slot): ", true},
      {"loadstate 99", "script:1: loadstate takes a slot from 0 to 12 (12 is the quick slot): ", true},
      {"loadstate two", "script:1: loadstate takes a slot from 0 to 12 (12 is the quick slot): ", true},
      {"loadstate 3x", "script:1: loadstate takes a slot from 0 to 12 (12 is the quick slot): ", true},
      {"poke 1F00 ABC", "", false},    // odd digit count
      {"poke 1FFFF ABCD", "", false},  // runs past work RAM
      {"poke 1F00", "", false},
      {"poke 1F00 XY", "", false},
      {"pokefor 10 01", "", false},
  };
  for (const Case& c : cases) {
    std::string out, err;
    load(std::string(c.line) + "\n", &out, &err);
    std::string want = c.err;
    if (!want.empty() && want.back() != '\n') want += std::string(c.line) + "\n";
    EXPECT_EQ(err, want) << c.line;
    EXPECT_EQ(out, "") << c.line;
    EXPECT_EQ(script_entry_count(), 0) << c.line;
    EXPECT_EQ(script_quit_requested(), c.stops) << c.line;
    EXPECT_EQ(script_failed(), c.stops) << c.line;
  }
}

TEST_F(Script, CommentsOnlyAndMissingFile) {
  std::string out, err;
  load("# nothing\n   \n#wait 3\n", &out, &err);
  EXPECT_EQ(out + err, "");
  EXPECT_FALSE(script_active());
  EXPECT_EQ(run(3), (std::vector<uint32_t>{0, 0, 0}));
  testing::internal::CaptureStderr();
  script_load("missing.txt");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "script: cannot open 'missing.txt'\n");
  EXPECT_FALSE(script_active());
}

TEST_F(Script, TimedEntriesEndWithAFrameOff) {
  load("press a 2\npress b\n");
  EXPECT_EQ(run(6), (std::vector<uint32_t>{0x100, 0x100, 0, 0x001, 0, 0}));
}

TEST_F(Script, WaitThenQuitInTheEleventhFrame) {
  load("wait 10\nquit\n");
  testing::internal::CaptureStdout();
  const std::vector<uint32_t> b = run(20);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "script f=11 quit\n");
  EXPECT_EQ(b.size(), 11u);
  EXPECT_TRUE(script_quit_requested());
  EXPECT_FALSE(script_failed());
}

// Found by host_script_fuzz: two large waits overflowed the summed wait.
TEST_F(Script, WaitsStopAtTheEndsOfTheirField) {
  load("wait 2000000000\nwait 2000000000\nquit\nwait -2000000000\nwait -2000000000\nreset\n");
  ASSERT_EQ(script_entry_count(), 2);
  EXPECT_EQ(script_entry(0)->wait, INT32_MAX);
  EXPECT_EQ(script_entry(1)->wait, INT32_MIN);
}

TEST_F(Script, UntilWaitsThenTimesOut) {
  load("until 100 == 5 600\nuntil16 200 != 1234 600\nuntil 100 == 6 600\nquit\n");
  fake_.wram[0x200] = 0x34;
  fake_.wram[0x201] = 0x12;
  testing::internal::CaptureStdout();
  run(3);
  fake_.wram[0x100] = 5;  // holds in frame 4; the next until starts at once
  run(2);
  fake_.wram[0x201] = 0x13;  // the word differs in frame 6; the last until
                             // starts there and never holds
  run(1000);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "script f=4 until 00100 ok after 3 frames\n"
            "script f=6 until 00200 ok after 2 frames\n"
            "script f=606 until 00100 timed out after 600 frames\n");
  EXPECT_TRUE(script_quit_requested());
  EXPECT_TRUE(script_failed());
}

TEST_F(Script, PokesStatesResetAndHostCommands) {
  load("poke 10 AABB\n"
       "pokefor 20 07 2\n"
       "forcepoke 1F00 FF\n"
       "savestate 3\n"
       "loadstate 3\n"
       "reset\n"
       "turbo on\n"
       "renderer toggle\n"
       "dump shot\n"
       "quit\n");
  setenv("QUILLON_DUMP_DIR", "dumps", 1);
  testing::internal::CaptureStdout();
  fake_.frame++;
  script_step();
  EXPECT_EQ(fake_.wram[0x10], 0xAA);
  EXPECT_EQ(fake_.wram[0x11], 0xBB);
  fake_.wram[0x20] = 0;
  run(2);  // the poke's frame off, then pokefor's first frame
  EXPECT_EQ(fake_.wram[0x20], 7);
  fake_.wram[0x20] = 0;
  run(1);
  EXPECT_EQ(fake_.wram[0x20], 7);
  run(2);  // off, then the persistent poke joins the list
  EXPECT_EQ(fake_.wram[0x1F00], 0);
  fake_.wram[0x1F00] = 1;
  run(1);  // applied from the next step on
  EXPECT_EQ(fake_.wram[0x1F00], 0xFF);
  fake_.wram[0x1F00] = 2;
  script_pokes_apply();  // and after the fields
  EXPECT_EQ(fake_.wram[0x1F00], 0xFF);
  run(100);
  unsetenv("QUILLON_DUMP_DIR");
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(fake_.slots, (std::vector<int>{48, 28}));
  EXPECT_EQ(fake_.resets, 1);
  EXPECT_EQ(fake_.timeline, 2);  // the load and the reset
  EXPECT_TRUE(host_turbo());
  EXPECT_EQ(fake_.dumps, (std::vector<std::string>{"dumps|shot"}));
  EXPECT_NE(out.find(" turbo on\n"), std::string::npos) << out;
  EXPECT_NE(out.find("New renderer = 1\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" renderer=new\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" dump shot ok\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" quit\n"), std::string::npos) << out;
  host_turbo_set(false);
}

}  // namespace
