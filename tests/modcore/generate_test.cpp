#include "modcore/rebuild/generate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modcore/rebuild/build.h"
#include "tests/modcore/rebuild_project.h"

namespace {

using namespace modcore;
using namespace rebuild_test;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// One of each kind of line the generator may print.
const char kEvents[] =
    "{\"event\": \"phase\",\"message\":\"blank after the colon\"}\n"
    "{\"event\":\"phase\",\"phase\":\"scan\"}\n"
    "{\"event\":\"phase\",\"message\":\"Lifting bank 1\",\"pct\":  \t0.25}\n"
    "{\"event\":\"phase\",\"message\":\"\",\"phase\":\"emit\",\"pct\":-0.5e1}\n"
    "{\"event\":\"phase\",\"pct\":0x10}\n"  // the number is the 0 before the x
    "{\"event\":\"log\",\"message\":\"\"}\n"
    "{\"event\":\"log\",\"message\":\"wrote bank \\u00e9 0\"}\n"
    "{\"event\":\"error\",\"message\":\"error: bank 3 truncated\"}\n"
    "{\"event\":\"done\",\"message\":\"other kinds say nothing\"}\n"
    "plain output\r\n"
    "\n";

class Generate : public RebuildProject {
 protected:
  void SetUp() override {
    RebuildProject::SetUp();
    add_generated_sources();
    set_exe_dir(dir / "exe");
    descriptor.build_target = "game";
    descriptor.binary_name = "program";
  }
  // Descriptor fields are changed before this call, not after it. The ASSERT only leaves this
  // helper, so a failure here is recorded but the calling test carries on.
  void install() {
    install_codegen_hooks(&config, &descriptor);
    ASSERT_TRUE(rebuild_state().tree_available);
  }
  // Without an output buffer the result goes to a local one, whose size replaces output_capacity.
  // A null p passes a null callback too, which is how the tests ask for a run without progress.
  bool generate(char* error, size_t capacity, Progress* p, char* output = nullptr, size_t output_capacity = 0) {
    char scratch[512];
    if (!output) {
      output = scratch;
      output_capacity = sizeof scratch;
    }
    // The capture works on the file descriptor, so it also catches what a child process writes.
    // GoogleTest allows one stderr capture at a time, so nothing may return between here and
    // GetCapturedStderr.
    CaptureStderr();
    const bool ok = run_source_generator(rom.c_str(), output, output_capacity, error, capacity,
                                         p ? &Progress::record : nullptr, p);
    err = GetCapturedStderr();
    return ok;
  }
  std::string log() const { return read_file(root / "build/quillon_rebuild.log"); }

  // The braces leave fields without an initialiser of their own null or zero, so a test sets just
  // the options it needs.
  CodegenDescriptor descriptor{};
  // The blank in the name would split the path in two if the command line were not passed argument
  // by argument.
  std::string rom = "/roms/my game.sfc";
  std::string err;
};

TEST_F(Generate, EventLinesBecomeProgressAndOtherLinesTheLog) {
  fake_python(kEvents);
  install();
  char output[512] = "", error[640] = "untouched";
  ASSERT_TRUE(generate(error, sizeof error, &progress, output, sizeof output)) << error;
  EXPECT_EQ(std::string(output), rom);
  EXPECT_STREQ(error, "untouched");
  // Six of the nine event lines give a report, between the start and end reports. A phase event
  // shows its message, or its phase name when the message is absent or empty: "scan", "emit". Its
  // pct is passed on without clamping, so -0.5e1 arrives as -5. The blank after the colon, the
  // empty log message and the "done" kind give no report.
  const std::vector<std::pair<std::string, float>> expected = {
      {"Starting quillon generate…", 0.02f}, {"scan", -1.0f},         {"Lifting bank 1", 0.25f},
      {"emit", -5.0f},                        {"", 0.0f},             {"wrote bank ? 0", -1.0f},
      {"error: bank 3 truncated", -1.0f},     {"Generate complete", 1.0f}};
  EXPECT_EQ(progress.reports, expected);
  // Event lines never reach the log; messages of log and error events and
  // the plain lines do, and an error message is held as an error line.
  const std::string text = log();
  // The carriage return is stripped from "plain output", and the empty line adds nothing to the
  // log.
  EXPECT_EQ(text, "\n==== quillon generate ====\nwrote bank ? 0\nerror: bank 3 truncated\nplain output\n");
  EXPECT_EQ(rebuild_state().error_line_count, 1);
  EXPECT_STREQ(rebuild_state().error_lines[0], "error: bank 3 truncated");
  // The generator's own error output goes straight through.
  EXPECT_NE(err.find("generator stderr\n"), std::string::npos);
  EXPECT_EQ(text.find("generator stderr"), std::string::npos);
}

TEST_F(Generate, ExitStatusesGiveTheirTexts) {
  struct Case {
    int status;
    bool with_progress;
  };
  for (const Case c : {Case{3, true}, Case{3, false}, Case{2, true}, Case{2, false}}) {
    SCOPED_TRACE(testing::Message() << "status " << c.status << " progress " << c.with_progress);
    // The extra line is plain text, not an event, so it is held as an error line with or without
    // progress.
    fake_python(kEvents + std::string("error: plain failure line\n"), c.status);
    install();
    char error[640] = "";
    Progress p;
    EXPECT_FALSE(generate(error, sizeof error, c.with_progress ? &p : nullptr));
    if (c.status == 3) {
      EXPECT_STREQ(error, "ROM verification failed (wrong dump).");
    } else {
      // Held error lines come newest first: the plain line was printed last and stands above the
      // one from the error event. Without progress, error events are not turned into messages, so
      // that second line is missing.
      EXPECT_EQ(std::string(error), "quillon generate failed (exit 2).\nerror: plain failure line\n" +
                                        std::string(c.with_progress ? "error: bank 3 truncated\n" : "") + "Log: " +
                                        (root / "build/quillon_rebuild.log").string());
    }
    if (c.with_progress) {
      ASSERT_FALSE(p.reports.empty());
      EXPECT_NE(p.reports.back().first, "Generate complete");
    }
  }
}

TEST_F(Generate, WithoutProgressEveryPlainLineIsStillLogged) {
  fake_python(kEvents);
  install();
  char output[512] = "", error[640] = "";
  ASSERT_TRUE(generate(error, sizeof error, nullptr, output, sizeof output)) << error;
  EXPECT_EQ(std::string(output), rom);
  // The same script as in the first test, but the log and error messages are gone: with no
  // callback, event lines are dropped whole.
  EXPECT_EQ(log(), "\n==== quillon generate ====\nplain output\n");
}

TEST_F(Generate, PiecesOfALongEventLineStayOutOfTheLog) {
  const std::string message(1500, 'm');
  const std::string plain = "plain " + std::string(1500, 'p');
  const std::string head = "{\"event\":\"phase\",\"pct\":0.5,\"message\":\"";
  fake_python(head + message + "{\"}\n" + plain + "\n");
  install();
  char error[640] = "";
  ASSERT_TRUE(generate(error, sizeof error, &progress)) << error;
  // Start, event, end: the second piece of the cut line gives no report of its own.
  ASSERT_EQ(progress.reports.size(), 3u);
  EXPECT_FLOAT_EQ(progress.reports[1].second, 0.5f);
  // The head is 38 bytes, so the first piece of 1,023 has room for 985 of the 1,500 m's. A message
  // whose closing quote was cut off is still used.
  EXPECT_EQ(progress.reports[1].first, std::string(1023 - head.size(), 'm'));
  // A long plain line arrives in pieces, all of them logged.
  EXPECT_EQ(log(), "\n==== quillon generate ====\n" + plain.substr(0, 1023) + "\n" + plain.substr(1023) + "\n");
}

TEST_F(Generate, TheCommandLineFollowsTheDescriptor) {
  struct Case {
    const char* funcs_h;
    int cfg_roots;
    const char* crc;
    const char* sha;
    std::vector<std::string> optional;
  };
  // For funcs_h, null and "" differ: null gives the default recomp/funcs.h, "" leaves the option
  // out. For the two checksums both leave it out.
  const Case cases[] = {
      {nullptr, 0, nullptr, nullptr, {"--funcs-h", "recomp/funcs.h"}},
      {"", 0, "", "", {}},
      {"inc/my funcs.h", 1, "1A2B3C4D", "ab12",
       {"--funcs-h", "inc/my funcs.h", "--cfg-roots", "--expected-crc32", "1A2B3C4D", "--expected-sha256", "ab12"}},
      {"", 1, nullptr, "ab12", {"--cfg-roots", "--expected-sha256", "ab12"}},
      {nullptr, 0, "1A2B3C4D", nullptr, {"--funcs-h", "recomp/funcs.h", "--expected-crc32", "1A2B3C4D"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.funcs_h ? c.funcs_h : "(null)");
    descriptor.funcs_h = c.funcs_h;
    descriptor.cfg_roots = c.cfg_roots;
    descriptor.expected_crc32 = c.crc;
    descriptor.expected_sha256 = c.sha;
    descriptor.cfg_dir = c.cfg_roots ? "cfg" : nullptr;
    fake_python("");
    // Installed again in each round so that the run uses the descriptor as just changed.
    install();
    char error[640] = "";
    ASSERT_TRUE(generate(error, sizeof error, nullptr)) << error;
    std::vector<std::string> expected = {(root / "quillon/quillon_cli.py").string(),
                                         "generate",
                                         "--project-root",
                                         root.string(),
                                         "--rom",
                                         rom,
                                         "--cfg-dir",
                                         c.cfg_roots ? "cfg" : "recomp",
                                         "--out-dir",
                                         "src/gen"};
    expected.insert(expected.end(), c.optional.begin(), c.optional.end());
    // The flag is passed even though these runs have no callback, so event lines must be expected
    // in either mode.
    expected.push_back("--json-progress");
    // The arguments are recorded one to a line, so "inc/my funcs.h" has to come back as a single
    // entry.
    EXPECT_EQ(read_lines(python_args()), expected);
  }
}

TEST_F(Generate, RefusesWithoutTreeImageOrTools) {
  fake_python("");
  char error[640] = "";
  // Each refusal is reached by repairing the one before it: first no hooks, then no image path,
  // then no python3.
  EXPECT_FALSE(generate(error, sizeof error, &progress));
  EXPECT_STREQ(error, "Local codegen tools are not available.");
  install();
  rom.clear();
  EXPECT_FALSE(generate(error, sizeof error, &progress));
  EXPECT_STREQ(error, "No ROM selected.");
  rom = "/roms/game.sfc";
  fs::remove(bin / "python3");
  EXPECT_FALSE(generate(error, sizeof error, &progress));
  EXPECT_STREQ(error, "python3 was not found (no toolchain pack, none on PATH).");
  // Refusals come before the start report and before any process is launched, so there is neither
  // a report nor an argument file.
  EXPECT_TRUE(progress.reports.empty());
  EXPECT_FALSE(fs::exists(python_args()));
}

TEST(GeneratorEvent, FieldsAreFoundByTextSearch) {
  struct Case {
    const char* line;
    const char* event;
    const char* message;
    const char* phase;
    float pct;
  };
  // A pct that is missing, quoted, signed with a plus or not finite gives -1. So does 1e60, which
  // fits a double but not a float.
  const Case cases[] = {
      {"{\"event\":\"phase\",\"pct\":42}", "phase", "", "", 42.0f},
      {"{\"event\":\"phase\",\"pct\": 1.5e-1,\"phase\":\"x\"}", "phase", "", "x", 0.15f},
      {"{\"event\":\"phase\",\"pct\" :0.5}", "phase", "", "", -1.0f},  // a blank before the colon
      {"{\"event\":\"phase\",\"pct\":\"0.5\"}", "phase", "", "", -1.0f},
      {"{\"event\":\"phase\",\"pct\":nan}", "phase", "", "", -1.0f},
      {"{\"event\":\"phase\",\"pct\":-inf}", "phase", "", "", -1.0f},
      {"{\"event\":\"phase\",\"pct\":+1}", "phase", "", "", -1.0f},
      {"{\"event\":\"phase\",\"pct\":1e999}", "phase", "", "", -1.0f},
      {"{\"event\":\"phase\",\"pct\":1e60}", "phase", "", "", -1.0f},
      {"{\"event\":\"log\",\"message\":\"a\\\"b\\nc", "log", "a\"b\nc", "", -1.0f},
      {"{\"event\" :\"log\"}", "", "", "", -1.0f},
      {"{", "", "", "", -1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Left uninitialised on purpose of the check: the parser has to fill every field, even for the
    // line "{".
    GeneratorEvent e;
    parse_generator_event(c.line, &e);
    EXPECT_STREQ(e.event, c.event);
    EXPECT_STREQ(e.message, c.message);
    EXPECT_STREQ(e.phase, c.phase);
    EXPECT_FLOAT_EQ(e.pct, c.pct);
  }
  // Kinds and phase names are cut to 63 bytes, messages to 4,095.
  GeneratorEvent e;
  // The message is still found although the kind before it was cut short.
  const std::string line = "{\"event\":\"" + std::string(100, 'k') + "\",\"message\":\"" + std::string(5000, 'm') + "\"}";
  parse_generator_event(line.c_str(), &e);
  EXPECT_EQ(std::string(e.event), std::string(63, 'k'));
  EXPECT_EQ(std::string(e.message), std::string(4095, 'm'));
}

}  // namespace
