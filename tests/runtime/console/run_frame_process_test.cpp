// Behaviour that needs a fresh process: the exit report, the once-read trace
// settings.
#include "tests/runtime/console/run_frame_fixture.h"
#include "tests/runtime/console/run_frame_child.h"

#include <cstdio>
#include <sstream>

#include "runtime/audio/dsp.h"
#include "runtime/console/savestate/savestate.h"
#include "runtime/exec/exec_mode.h"

// The child ends through exit(), so reports registered for exit land in r.err. The parent then
// proves their order by offset and their uniqueness by count.
TEST_F(RunFrameTest, ExitPrintsTheServiceLinesThenTheExecutionLineOnce) {
  ChildResult r = run_in_child([this] {
    runtime_attach_ops(&ops_);
    runtime_attach_ops(&ops_);  // attached again: still one report at exit
    for (int i = 0; i < 3; i++) run_frame(0);
    // Set after the last field so that run_frame cannot move it; with 0 interpreted cycles the
    // whole 4242 must come out as native_bus_cycles.
    g_cpu.cycles = 4242;  // nothing was interpreted
    return 0;
  });
  ASSERT_EQ(r.status, 0) << r.err;
  const size_t mode = r.err.find("[execution_mode] path=");
  const size_t frame = r.err.find("{\"quillon_frame_services\":");
  const size_t audio = r.err.find("{\"quillon_audio_services\":");
  const size_t exec = r.err.find(
      "{\"quillon_execution\":{\"event\":\"exit\",\"frame\":3,\"native_dispatches\":0,"
      "\"dispatch_misses\":0,\"native_bus_cycles\":4242,\"interpreted_bus_cycles\":0,"
      "\"interpreted_instructions\":0,\"tier_downs\":0,\"native_service_fallbacks\":0}}\n");
  // These have to be assertions: npos is the largest size_t, so a missing last line would still
  // pass the order checks below.
  ASSERT_NE(mode, std::string::npos) << r.err;
  ASSERT_NE(frame, std::string::npos) << r.err;
  ASSERT_NE(audio, std::string::npos) << r.err;
  ASSERT_NE(exec, std::string::npos) << r.err;
  EXPECT_LT(mode, frame);
  EXPECT_LT(frame, audio);
  EXPECT_LT(audio, exec);
  EXPECT_EQ(count_of(r.err, "[execution_mode] path="), 1);
  EXPECT_EQ(count_of(r.err, "\"quillon_frame_services\""), 1);
  EXPECT_EQ(count_of(r.err, "\"quillon_audio_services\""), 1);
  EXPECT_EQ(count_of(r.err, "\"quillon_execution\""), 1);
}

TEST_F(RunFrameTest, WramTraceWritesEveryByteFirstThenOnlyChanges) {
  char path[] = "/tmp/run_frame_wram_XXXXXX";
  // mkstemp fills in the X's and creates the file. Only the name is needed, because the child
  // opens it again through the environment variable.
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  ChildResult r = run_in_child([&] {
    // Set inside the child before its first run_frame, since the setting is read once; the
    // parent's environment stays as it was.
    setenv("QUILLON_WRAM_TRACE_FILE", path, 1);
    g_ram[0x0005] = 0x3C;
    run_frame(0);  // every byte
    run_frame(0);  // nothing changed
    g_ram[0x0005] = 0x3D;
    g_ram[0x1FFF] = 0x01;
    g_ram[0x2000] = 0x77;  // past the traced 8 KiB
    run_frame(0);
    return 0;
  });
  ASSERT_EQ(r.status, 0) << r.err;
  std::ifstream f(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(f, line);) lines.push_back(line);
  unlink(path);
  // Field 1 gives one line for each address 0x0000 to 0x1FFF (8192), field 2 none and field 3 two;
  // the write to 0x2000 must add nothing.
  ASSERT_EQ(lines.size(), 8192u + 2u);
  EXPECT_EQ(lines[0], "{\"f\":1,\"adr\":\"0x00000\",\"old\":\"0x00\",\"val\":\"0x00\"}");
  EXPECT_EQ(lines[5], "{\"f\":1,\"adr\":\"0x00005\",\"old\":\"0x00\",\"val\":\"0x3c\"}");
  // rfind with position 0 is a starts-with test; it leaves the digits of the value open.
  EXPECT_EQ(lines[8191].rfind("{\"f\":1,\"adr\":\"0x01fff\",\"old\":\"0x00\",\"val\":\"0x", 0), 0u) << lines[8191];
  int first_frame_old_nonzero = 0;
  for (size_t i = 0; i < 8192; i++)
    first_frame_old_nonzero += lines[i].find("\"old\":\"0x00\"") == std::string::npos;
  EXPECT_EQ(first_frame_old_nonzero, 0);
  // Frame 2 wrote nothing; frame 3 only the two changed bytes.
  EXPECT_EQ(lines[8192], "{\"f\":3,\"adr\":\"0x00005\",\"old\":\"0x3c\",\"val\":\"0x3d\"}");
  EXPECT_EQ(lines[8193], "{\"f\":3,\"adr\":\"0x01fff\",\"old\":\"0x00\",\"val\":\"0x01\"}");
}

TEST_F(RunFrameTest, TraceFileThatCannotBeOpenedSwitchesTheTraceOff) {
  // A crash in the child would give status -1 and a miscounted frame status 1, so 0 means that
  // both fields ran without the trace.
  ChildResult r = run_in_child([] {
    setenv("QUILLON_WRAM_TRACE_FILE", "/nonexistent-dir/trace.jsonl", 1);
    run_frame(0);
    run_frame(0);
    return runtime_frame_number() == 2 ? 0 : 1;
  });
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(RunFrameTest, PhaseTimingCountsEveryGuestClockCatchUp) {
  ChildResult r = run_in_child([] {
    setenv("QUILLON_PHASE_MS", "1", 1);
    for (int i = 0; i < 3; i++) run_frame(0);
    uint64_t ns = 0, count = 0;
    run_frame_phase_stats(&ns, &count);
    // Three fields must give three timed catch-ups. The nanoseconds vary from run to run, so only
    // the count is compared.
    return count == 3 ? 0 : 1;
  });
  EXPECT_EQ(r.status, 0) << r.err;
}

// A state whose S-DSP asks for its step core: the machine hands over at the
// first sample after the load, reports the fall-back once, and the miss
// record names the field it happened in.
TEST_F(RunFrameTest, RestoredCoverageMissFallsBackOnceAndReportsItsFrame) {
  char path[] = "/tmp/run_frame_dsp_miss_XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  ChildResult r = run_in_child([&] {
    runtime_attach_ops(&ops_);
    // Leaves the frame counter at 4 when the state is saved and loaded, which makes 5 the frame
    // expected in the miss record.
    for (int i = 0; i < 4; i++) run_frame(0);
    Dsp* d = g_snes->apu->dsp;
    d->miss.coverage_miss = 0x80;
    d->miss.miss_voice = 2;
    // Each failing step returns its own code (10, 12 or 13), so r.status tells which one stopped
    // the child.
    if (!savestate_save_file(path)) return 10;
    d->miss.coverage_miss = 0;  // only the loaded state asks for the hand-over
    if (!savestate_load_file(path)) return 12;
    // The next field moves the counter to 5, then catches its audio up.
    for (int i = 0; i < 3; i++) run_frame(0);
    return dsp_step_core_active(d) ? 0 : 13;
  });
  // Removed before the first assertion, which would otherwise leave the file behind on failure.
  unlink(path);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(count_of(r.err, "[execution_mode] FALLBACK to floor: dsp.native_coverage_miss (total 1)\n"), 1)
      << r.err;
  // Together with the exact line above, this rules out a second fall-back for some other reason.
  EXPECT_EQ(count_of(r.err, "[execution_mode] FALLBACK"), 1) << r.err;
  EXPECT_EQ(count_of(r.err, "\"native_service_fallbacks\":1}}"), 1) << r.err;
  const size_t report = r.err.find("{\"quillon_audio_services\":");
  ASSERT_NE(report, std::string::npos) << r.err;
  // Cuts out the one report line, so that the searches below cannot match text from another
  // report.
  const std::string line = r.err.substr(report, r.err.find('\n', report) - report);
  EXPECT_NE(line.find("\"transitions\":1,"), std::string::npos) << line;
  const size_t misses = line.find("\"miss_records\":[{");
  ASSERT_NE(misses, std::string::npos) << line;
  // Searching from misses onward ties the frame and voice to the miss records and not to an
  // earlier part of the line.
  EXPECT_NE(line.find("\"frame\":5,\"voice\":2,", misses), std::string::npos) << r.err;
}
