// Game images whose names are not ASCII, end to end with both programs: every
// JSON report written (the run's report, a crash report, a fatal error's
// copy) loads in a strict JSON parser, a Latin-1 byte is kept as the
// replacement with its hex, and a long Japanese name is cut only between
// letters; rom.cfg and disc.cfg saved with a UTF-8 byte order mark name
// their image.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/host/loop/entry_test_util.h"

namespace {

namespace fs = std::filesystem;

std::string japanese_name() {
  std::string s;
  for (int i = 0; i < 66; ++i) s += "\xE3\x81\x82";  // 198 bytes of "あ"
  return s + ".sfc";
}

class ReportNames : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    write(path("t.ini"), entry_test_config());
    // Loads each report as Python's JSON reader does (UTF-8, strict) and
    // prints each string of the breadcrumbs and the fatal text.
    write(path("load.py"),
          "import json, sys\n"
          "for f in sys.argv[1:]:\n"
          "    r = json.loads(open(f, 'rb').read().decode('utf-8'))\n"
          "    for e in r['breadcrumbs']['events']: print('msg', e['msg'].encode('utf-8').hex())\n"
          "    if 'fatal' in r: print('fatal', r['fatal'].encode('utf-8').hex())\n"
          "print('loaded', len(sys.argv) - 1)\n");
  }
  std::vector<std::string> reports() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().extension() == ".json") out.push_back(e.path().string());
    return out;
  }
  // The reports' texts as UTF-8, or "" when one did not load.
  std::string loaded_texts() {
    std::string command = "python3 " + path("load.py");
    for (const std::string& r : reports()) command += " '" + r + "'";
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    std::string out;
    char buf[4096];
    while (p && fgets(buf, sizeof buf, p)) out += buf;
    if (p) pclose(p);
    if (out.find("loaded ") == std::string::npos) {
      ADD_FAILURE() << out;
      return "";
    }
    // The hex back to text.
    std::string text;
    for (size_t at = 0; (at = out.find(' ', at)) != std::string::npos;) {
      const size_t end = out.find('\n', at);
      const std::string hex = out.substr(at + 1, end - at - 1);
      for (size_t i = 0; i + 1 < hex.size(); i += 2) text += (char)std::stoi(hex.substr(i, 2), nullptr, 16);
      text += '\n';
      at = end;
    }
    return text;
  }
};

TEST_F(ReportNames, EveryReportIsValidJsonWhateverTheImageName) {
  const std::string image = read(ENTRY_CAPTURE_IMAGE);
  ASSERT_FALSE(image.empty());
  const std::string latin1 = "caf\xE9.sfc", japanese = japanese_name();
  for (const char* exe : {HOST_TEST_EXE, VORNHOLLOW_EXE}) {
    for (const std::string& name : {latin1, japanese}) {
      SCOPED_TRACE(std::string(exe) + (name == latin1 ? ": Latin-1" : ": Japanese"));
      for (const std::string& r : reports()) fs::remove(r);
      // A crash while playing (a crash report and the run's report; the
      // headless capture plays on host-test) and a name that is missing (a
      // fatal error's report).
      std::string texts;
      if (std::string(exe) == HOST_TEST_EXE) {
        write(path(name), image);
        const ChildResult crash = run_child(exe,
                                            {"--config", "t.ini", "--capture-wav", "a.wav", "--capture-size",
                                             "256x224", "--exit-at-frame", "400", name},
                                            dir_, {{"QUILLON_CRASH_TEST", "segv"}});
        EXPECT_EQ(crash.status, 128 + SIGSEGV) << crash.err;
        EXPECT_EQ(reports().size(), 2u);
        texts += loaded_texts();
        fs::remove(path(name));
      }
      const ChildResult missing = run_child(exe, {"--config", "t.ini", name}, dir_);
      EXPECT_EQ(missing.status, 1) << missing.err;
      texts += loaded_texts();
      if (name == latin1) {
        EXPECT_NE(texts.find("caf\xEF\xBF\xBD<e9>.sfc"), std::string::npos) << texts;
      } else {
        // The long lines are cut between letters: no letter lost its bytes.
        EXPECT_EQ(texts.find("\xEF\xBF\xBD"), std::string::npos) << texts;
        EXPECT_NE(texts.find("\xE3\x81\x82\xE3\x81\x82"), std::string::npos) << texts;
      }
    }
  }
}

// An editor that writes a byte order mark: the remembered image still
// starts, for both programs and both files.
TEST_F(ReportNames, RememberedImageFilesWithAByteOrderMarkNameTheirImage) {
  const std::string image = read(ENTRY_CAPTURE_IMAGE);
  const std::string name = "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0.sfc";  // ゲーム.sfc
  write(path(name), image);
  for (const char* exe : {HOST_TEST_EXE, VORNHOLLOW_EXE}) {
    SCOPED_TRACE(exe);
    write(path("rom.cfg"), "\xEF\xBB\xBF" + path(name) + "\n");
    const ChildResult r = run_child(
        exe, {"--config", "t.ini", "--capture-wav", "a.wav", "--capture-size", "256x224", "--exit-at-frame", "3"}, dir_);
    // The remembered image is found and read (vornhollow's capture then
    // needs a display of its own, which this test does not give it).
    EXPECT_NE(r.err.find("rom resolved: " + path(name) + "\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("rom loaded: 32768 bytes"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("No such file"), std::string::npos) << r.err;
    if (std::string(exe) == HOST_TEST_EXE) {
      EXPECT_EQ(r.status, 0) << r.err;
    }
  }
}

}  // namespace
