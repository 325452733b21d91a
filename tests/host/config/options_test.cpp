/*
 * Runs the command-line parser and the start-up step on whole argument lists and compares what
 * they return, fill in, leave over and print. parse and step both build a CommandLine, capture
 * output around a single call, and hand back copies that outlive the argument array. Several tests
 * walk a table of rows through one of these helpers, while UnknownOptionsAndUsage calls the lower
 * functions directly. Relative paths are expected to come back joined to dir_, so the tests count
 * on the fixture's folder being the current one. PausedNeedsAWindow also changes the SDL driver
 * variables and puts them back.
 */
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "host/config/host_options.h"
#include "tests/host/host_test_util.h"

namespace {

using Options = HostTempDir;

// What one parse leaves behind. ok is 1 for an accepted line and 0 for a refused one; left holds
// the words the parser did not take, with the program name first; err is what it wrote to stderr.
struct Parsed {
  int ok;
  HostOptions o;
  std::vector<std::string> left;
  std::string err;
};

// A command line as main receives it: the program name, then the words
// (kept alive with it).
struct CommandLine {
  // Owns the characters that argv points to, so a copy of this object would hold pointers into the
  // first one's strings.
  std::vector<std::string> words;
  std::vector<char*> argv;
  explicit CommandLine(std::vector<std::string> args) : words(std::move(args)) {
    // The name goes in before any pointer is taken: an insertion moves the strings, and a short
    // string may keep its characters inside itself, so earlier pointers would dangle.
    words.insert(words.begin(), "quillon");
    for (auto& w : words) argv.push_back(w.data());
    // argv ends in a null, as main's does, and is one longer than words: {"--config"} gives two
    // words and three pointers.
    argv.push_back(nullptr);
  }
};

// Sends the arguments through parse_command_line with stderr captured. The parser gets the
// addresses of argc and av and cuts the list down to the leftovers, which are copied out as
// strings because line dies on return.
Parsed parse(std::vector<std::string> args) {
  CommandLine line(std::move(args));
  int argc = (int)line.words.size();
  char** av = line.argv.data();
  Parsed p;
  testing::internal::CaptureStderr();
  p.ok = parse_command_line(&argc, &av, &p.o);
  p.err = testing::internal::GetCapturedStderr();
  for (int i = 0; i < argc; ++i) p.left.push_back(av[i]);
  // Taking words out must keep the array null-terminated at its new length.
  EXPECT_EQ(av[argc], nullptr);
  return p;
}

const char kEmptyImage[] = "an empty game image name was given: it names no file\n\n";

// Each row must be refused with its message at the very start of stderr. A message that ends in an
// empty line is followed by the usage text; the size and on-or-off rows end in one newline and
// come without it.
TEST_F(Options, Refusals) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
    bool usage;
  };
  // Several values sit just past an accepted limit: a width of 15 and a height of 16385 fail where
  // ValuesAndDefaults passes 16x16384, and 4294967296 is one over the frame limit. The long run of
  // nines does not fit 64 bits and gets the plain "expects a number" text, while 2147483648 can be
  // read and so is answered with the range.
  const Case cases[] = {
      {{"--capture-size", "15x100"}, "--capture-size expects WxH, got '15x100'\n", false},
      {{"--capture-size", "100x16385"}, "--capture-size expects WxH, got '100x16385'\n", false},
      {{"--capture-size", "abc"}, "--capture-size expects WxH, got 'abc'\n", false},
      {{"--config"}, "--config requires a path\n\n", true},
      // An empty path is no path either.
      {{"--rom", ""}, "--rom requires a path\n\n", true},
      {{"--framedump", ""}, "--framedump requires a path\n\n", true},
      {{"--capture-out", ""}, "--capture-out requires a path\n\n", true},
      {{"--capture-wav", ""}, "--capture-wav requires a path\n\n", true},
      // Both name the state to start from.
      {{"--load-state", "a.sav", "--resume-state", "b.sav"},
       "--load-state and --resume-state cannot be used together\n\n", true},
      {{"--exit-at-frame"}, "--exit-at-frame requires a value\n\n", true},
      {{"--coverage-capture=maybe"}, "--coverage-capture requires on or off\n", false},
      {{"--launcher", "--no-launcher"}, "--launcher and --no-launcher are mutually exclusive\n\n", true},
      {{"--capture-size", "64x64junk"}, "--capture-size expects WxH, got '64x64junk'\n", false},
      // Numbers must be numbers, in the option's range.
      {{"--exit-at-frame", "banana"}, "--exit-at-frame expects a number, got 'banana'\n\n", true},
      {{"--exit-at-frame", "12x"}, "--exit-at-frame expects a number, got '12x'\n\n", true},
      {{"--exit-at-frame", ""}, "--exit-at-frame expects a number, got ''\n\n", true},
      {{"--exit-at-frame", "4294967296"},
       "--exit-at-frame expects a number from 1 to 4294967295, got '4294967296'\n\n", true},
      // A number with no meaning is refused with the option's range: a run
      // that never stops, or captures nothing or every field by surprise.
      {{"--exit-at-frame", "0"}, "--exit-at-frame expects a number from 1 to 4294967295, got '0'\n\n", true},
      {{"--exit-at-frame", "-5"}, "--exit-at-frame expects a number from 1 to 4294967295, got '-5'\n\n", true},
      {{"--capture-every", "0"}, "--capture-every expects a number from 1 to 2147483647, got '0'\n\n", true},
      {{"--capture-every", "-3"}, "--capture-every expects a number from 1 to 2147483647, got '-3'\n\n", true},
      {{"--capture-every", "2147483648"},
       "--capture-every expects a number from 1 to 2147483647, got '2147483648'\n\n", true},
      {{"--capture-from", "5", "--capture-to", "2"},
       "--capture-from 5 is after --capture-to 2: no frame would be captured\n\n", true},
      {{"--capture-from", "20", "--exit-at-frame", "10"},
       "--capture-from 20 is after --exit-at-frame 10: no frame would be captured\n\n", true},
      {{"--capture-from", "first"}, "--capture-from expects a number, got 'first'\n\n", true},
      {{"--capture-to", "-1"}, "--capture-to expects a number from 1 to 9223372036854775807, got '-1'\n\n", true},
      // Frames count from 1: a range that ends at 0 captures nothing.
      {{"--capture-to", "0"}, "--capture-to expects a number from 1 to 9223372036854775807, got '0'\n\n", true},
      {{"--capture-from", "0", "--capture-to", "0"},
       "--capture-from expects a number from 1 to 9223372036854775807, got '0'\n\n", true},
      // A second image, by any spelling, is refused with its name.
      {{"--rom", "a.sfc", "--rom", "b.sfc"}, "unexpected argument: b.sfc (only one game image can be named)\n\n",
       true},
      {{"pos.sfc", "--rom", "/r/rom.sfc"},
       "unexpected argument: /r/rom.sfc (only one game image can be named)\n\n", true},
      {{"--", "a.sfc", "b.sfc"}, "unexpected argument: b.sfc (only one game image can be named)\n\n", true},
      {{"a.sfc", "--", "-b.sfc"}, "unexpected argument: -b.sfc (only one game image can be named)\n\n", true},
      {{"--capture-every", "1.5"}, "--capture-every expects a number, got '1.5'\n\n", true},
      {{"--capture-every", "99999999999999999999"}, "--capture-every expects a number, got '99999999999999999999'\n\n",
       true},
      // An empty image name, wherever an image goes, names no file: taken
      // as none, rom.cfg's image would start.
      {{""}, kEmptyImage, true},
      {{"--no-launcher", "--", ""}, kEmptyImage, true},
      {{"--", "", "a.sfc"}, kEmptyImage, true},
      {{"a.sfc", ""}, kEmptyImage, true},
      // A run that starts the game without the launcher is no launcher run.
      {{"--launcher", "--script", "s.txt", "a.sfc"},
       "--launcher cannot be used with --script: that run starts the game without the launcher\n\n", true},
      {{"--input-script", "s.txt", "--launcher"},
       "--launcher cannot be used with --input-script: that run starts the game without the launcher\n\n", true},
      {{"--launcher", "--framedump", "d"},
       "--launcher cannot be used with --framedump: that run starts the game without the launcher\n\n", true},
      {{"--launcher", "--capture-out", "d"},
       "--launcher cannot be used with --capture-out: that run starts the game without the launcher\n\n", true},
      {{"--capture-wav", "a.wav", "--launcher"},
       "--launcher cannot be used with --capture-wav: that run starts the game without the launcher\n\n", true},
      {{"--paused", "--launcher"},
       "--launcher cannot be used with --paused: that run starts the game without the launcher\n\n", true},
  };
  for (const Case& c : cases) {
    // Rows of one word, such as --config alone, have no args[1] to print.
    SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
    Parsed p = parse(c.args);
    EXPECT_EQ(p.ok, 0) << c.args[0];
    // rfind with position 0 can match at the start alone, so any text ahead of the message fails
    // the row.
    EXPECT_EQ(p.err.rfind(c.message, 0), 0u) << p.err;
    // Compared both ways: a usage text that appears where the row has false fails too.
    EXPECT_EQ(p.err.find("usage: quillon [options] [<rom>]") != std::string::npos, c.usage) << c.args[0];
  }
}

// The empty line shows how an option that was not given reads; the second line sets many options
// at once, with --config given twice.
TEST_F(Options, ValuesAndDefaults) {
  Parsed d = parse({});
  ASSERT_EQ(d.ok, 1);
  EXPECT_EQ(d.o.image_path, nullptr);
  // -1 stands for not given. Frames count from 1, so no accepted frame number can be mistaken for
  // it.
  EXPECT_EQ(d.o.capture_from, -1);
  EXPECT_EQ(d.o.capture_to, -1);
  EXPECT_EQ(d.o.exit_at_frame, -1);
  EXPECT_EQ(d.o.capture_every, 1);
  // 0 already means off, as the second line shows, so "not given" needs a value of its own.
  EXPECT_EQ(d.o.coverage_capture, -1);
  // No size was given. A width of 15 is already refused, so 0 cannot come from the option.
  EXPECT_EQ(d.o.capture_width, 0);

  // 16 and 16384 are the least and the greatest side accepted, one step inside the values that
  // Refusals has turned down.
  Parsed p = parse({"--capture-size", "16x16384", "--capture-every", "3", "--capture-from", "5", "--capture-to",
                    "9", "--exit-at-frame", "120", "--coverage-capture=off", "--paused", "--config", "t.ini",
                    "--config", "/abs/u.ini", "--capture-out", "d", "--input-script", "s", "--capture-wav",
                    "a.wav", "--load-state", "x.sav"});
  ASSERT_EQ(p.ok, 1) << p.err;
  EXPECT_EQ(p.o.capture_width, 16);
  EXPECT_EQ(p.o.capture_height, 16384);
  EXPECT_EQ(p.o.capture_every, 3);
  EXPECT_EQ(p.o.capture_from, 5);
  EXPECT_EQ(p.o.capture_to, 9);
  EXPECT_EQ(p.o.exit_at_frame, 120);
  EXPECT_EQ(p.o.coverage_capture, 0);
  EXPECT_EQ(p.o.paused, 1);
  EXPECT_STREQ(p.o.config_path, "/abs/u.ini");  // the last one wins
  // Relative names come back joined to the current folder, so d becomes dir_ + "/d", while the
  // absolute config path above stays as given.
  EXPECT_EQ(std::string(p.o.capture_out_dir), dir_ + "/d");
  EXPECT_EQ(std::string(p.o.input_script_path), dir_ + "/s");
  EXPECT_EQ(std::string(p.o.capture_wav_path), dir_ + "/a.wav");
  EXPECT_EQ(std::string(p.o.load_state_path), dir_ + "/x.sav");
}

// Shows which word becomes the image and which stay in the list. --launcher counts although it
// stands after words the parser does not take.
TEST_F(Options, ImagesAndLeftovers) {
  Parsed p = parse({"one.sfc", "-x", "two.sfc", "-", "--launcher"});
  ASSERT_EQ(p.ok, 1);
  EXPECT_EQ(std::string(p.o.image_path), dir_ + "/one.sfc");
  EXPECT_EQ(p.o.launcher, 1);
  // The parser itself lets a second plain name through with the unknown words; the start step is
  // what refuses it, as the second.sfc row of StartupStepExitStatuses shows.
  EXPECT_EQ(p.left, (std::vector<std::string>{"quillon", "-x", "two.sfc", "-"}));

  Parsed r = parse({"--rom", "/r/rom.sfc"});
  ASSERT_EQ(r.ok, 1);
  EXPECT_STREQ(r.o.image_path, "/r/rom.sfc");
  EXPECT_EQ(r.err, "");

  // "--" ends the options: a name after it is an image, also one that
  // begins with '-', and is no leftover.
  const struct {
    std::vector<std::string> args;
    std::string image;
    // The "--" itself is used up and does not appear here; an unknown word ahead of it, such as
    // -x, does.
    std::vector<std::string> left;
  } ends[] = {
      {{"--no-launcher", "--", "-dash.sfc"}, dir_ + "/-dash.sfc", {"quillon"}},
      {{"--", "--help"}, dir_ + "/--help", {"quillon"}},
      {{"-x", "--", "--rom"}, dir_ + "/--rom", {"quillon", "-x"}},
  };
  for (const auto& e : ends) {
    SCOPED_TRACE(e.args[0]);
    Parsed d = parse(e.args);
    ASSERT_EQ(d.ok, 1) << d.err;
    // After "--" the word --help is a file name, so it must not switch the help on.
    EXPECT_EQ(d.o.help, 0);
    EXPECT_EQ(std::string(d.o.image_path), e.image);
    EXPECT_EQ(d.left, e.left);
  }
  // A second image after --help is no refusal: the help is the answer.
  Parsed h = parse({"--help", "--rom", "a.sfc", "--rom", "b.sfc"});
  EXPECT_EQ(h.ok, 1);
  EXPECT_EQ(h.err, "");
}

// Paths are taken against the current folder, also when its own path is
// past 1,024 bytes, and kept whole up to the system's limit; a longer one is
// refused with its length and the limit, never cut.
TEST_F(Options, LongPathsAreKeptWholeOrRefusedWithTheirLength) {
  // Each round adds 100 bytes, a slash and a 99-letter folder name, until the path has at least
  // 1,100. A dir_ of 30 bytes takes eleven rounds and ends at 1,130.
  std::string deep = dir_;
  while (deep.size() < 1100) deep += "/" + std::string(99, 'd');
  std::filesystem::create_directories(deep);
  // From here relative names are joined to the long folder path; without the move they would be
  // joined to dir_.
  ASSERT_EQ(chdir(deep.c_str()), 0);
  // The fields point into the record's own buffers, read here as such: the
  // record is a copy.
  Parsed p = parse({"--config", "my.ini", "game.sfc"});
  ASSERT_EQ(p.ok, 1) << p.err;
  EXPECT_EQ(std::string(p.o.image_buf), deep + "/game.sfc");
  EXPECT_EQ(std::string(p.o.config_buf), deep + "/my.ini");
  // The slash and HOST_PATH_MAX - 2 letters make HOST_PATH_MAX - 1 bytes, which leaves one for the
  // closing zero: the 4095 that the messages below give as the limit.
  const std::string longest = "/" + std::string(HOST_PATH_MAX - 2, 'x');
  p = parse({longest});
  ASSERT_EQ(p.ok, 1) << p.err;
  EXPECT_EQ(std::string(p.o.image_buf), longest);

  // The first row is one byte over the limit. In the second the 3,000 letters alone would fit, but
  // joined to deep with a slash they make deep.size() + 3001 bytes, at least 4101. The message
  // quotes the word as given and counts the joined path.
  const struct {
    std::vector<std::string> args;
    std::string line;
  } refused[] = {
      {{longest + "y"}, "image " + longest + "y: the path is too long: 4096 bytes, at most 4095\n"},
      {{"--config", std::string(3000, 'c')},
       "--config " + std::string(3000, 'c') + ": the path is too long: " + std::to_string(deep.size() + 3001) +
           " bytes, at most 4095\n"},
  };
  for (const auto& r : refused) {
    p = parse(r.args);
    EXPECT_EQ(p.ok, 0);
    // A failure prints the first 200 characters, as the whole text holds a path of thousands.
    EXPECT_EQ(p.err.rfind(r.line, 0), 0u) << p.err.substr(0, 200);
    EXPECT_NE(p.err.find("usage: quillon [options] [<rom>]"), std::string::npos);
  }
}

// The launcher pair is refused in Refusals, but a request for help goes before that check. The
// unknown -zz draws no message from the parser either.
TEST_F(Options, HelpSkipsTheExclusionCheck) {
  Parsed p = parse({"--launcher", "--no-launcher", "-h", "-zz"});
  EXPECT_EQ(p.ok, 1);
  EXPECT_EQ(p.o.help, 1);
  EXPECT_EQ(p.err, "");
}

TEST_F(Options, UnknownOptionsAndUsage) {
  // data() gives writable characters, as argv needs; the strings must live as long as the arrays
  // that point into them.
  std::string a0 = "quillon", x = "-x", dash = "-", img = "img.sfc";
  // A lone "-" and a plain name are not options, so the answer is 1 and nothing is printed. The
  // count of 3 leaves out the closing null.
  char* lone[] = {a0.data(), dash.data(), img.data(), nullptr};
  testing::internal::CaptureStderr();
  EXPECT_EQ(reject_unknown_options(3, lone, nullptr, nullptr), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  char* bad[] = {a0.data(), dash.data(), x.data(), nullptr};
  testing::internal::CaptureStderr();
  // The "-" is passed over and -x is the word reported, with 0 as the answer; the extra text goes
  // after the usage.
  EXPECT_EQ(reject_unknown_options(3, bad, nullptr, "extra text\n"), 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind("unknown option: -x\n\nusage: quillon [options] [<rom>]\n\n", 0), 0u) << err;
  EXPECT_NE(err.find("  --capture-size WxH    drawable size a window would have (default 1920x1080).\n"),
            std::string::npos);
  EXPECT_NE(err.find("  <rom>                 ROM to run. Optional: the launcher or a\n"
                     "                        cached rom.cfg supplies one otherwise.\n"),
            std::string::npos);
  EXPECT_NE(err.find("  --coverage-capture=on|off override capture for this run.\n"), std::string::npos);
  EXPECT_NE(err.find("  --capture-from/--capture-to N, --capture-every K   frame range.\n"), std::string::npos);
  EXPECT_NE(err.find("  --input-script <file> frame-indexed input: '<frame> [P:]BUTTONS'.\n"), std::string::npos);
  // The extra text and its newline are 11 characters, so this checks that nothing is printed after
  // them.
  EXPECT_EQ(err.substr(err.size() - 11), "extra text\n");

  testing::internal::CaptureStderr();
  // With an empty program name the usage line falls back to a placeholder.
  print_usage("", nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("usage: <game> [options] [<rom>]\n\n", 0), 0u);
}

}  // namespace

namespace {

// One start-up command-line step over the arguments after the program name.
struct Step {
  // -1 means the start goes on, 0 that it ends after the help, 2 that it ends after a refusal.
  int status;
  std::string out, err;
  int argc;
  std::string first_left;  // argv[0] after the step
};
// Like parse, but for the whole start-up step and with both streams captured, because help goes to
// stdout and refusals to stderr. The options record is dropped on return, so callers see just the
// status, the texts and what is left of the arguments.
Step step(std::vector<std::string> args) {
  CommandLine line(std::move(args));
  int argc = (int)line.words.size();
  char** av = line.argv.data();
  HostOptions o;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  Step r;
  r.status = host_command_line_step(&argc, &av, &o);
  r.err = testing::internal::GetCapturedStderr();
  r.out = testing::internal::GetCapturedStdout();
  r.argc = argc;
  // After this step argv[0] is the first leftover and no longer the program name: {"img.sfc", "-"}
  // ends with argc 1 and "-". An emptied list reads as an empty string.
  r.first_left = argc > 0 && av[0] ? av[0] : "";
  return r;
}

TEST_F(Options, StartupStepExitStatuses) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err_start;
    // Compared for rows that go on; after a stop the list is not looked at.
    int left;
    std::string out_start;  // asked-for text goes to stdout
    const char* first_left;  // argv[0] after the step, when it goes on
  };
  const Case cases[] = {
      {{"--help", "-x"}, 0, "", 0, "usage: quillon [options] [<rom>]\n\n", nullptr},
      {{"img.sfc", "-x"}, 2, "unknown option: -x\n\nusage: quillon", 0, "", nullptr},
      {{"--config"}, 2, "--config requires a path\n", 0, "", nullptr},
      // A second image is refused, not dropped, and so is an empty image
      // name; a lone "-" is no image.
      {{"img.sfc", "second.sfc", "-"}, 2,
       "unexpected argument: second.sfc (only one game image can be named)\n\nusage: quillon [options] [<rom>]\n\n",
       0, "", nullptr},
      {{"--launcher", "a.sfc", "--config", "t.ini", "b.sfc"}, 2,
       "unexpected argument: b.sfc (only one game image can be named)\n\nusage: quillon", 0, "", nullptr},
      {{"--help", "a.sfc", "b.sfc"}, 0, "", 0, "usage: quillon [options] [<rom>]\n\n", nullptr},
      {{"img.sfc", "-"}, -1, "", 1, "", "-"},
      {{"img.sfc", "-", ""}, 2, "an empty game image name was given: it names no file\n\nusage: quillon", 0, "",
       nullptr},
      {{"--help", ""}, 0, "", 0, "usage: quillon [options] [<rom>]\n\n", nullptr},
  };
  for (const Case& c : cases) {
    const Step r = step(c.args);
    EXPECT_EQ(r.status, c.status) << c.args[0];
    EXPECT_EQ(r.err.rfind(c.err_start, 0), 0u) << r.err;
    // An empty prefix matches any text, so a row that expects silence needs this exact check.
    if (c.err_start.empty()) {
      EXPECT_EQ(r.err, "");
    }
    EXPECT_EQ(r.out.rfind(c.out_start, 0), 0u) << r.out;
    if (c.out_start.empty()) {
      EXPECT_EQ(r.out, "");
    }
    // first_left is null in the rows that stop, and a string must not be compared with a null
    // pointer.
    if (r.status == -1) {
      EXPECT_EQ(r.argc, c.left);
      EXPECT_EQ(r.first_left, c.first_left);
    }
  }
}

}  // namespace

namespace {

// Paused, a run without a window the player reaches would never go on: the
// start step refuses it; in a window it goes on.
TEST_F(Options, PausedNeedsAWindow) {
  // One run to try; the loops below put each row through both spellings of the driver variable.
  struct Case {
    std::vector<std::string> args;
    const char* driver;       // SDL_VIDEODRIVER, null: unset
    const char* capture_env;  // QUILLON_CAPTURE_OUT, null: unset
    int status;
    const char* err_start;
  };
  // Headless capture is caught from either option or from the environment variable alone. The row
  // without --paused goes on under offscreen, since the rule binds paused runs.
  const Case cases[] = {
      {{"--paused", "--capture-out", "d", "img.sfc"}, nullptr, nullptr, 2,
       "--paused cannot be used with headless capture (--capture-out, --capture-wav): no window can resume the "
       "game\n\nusage: "},
      {{"--paused", "--capture-wav", "a.wav", "img.sfc"}, "x11", nullptr, 2, "--paused cannot be used with headless"},
      {{"--paused", "img.sfc"}, nullptr, "frames", 2, "--paused cannot be used with headless"},
      {{"--paused", "--no-launcher", "img.sfc"}, "offscreen", nullptr, 2,
       "--paused cannot be used with the offscreen video driver: no window can resume the game\n"},
      {{"--paused", "img.sfc"}, "dummy", nullptr, 2, "--paused cannot be used with the dummy video driver"},
      {{"--paused", "--no-launcher", "img.sfc"}, "x11", nullptr, -1, ""},
      {{"--capture-out", "d", "img.sfc"}, "offscreen", nullptr, -1, ""},
      // The driver SDL tries first decides, by either spelling.
      {{"--paused", "img.sfc"}, "dummy,x11", nullptr, 2, "--paused cannot be used with the dummy video driver"},
      {{"--paused", "img.sfc"}, "Offscreen", nullptr, 2, "--paused cannot be used with the offscreen video driver"},
      {{"--paused", "img.sfc"}, "x11,dummy", nullptr, -1, ""},
  };
  // Copied into strings before the first setenv, which may replace the storage getenv returned.
  // The pointers serve later just to tell unset from empty.
  const char* old_driver = getenv("SDL_VIDEODRIVER");
  const std::string kept_driver = old_driver ? old_driver : "";
  const char* old_hint = getenv("SDL_VIDEO_DRIVER");
  const std::string kept_hint = old_hint ? old_hint : "";
  // SDL 3's own spelling, then the older one SDL still reads; the first
  // names the driver when both are set.
  for (const char* spelling : {"SDL_VIDEO_DRIVER", "SDL_VIDEODRIVER"}) {
    // Character 9 is the underscore in SDL_VIDEO_DRIVER and the second D in SDL_VIDEODRIVER.
    const char* other = spelling[9] == '_' ? "SDL_VIDEODRIVER" : "SDL_VIDEO_DRIVER";
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(spelling) + " " + c.args[0] + " " + c.args[1] + " " + (c.driver ? c.driver : "-") +
                   " " + (c.capture_env ? "env" : ""));
      if (c.driver) setenv(spelling, c.driver, 1);
      else unsetenv(spelling);
      // Cleared in each round so that a value from the surroundings or from the earlier spelling
      // cannot decide the row.
      unsetenv(other);
      if (c.capture_env) setenv("QUILLON_CAPTURE_OUT", c.capture_env, 1);
      else unsetenv("QUILLON_CAPTURE_OUT");
      const Step r = step(c.args);
      EXPECT_EQ(r.status, c.status) << r.err;
      // Rows that go on have an empty prefix, which any text matches; for them the status is the
      // real check.
      EXPECT_EQ(r.err.rfind(c.err_start, 0), 0u) << r.err;
    }
  }
  // With both set and in conflict, x11 in SDL_VIDEO_DRIVER goes on despite offscreen in the other,
  // and the swapped pair is refused. The last row left QUILLON_CAPTURE_OUT unset, so capture plays
  // no part here.
  setenv("SDL_VIDEO_DRIVER", "x11", 1);
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  EXPECT_EQ(step({"--paused", "img.sfc"}).status, -1);
  setenv("SDL_VIDEO_DRIVER", "offscreen", 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  EXPECT_EQ(step({"--paused", "img.sfc"}).status, 2);
  unsetenv("QUILLON_CAPTURE_OUT");
  // A variable that was unset at the start is unset again, not set to an empty string, so later
  // tests in this process find the same drivers.
  if (old_driver) setenv("SDL_VIDEODRIVER", kept_driver.c_str(), 1);
  else unsetenv("SDL_VIDEODRIVER");
  if (old_hint) setenv("SDL_VIDEO_DRIVER", kept_hint.c_str(), 1);
  else unsetenv("SDL_VIDEO_DRIVER");
}

}  // namespace
