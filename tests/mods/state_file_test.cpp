// The mod state file: the exact text written, what the reader keeps and
// drops, temporary configurations and a failed publish.
#include "mods/state_file.h"

#include <gtest/gtest.h>

#include <errno.h>

#include <fstream>
#include <iterator>

#include "mods/catalogue.h"
#include "mods/commit.h"
#include "runtime/file/atomic_file.h"
#include "tests/mods/mods_tree.h"

namespace {

using namespace mods;
using mods_tree::feature;
using mods_tree::Tree;
namespace fs = std::filesystem;

// Runs the reader and the writer on the one process-wide state, with its root at a folder the
// fixture owns. Tests fill s() and call written() for the exact bytes, or put() a text and read()
// it back.
class StateFile : public testing::Test {
 protected:
  // The state outlives a test, so leftovers are cleared first; root is set after the reset so that
  // the reset cannot undo it.
  void SetUp() override {
    reset_mod_runtime_state();
    s().root = tree_.root;
  }
  ModRuntimeState& s() { return mod_runtime_state(); }
  // Returns the file's bytes, opened in binary so that line ends show as written. EXPECT_TRUE is
  // used because the ASSERT forms cannot stand in a function that returns a value.
  std::string written() {
    std::string error;
    EXPECT_TRUE(write_mod_state(s(), &error)) << error;
    std::ifstream in(tree_.root / "state.toml", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void put(const std::string& text) { std::ofstream(tree_.root / "state.toml", std::ios::binary) << text; }
  // Starts from a reset state, so what is found afterwards came from the file. A test that needs
  // the package catalogue puts it back and calls read_mod_state itself.
  bool read() {
    reset_mod_runtime_state();
    s().root = tree_.root;
    std::string error;
    return read_mod_state(s(), &error);
  }
  Tree tree_;
};

TEST_F(StateFile, WrittenText) {
  EXPECT_EQ(written(), "format_version = 1\n");
  s().preferences["quillon.diagnostics.coverage"].selected_version = "1.0.0";
  s().preferences["quillon.diagnostics.coverage"].features["capture"] = FeaturePreference{true, true, {}, {}};
  EXPECT_EQ(written(),
            "format_version = 1\n\n[[package]]\nid = \"quillon.diagnostics.coverage\"\nversion = \"1.0.0\"\n\n"
            "[[feature]]\npackage_id = \"quillon.diagnostics.coverage\"\nid = \"capture\"\nenabled = true\n");
  EXPECT_FALSE(fs::exists(tree_.root / "state.toml.tmp"));

  reset_mod_runtime_state();
  s().root = tree_.root;
  s().shared_resource_paths["key"] = "/a";
  FeaturePreference& f = s().preferences["p"].features["f"];
  // One value with a tab, a newline, a quote and a backslash, which need escapes, and a "#", which
  // inside quotes is plain text.
  f.values["opt"] = "tab\tnl\nq\"bs\\ # not a comment";
  // An empty path is left out of the file: the expected text has a resource block for "rom" alone.
  f.resource_paths["empty"] = "";
  f.resource_paths["rom"] = "/roms/x.sfc";
  EXPECT_EQ(written(),
            "format_version = 1\n\n[[shared_resource]]\nid = \"key\"\npath = \"/a\"\n\n[[package]]\nid = \"p\"\n"
            "version = \"\"\n\n[[feature]]\npackage_id = \"p\"\nid = \"f\"\nenabled = false\n\n[feature.values]\n"
            "opt = \"tab\\tnl\\nq\\\"bs\\\\ # not a comment\"\n\n[[resource]]\npackage_id = \"p\"\nfeature_id = \"f\"\n"
            "id = \"rom\"\npath = \"/roms/x.sfc\"\n");
  // A copy, because read() resets the state it came from.
  const auto before = s().preferences;
  ASSERT_TRUE(read());
  EXPECT_EQ(s().preferences["p"].features["f"].values["opt"], before.at("p").features.at("f").values.at("opt"));
  EXPECT_EQ(s().preferences["p"].features["f"].resource_paths["rom"], "/roms/x.sfc");
  // The test did not set this flag on f; it comes from the enabled line in the file. ReaderRules
  // reads a feature without that line and gets false.
  EXPECT_TRUE(s().preferences["p"].features["f"].chosen);
  EXPECT_EQ(s().shared_resource_paths["key"], "/a");
}

TEST_F(StateFile, ReaderRules) {
  // The first [feature.values] comes before any [[feature]], so it has no owner and "early" is
  // lost. In the second, "# kept" is inside the quotes and stays, while "# cut" follows them and
  // goes. The bare values of note and of id under [other] do no harm, because the reader does not
  // know that key or that section.
  put("format_version = 1\r\n[feature.values]\r\nopt = \"early\"\r\n[[feature]]\r\npackage_id = \"p\" # note\r\n"
      "id = \"f\"\r\nnote = whatever\r\n[feature.values]\r\nopt = \"v # kept\" # cut\r\n[[unknown]]\r\nstray = \"x\"\r\n"
      "[other]\r\nid = 5\r\n");
  ASSERT_TRUE(read());
  EXPECT_TRUE(s().start_notes.empty());
  const FeaturePreference& f = s().preferences["p"].features["f"];
  EXPECT_FALSE(f.enabled);
  EXPECT_FALSE(f.chosen);
  // The early block stored nothing; unknown keys and the keys of unknown
  // sections are passed over.
  ASSERT_EQ(f.values.size(), 1u);
  EXPECT_EQ(f.values.at("opt"), "v # kept");
  EXPECT_EQ(s().preferences.size(), 1u);
}

// The file as TOML writes it: every string form and escape, quoted keys,
// spaced headers; each read as the plain form is.
TEST_F(StateFile, ReadsEveryTomlForm) {
  const std::string forms[] = {
      "[[feature]]\npackage_id = \"demo.msu\"\nid = \"music\"\nenabled = true\n",
      "[[feature]]\npackage_id = 'demo.msu'\nid = \"music\"\nenabled = true\n",
      "[[feature]]\npackage_id = \"demo\\u002emsu\"\nid = \"music\"\nenabled = true\n",
      "[[feature]]\npackage_id = \"demo\\U0000002Emsu\"\nid = \"mus\\u0069c\"\nenabled = true\n",
      "[[feature]]\npackage_id = \"\"\"demo.msu\"\"\"\nid = '''music'''\nenabled = true\n",
      "[[ feature ]]\n\"package_id\" = \"demo.msu\"\n'id' = \"music\"\n\"enabled\" = true\n",
      "[[package]]\nid = \"demo.msu\"\nversion = \"1\"\n[[ feature ]]\npackage_id = \"demo.msu\"\nid = 'music' # c\n"
      "enabled = true\n",
  };
  for (const std::string& text : forms) {
    SCOPED_TRACE(text);
    put(text);
    ASSERT_TRUE(read());
    EXPECT_TRUE(s().start_notes.empty());
    // Counted before the lookups by [], which would add a missing entry and hide its absence.
    ASSERT_EQ(s().preferences.count("demo.msu"), 1u);
    EXPECT_EQ(s().preferences.size(), 1u);
    EXPECT_EQ(s().preferences["demo.msu"].features.size(), 1u);
    EXPECT_TRUE(s().preferences["demo.msu"].features["music"].enabled);
    EXPECT_TRUE(s().preferences["demo.msu"].features["music"].chosen);
  }
  // Option keys and values of any text come back as they went.
  reset_mod_runtime_state();
  s().root = tree_.root;
  s().preferences["p"].features["f"].values = {{"a b", "x"}, {"c=d", "\x01y\x7F"}, {"e.f", "'"}};
  const auto values = s().preferences["p"].features["f"].values;
  const std::string text = written();
  EXPECT_NE(text.find("\"a b\" = \"x\"\n\"c=d\" = \"\\u0001y\\u007F\"\ne.f = \"'\"\n"), std::string::npos) << text;
  ASSERT_TRUE(read());
  EXPECT_EQ(s().preferences["p"].features["f"].values, values);
}

// Saved by another editor: a byte-order mark and CR-only line ends read as
// plain lines; UTF-16 is named once at the start and left byte for byte.
TEST_F(StateFile, MarksLineEndsAndUtf16) {
  const std::string plain = "format_version = 1\n[[feature]]\npackage_id = \"p\"\nid = \"f\"\nenabled = true\n";
  std::string cr_only = plain;
  for (char& c : cr_only)
    if (c == '\n') c = '\r';
  for (const std::string& text : {"\xEF\xBB\xBF" + plain, cr_only}) {
    put(text);
    ASSERT_TRUE(read());
    EXPECT_TRUE(s().preferences["p"].features["f"].enabled);
    EXPECT_TRUE(s().start_notes.empty());
  }
  struct Case {
    std::string mark;
    bool big;
    const char* named;
  };
  for (const Case& c : {Case{"\xFF\xFE", false, "UTF-16 (little-endian)"}, Case{"\xFE\xFF", true, "UTF-16 (big-endian)"},
                        Case{"", false, "UTF-16 (little-endian)"}}) {
    Tree tree;
    // The swap moves only the folder names: s().root follows when read() sets it, so put() and
    // read() come after. The swap at the end of the pass gives tree_ its first folder back before
    // the local tree goes.
    tree_.root.swap(tree.root);  // a file of its own for each case
    std::string utf16 = c.mark;
    // The text is ASCII, so a zero byte beside each character makes UTF-16 of it: "f" becomes 66
    // 00 in little-endian and 00 66 in big-endian.
    for (char ch : plain) {
      if (c.big) utf16 += '\0';
      utf16 += ch;
      if (!c.big) utf16 += '\0';
    }
    put(utf16);
    // Refusing the file is not a failed read: the call returns true, with no preferences and one
    // note.
    ASSERT_TRUE(read());
    EXPECT_TRUE(s().preferences.empty());
    const std::string path = (tree_.root / "state.toml").string();
    ASSERT_EQ(s().start_notes.size(), 1u);
    EXPECT_EQ(s().start_notes[0], path + " is " + c.named +
                                      " text, which this program does not read: mod choices are not read from it "
                                      "or kept in it, and it is left as it is");
    s().preferences["p"].features["f"] = FeaturePreference{false, true, {}, {}};
    std::string error;
    EXPECT_FALSE(write_mod_state(s(), &error));
    EXPECT_EQ(error, "mod choices cannot be kept in " + path + ", which is " + c.named +
                         " text, which this program does not read");
    // Set by hand, as the fixture never runs mod_runtime_initialize. The commit then has to
    // succeed though the choices cannot be kept, and leave the file's bytes alone.
    s().initialized = true;
    EXPECT_TRUE(commit_mod_plan(s(), "", &error, false)) << error;
    std::ifstream in(tree_.root / "state.toml", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), utf16);
    EXPECT_FALSE(fs::exists(tree_.root / "state.toml.tmp"));
    tree_.root.swap(tree.root);
  }
}

// A hand-written bare option value is the option's value; a file that
// cannot be read whole for any reason is named and left byte for byte.
TEST_F(StateFile, BareValuesAndFilesNotReadWhole) {
  const std::string head = "format_version = 1\n[[feature]]\npackage_id = \"p\"\nid = \"f\"\nenabled = true\n";
  put(head + "[feature.values]\nvolume = 7\nloud = false # hand edit\n");
  ASSERT_TRUE(read());
  EXPECT_TRUE(s().start_notes.empty());
  EXPECT_EQ(s().preferences["p"].features["f"].values, (std::map<std::string, std::string>{{"loud", "false"}, {"volume", "7"}}));
  EXPECT_NE(written().find("volume = 7\n"), std::string::npos);  // a hand edit stays as it is

  std::string noise;
  // 97 is odd, so the first 256 bytes take every value once, NUL and bytes that are no UTF-8 among
  // them. They begin 13, 110, 207, 48 (304 less 256). Only the start of the note is checked for
  // this text.
  for (int i = 0; i < 300; i++) noise += char(i * 97 + 13);
  struct Case {
    std::string text;
    std::string named;
  };
  for (const Case& c : {Case{head + "[feature.values]\nvolume = loud\n", "line 7 holds an option value that is not read: 'volume = loud'"},
                        Case{head + "enabled = 1\n", "line 6 holds a value that is not true or false: 'enabled = 1'"},
                        Case{head + "enabled = True\n", "line 6 holds a value that is not true or false: 'enabled = True'"},
                        Case{head + "enabled = \"true\"\n", "line 6 holds a value that is not true or false: 'enabled = \"true\"'"},
                        Case{"[[feature]]\npackage_id = demo.msu\n", "line 2 holds a value that is not a quoted string: 'package_id = demo.msu'"},
                        Case{"[[package]]\nid = \"demo\\u002\"\n", "line 2 holds a value that is not a quoted string: 'id = \"demo\\u002\"'"},
                        Case{"[[resource]]\npath = 'a'b'\n", "line 2 holds a value that is not a quoted string: 'path = 'a'b''"},
                        Case{"[[feature]\nid = \"f\"\n", "line 1 is no setting: '[[feature]'"},
                        Case{"[[feature]]\n\"id = \"f\"\n", "line 2 is no setting: '\"id = \"f\"'"},
                        Case{head + std::string("# a\0b\n", 6), "line 6 holds a NUL byte"},
                        Case{head + "# caf\xE9\n", "line 6 holds a byte that is no UTF-8: '# caf<0xE9>'"},
                        Case{head + "enabled true\u00A0\n", "line 6 is no setting: 'enabled true<U+00A0>'"},
                        Case{noise, ""}}) {
    Tree tree;
    tree_.root.swap(tree.root);
    put(c.text);
    ASSERT_TRUE(read());
    EXPECT_TRUE(s().preferences.empty());
    const std::string path = (tree_.root / "state.toml").string();
    ASSERT_EQ(s().start_notes.size(), 1u);
    // rfind with position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(s().start_notes[0].rfind(path + " is not readable whole: line ", 0), 0u) << s().start_notes[0];
    if (!c.named.empty()) {
      EXPECT_EQ(s().start_notes[0], path + " is not readable whole: " + c.named +
                                        ": mod choices are not read from it or kept in it, and it is left as it is");
    }
    s().preferences["p"].features["f"] = FeaturePreference{false, true, {}, {}};
    std::string error;
    EXPECT_FALSE(write_mod_state(s(), &error));
    s().initialized = true;
    EXPECT_TRUE(commit_mod_plan(s(), "", &error, false)) << error;
    std::ifstream in(tree_.root / "state.toml", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.text);
    tree_.root.swap(tree.root);
  }
}

TEST_F(StateFile, OldResourceBlocksAndUninstalledPackages) {
  // Only "second" declares the resource "rom", which is how a block without a feature_id finds its
  // feature.
  tree_.package("pkg", "1",
                feature("first") + feature("second") +
                    "[[resource]]\nfeature = \"second\"\nid = \"rom\"\nlabel = \"ROM\"\nrequired = false\n");
  std::string error;
  ASSERT_TRUE(scan_package_catalogue(s(), &error)) << error;
  const auto packages = s().packages;
  put("[[resource]]\npackage_id = \"pkg\"\nid = \"rom\"\npath = \"/r.sfc\"\n"
      "[[resource]]\npackage_id = \"pkg\"\nid = \"nobody\"\npath = \"/n.sfc\"\n"
      "[[package]]\nid = \"gone\"\nversion = \"3\"\n[[feature]]\npackage_id = \"gone\"\nid = \"g\"\nenabled = true\n");
  ASSERT_TRUE(read());
  s().packages = packages;
  ASSERT_TRUE(read_mod_state(s(), &error));
  EXPECT_EQ(s().preferences["pkg"].features["second"].resource_paths["rom"], "/r.sfc");
  EXPECT_EQ(s().preferences["pkg"].features.count("first"), 0u);
  EXPECT_EQ(s().preferences["pkg"].features.size(), 1u);  // "nobody" was dropped
  const std::string text = written();
  EXPECT_NE(text.find("[[package]]\nid = \"gone\"\nversion = \"3\"\n"), std::string::npos);
  EXPECT_NE(text.find("package_id = \"gone\"\nid = \"g\"\nenabled = true\n"), std::string::npos);
}

TEST_F(StateFile, TemporaryConfigurationsAndPublishFailures) {
  // saved_preferences holds what is to be kept, preferences what is in force for now. While
  // temporary_active is set, the writer takes the switch and option values from the saved set but
  // resource paths from the current one, so "/new.sfc" is written and "temp" is not.
  s().saved_preferences["p"].features["f"] = FeaturePreference{false, true, {}, {}};
  s().preferences["p"].features["f"] = FeaturePreference{true, true, {{"o", "temp"}}, {{"rom", "/new.sfc"}}};
  s().temporary_active = true;
  const std::string text = written();
  EXPECT_NE(text.find("enabled = false"), std::string::npos);
  EXPECT_EQ(text.find("temp"), std::string::npos);
  EXPECT_NE(text.find("path = \"/new.sfc\""), std::string::npos);

  fs::remove(tree_.root / "state.toml");
  // A directory with something in it cannot be replaced by renaming a file over it; the write must
  // fail and leave "inside" there.
  fs::create_directories(tree_.root / "state.toml" / "inside");
  std::string error;
  EXPECT_FALSE(write_mod_state(s(), &error));
  EXPECT_EQ(error, "cannot write mod state " + (tree_.root / "state.toml").string() + ": a directory");
  EXPECT_TRUE(fs::is_directory(tree_.root / "state.toml" / "inside"));
}

// A state.toml that is a link is written through to its file, as
// config.ini is; a link to nothing is refused with a line, never replaced.
TEST_F(StateFile, ALinkIsWrittenThrough) {
  fs::create_directories(tree_.root / "kept");
  std::ofstream(tree_.root / "kept" / "real.toml") << "# mine\n";
  fs::create_symlink("kept/real.toml", tree_.root / "state.toml");
  s().preferences["p"].features["f"] = FeaturePreference{true, true, {}, {}};
  std::string error;
  ASSERT_TRUE(write_mod_state(s(), &error)) << error;
  // Publishing by a rename onto this path would have put a plain file in the link's place.
  EXPECT_TRUE(fs::is_symlink(tree_.root / "state.toml"));
  std::ifstream in(tree_.root / "kept" / "real.toml", std::ios::binary);
  EXPECT_NE(std::string(std::istreambuf_iterator<char>(in), {}).find("package_id = \"p\"\nid = \"f\"\nenabled = true\n"),
            std::string::npos);

  fs::remove(tree_.root / "kept" / "real.toml");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(write_mod_state(s(), &error));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(error, "cannot write mod state " + (tree_.root / "state.toml").string() + ": a link to a missing file");
  EXPECT_TRUE(fs::is_symlink(tree_.root / "state.toml"));
  EXPECT_FALSE(fs::exists(tree_.root / "kept" / "real.toml"));
}

// These three take the place of the C calls and fail as a full or read-only disk would. The comma
// sets errno first and then returns the call's own failure value, here 0 items written.
size_t no_room(const void*, size_t, size_t, FILE*) { return errno = ENOSPC, 0; }
FILE* no_file(const char*, const char*) { return errno = EROFS, nullptr; }
int no_open(const char*, int, mode_t) { return errno = EROFS, -1; }

// A full or read-only disk: the refusal names the file and the reason, on
// the terminal as well, and the old file stays.
TEST_F(StateFile, ARefusedWriteNamesTheFileAndTheReason) {
  s().preferences["p"].features["f"] = FeaturePreference{true, true, {}, {}};
  // A file the reader takes whole: one it cannot read is never written at all.
  put("# old\n");
  const std::string file = (tree_.root / "state.toml").string();
  // full lets the file open and fails at the write; read_only fails both ways of opening one,
  // fopen and open. That is why the two messages differ: "cannot finish writing" against "cannot
  // write".
  AtomicFileCalls full = {}, read_only = {};
  full.fwrite_call = no_room;
  read_only.fopen_call = no_file;
  read_only.open_call = no_open;
  struct Case {
    const AtomicFileCalls* calls;
    std::string said;
  } cases[] = {
      {&full, "cannot finish writing mod state " + file + ": No space left on device"},
      {&read_only, "cannot write mod state " + file + ": Read-only file system"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    std::string error;
    testing::internal::CaptureStderr();
    // The table stays set until it is replaced and points at locals of this test, so it is taken
    // back right after the one write under test.
    atomic_file_calls_set(c.calls);
    EXPECT_FALSE(write_mod_state(s(), &error));
    atomic_file_calls_set(nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(error, c.said);
    EXPECT_EQ(err, "mods: " + c.said + "\n");
    std::ifstream in(tree_.root / "state.toml", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "# old\n");
  }
}

}  // namespace


namespace {

// An option value that is no value of its option is named with the file
// and line and plays as the default; the values it takes are kept.
TEST_F(StateFile, OptionValuesOutsideTheirOption) {
  tree_.package("pkg", "1",
                feature("f") +
                    "[[option]]\nfeature = \"f\"\nid = \"level\"\nlabel = \"Level\"\ntype = \"integer\"\ndefault = 3\n"
                    "max = 10\n[[option]]\nfeature = \"f\"\nid = \"pick\"\nlabel = \"Pick\"\ntype = \"choice\"\n"
                    "default = \"a\"\n[[option.choice]]\nvalue = \"a\"\nlabel = \"A\"\n[[option.choice]]\nvalue = \"b\"\n"
                    "label = \"B\"\n[[option]]\nfeature = \"f\"\nid = \"flag\"\nlabel = \"Flag\"\ntype = \"boolean\"\n");
  std::string error;
  ASSERT_TRUE(scan_package_catalogue(s(), &error)) << error;
  const auto packages = s().packages;
  struct Case {
    std::string line;
    std::string named;  // empty: taken
  };
  const Case cases[] = {
      {"level = 99", "option \"level\" of feature \"f\" of package \"pkg\" = \"99\" is no value of it (Level is outside "
                     "its allowed range); its default \"3\" is used"},
      {"level = 7", ""},
      {"pick = \"zz\"", "option \"pick\" of feature \"f\" of package \"pkg\" = \"zz\" is no value of it (Pick has an "
                        "unknown choice); its default \"a\" is used"},
      {"pick = 'b'", ""},
      {"flag = \"maybe\"", "option \"flag\" of feature \"f\" of package \"pkg\" = \"maybe\" is no value of it (Flag must "
                           "be true or false); its default \"false\" is used"},
      {"flag = true", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    put("[[feature]]\npackage_id = \"pkg\"\nid = \"f\"\nenabled = true\n[feature.values]\n" + c.line + "\n");
    reset_mod_runtime_state();
    s().root = tree_.root;
    // The catalogue must be back before the read, which checks values against the options declared
    // in it; the fixture's read() would start without it.
    s().packages = packages;
    ASSERT_TRUE(read_mod_state(s(), &error)) << error;
    const auto& values = s().preferences["pkg"].features["f"].values;
    if (c.named.empty()) {
      EXPECT_TRUE(s().start_notes.empty());
      EXPECT_EQ(values.size(), 1u);
    } else {
      // One value outside its option costs only itself: the read succeeds with a note, while a
      // line the reader cannot take refuses the whole file.
      ASSERT_EQ(s().start_notes.size(), 1u);
      EXPECT_EQ(s().start_notes[0], (tree_.root / "state.toml").string() + " line 6: " + c.named);
      EXPECT_TRUE(values.empty());
    }
  }
}

}  // namespace
