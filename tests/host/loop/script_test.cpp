// The input script: the parser (every kind, the refused lines and their
// messages), the button lists and the per-frame runner over a fake work
// RAM.
#include <gtest/gtest.h>

#include <sys/stat.h>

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
      {"a+\x1b[2J\x07", 0x100, "script: unknown button '?[2J?'\n"},  // no escape reaches the terminal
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
       "until16 1FFFE == BEEF 36000\n"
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

// Each line that is not a command is named as FILE:LINE with its reason
// and the line; one such line refuses the whole script, so the run never
// starts.
TEST_F(Script, RefusedLines) {
  const std::string slots = "takes a slot from 0 to 12 (12 is the quick slot)";
  struct Case {
    std::string line;
    std::string why;
  } cases[] = {
      {"qiut", "unknown command 'qiut'"},
      {"jump 3", "unknown command 'jump'"},
      {"quit now", "unexpected 'now' after quit"},
      {"turbo maybe", "expected 'turbo on' or 'turbo off'"},
      {"turbo", "expected 'turbo on' or 'turbo off'"},
      {"renderer flip", "expected 'renderer toggle'"},
      {"wait ten", "wait takes a number of fields from 0"},
      {"wait", "wait takes a number of fields from 0"},
      {"wait -5", "wait takes a number of fields from 0"},
      {"wait 5x", "wait takes a number of fields from 0"},
      {"press jump 5", "unknown button 'jump'"},
      {"press a++b", "an empty button name in 'a++b'"},
      {"press a 0", "press takes a number of fields from 1"},
      {"press a five", "press takes a number of fields from 1"},
      {"press", "press takes buttons and a number of fields from 1"},
      // Slots outside the save-state menu's never wrap onto its slots, and
      // a missing one is not slot 0.
      {"savestate 16", "savestate " + slots},
      {"savestate 13", "savestate " + slots},
      {"savestate -1", "savestate " + slots},
      {"savestate", "savestate " + slots},
      {"loadstate 99", "loadstate " + slots},
      {"loadstate two", "loadstate " + slots},
      {"loadstate 3x", "loadstate " + slots},
      {"poke zz 12", "'zz' is not a work-RAM address (0 to 1FFFF)"},
      {"poke 20000 12", "'20000' is not a work-RAM address (0 to 1FFFF)"},
      {"poke 1F00 ABC", "'ABC' is not an even run of hex digits"},
      {"poke 1F00 XY", "'XY' is not an even run of hex digits"},
      {"poke 1FFFF ABCD", "the bytes run past the end of work RAM"},
      {"poke 1F00", "poke takes a work-RAM address and hex bytes"},
      {"pokefor 10 01", "pokefor takes a work-RAM address, hex bytes and a number of fields"},
      {"pokefor 10 01 x", "pokefor takes a number of fields"},
      {"until 7E0100 == 5 30", "'7E0100' is not a work-RAM address (0 to 1FFFF)"},
      {"until16 1FFFF == 5 30", "'1FFFF' is not a work-RAM address (0 to 1FFFE)"},
      {"until 100 < 5 30", "expected == or != instead of '<'"},
      {"until 100 ==", "until takes an address, == or !=, a value and a time-out in fields"},
      {"until 0000 == zz 30", "'zz' is not a hex value of 8 bits"},
      {"until 0000 == 100 30", "'100' is not a hex value of 8 bits"},
      {"until16 0000 == 10000 30", "'10000' is not a hex value of 16 bits"},
      {"until 0 == 1 soon", "until takes a time-out in fields from 0"},
      // Without its time-out an until that never holds would hold the run for ever.
      {"until 0000 == 55", "until takes an address, == or !=, a value and a time-out in fields"},
      {"until16 1FFFE == BEEF", "until16 takes an address, == or !=, a value and a time-out in fields"},
      // A quoted word carries no escape sequence or bell to the terminal.
      {"qu\x1b[31mit\x07", "unknown command 'qu?[31mit?'"},
      {"poke \x1b[2J 12", "'?[2J' is not a work-RAM address (0 to 1FFFF)"},
      {"dump", "dump takes a name"},
      {"dump ../x", "a dump name is a file name, without '/'"},
      {"dump " + std::string(64, 'n'), "a dump name has at most 63 characters"},
      {std::string("du\0mp x", 7), "a NUL byte inside the line"},
      {"wait 1 " + std::string(250, ' ') + "#", "a line has at most 255 bytes"},
      // The limit counts bytes: 202 characters of which 200 take two bytes each.
      {"# " + [] {
         std::string e;
         for (int i = 0; i < 200; i++) e += "\xC3\xA9";
         return e;
       }(),
       "a line has at most 255 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string out, err;
    load("wait 1\n" + c.line + "\nquit\n", &out, &err);
    std::string shown = c.line.substr(0, 255);
    // A cut through a two-byte character shows the whole ones before it.
    if (c.line.size() > 255 && ((unsigned char)c.line[255] & 0xC0) == 0x80) shown.pop_back();
    for (char& ch : shown)
      if ((unsigned char)ch < 0x20) ch = '?';
    EXPECT_EQ(err, path("s.txt") + ":2: " + c.why + ": " + shown + "\n");
    EXPECT_EQ(out, "");
    EXPECT_EQ(script_entry_count(), 0);
    EXPECT_FALSE(script_active());
    EXPECT_TRUE(script_quit_requested());
    EXPECT_TRUE(script_failed());
  }
}

// A file from an editor that begins with a byte-order mark and ends its
// lines with CRLF reads as the same commands.
TEST_F(Script, AByteOrderMarkAndCrlfLinesAreTaken) {
  std::string out, err;
  load("\xEF\xBB\xBFwait 3\r\npress a 2\r\nquit\r\n", &out, &err);
  EXPECT_EQ(err, "");
  ASSERT_EQ(script_entry_count(), 2);
  EXPECT_EQ(script_entry(0)->wait, 3);
  EXPECT_EQ(script_entry(0)->duration, 2);
  EXPECT_EQ(script_entry(1)->kind, SCRIPT_KIND_QUIT);
}

// A line of 255 bytes is taken whatever ends it (LF, CRLF, a lone CR as
// an older editor saves, or the end of the file), and one of 256 is refused
// with its own line number: the line end is no part of the line.
TEST_F(Script, TheLineEndIsNoPartOfTheLine) {
  const std::string longest = "wait 1" + std::string(249, ' ');  // 255 bytes
  for (const char* end : {"\n", "\r\n", "\r"}) {
    SCOPED_TRACE(end[1] ? "CRLF" : end[0] == '\r' ? "CR" : "LF");
    std::string out, err;
    load("wait 2" + std::string(end) + longest + end + longest + end + "quit", &out, &err);
    EXPECT_EQ(err, "");
    ASSERT_EQ(script_entry_count(), 1);
    EXPECT_EQ(script_entry(0)->wait, 4) << "both long lines are waits";
    EXPECT_FALSE(script_failed());
    load("wait 2" + std::string(end) + longest + " " + end + "quit" + end, &out, &err);
    EXPECT_EQ(err, path("s.txt") + ":2: a line has at most 255 bytes: " + longest + "\n");
    EXPECT_TRUE(script_failed());
  }
}

// Every refused line is named, not only the first; the good ones between
// them and a CRLF line end change nothing.
TEST_F(Script, EveryRefusedLineIsNamed) {
  std::string out, err;
  load("press a\r\nqiut\r\nwait 3\r\npoke zz 12\r\n", &out, &err);
  EXPECT_EQ(err, path("s.txt") + ":2: unknown command 'qiut': qiut\n" + path("s.txt") +
                     ":4: 'zz' is not a work-RAM address (0 to 1FFFF): poke zz 12\n");
  EXPECT_EQ(out, "");
  EXPECT_TRUE(script_failed());
}

TEST_F(Script, CommentsOnlyAndFilesThatCannotBeRead) {
  std::string out, err;
  load("# nothing\n   \n#wait 3\n", &out, &err);
  EXPECT_EQ(out + err, "");
  EXPECT_FALSE(script_active());
  EXPECT_FALSE(script_failed());
  EXPECT_EQ(run(3), (std::vector<uint32_t>{0, 0, 0}));
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  struct Case {
    std::string path;
    std::string why;
  } cases[] = {
      {"missing.txt", "No such file or directory"},
      {path("fifo"), "not a regular file"},
      {dir_, "a directory"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(script_load(c.path.c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "script: cannot open '" + c.path + "': " + c.why + "\n");
    EXPECT_FALSE(script_active());
    EXPECT_TRUE(script_failed());
  }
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
  load("wait 2000000000\nwait 2000000000\nquit\nwait 2147483647\nwait 2147483647\nwait 1\nreset\n");
  ASSERT_EQ(script_entry_count(), 2);
  EXPECT_EQ(script_entry(0)->wait, INT32_MAX);
  EXPECT_EQ(script_entry(1)->wait, INT32_MAX);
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

// At the stop frame the commands due then that need no field are carried
// out; the first that needs one (a press, a state, an until) ends them.
TEST_F(Script, TheStopFrameCarriesOutItsCommandsThatNeedNoField) {
  const struct {
    const char* text;
    int steps;  // before the stop
    std::vector<std::string> dumps;
    std::vector<int> slots;
    bool quit;
  } cases[] = {
      {"wait 3\ndump a\ndump b\npress a\ndump c\n", 3, {"|a", "|b"}, {}, false},
      {"wait 3\ndump a\n", 2, {}, {}, false},
      {"wait 3\nsavestate 1\ndump a\n", 3, {}, {}, false},
      {"wait 3\nuntil 100 == 0 60\ndump a\n", 3, {}, {}, false},
      {"wait 3\ndump a\nquit\ndump b\n", 3, {"|a"}, {}, true},
      {"savestate 1\ndump a\n", 1, {}, {46}, false},  // the state's frame off is the next
      {"savestate 1\ndump a\n", 2, {"|a"}, {46}, false},
  };
  unsetenv("QUILLON_DUMP_DIR");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    fake_ = Fake{};
    script_clear();
    load(c.text);
    testing::internal::CaptureStdout();
    run(c.steps);
    script_stop_step();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(fake_.dumps, c.dumps);
    EXPECT_EQ(fake_.slots, c.slots);
    EXPECT_EQ(script_quit_requested(), c.quit);
  }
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
