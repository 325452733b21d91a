/*
 * Checks the path helpers, the one-field JSON scanner, the project-root search and the reset of
 * the rebuild state. The plain tests call the helpers on fixed buffers; the fixture tests plant
 * small project trees in the sealed folder and steer the search through the variable, the working
 * folder and the executable's folder. The rebuild state is process-wide, so a test that moves the
 * executable or drops the variable calls reset_rebuild_state before it asks again.
 */
#include "modcore/rebuild/rebuild_state.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/modcore/rebuild_env.h"

namespace {

using namespace modcore;
using namespace rebuild_test;

TEST(RebuildPaths, DirnameDropsSeparatorsAndTheLastComponent) {
  struct Case {
    const char* path;
    const char* dir;
  };
  // Trailing separators go first, then the last component with the separator before it: "/a/b//"
  // is taken as "/a/b" and gives "/a". A final "." counts as a component. Where no parent is left,
  // as for "a", "/" and "", the result is ".".
  const Case cases[] = {{"/a/b//", "/a"}, {"a", "."}, {"/", "."}, {"/a/b/c", "/a/b"},
                        {"a\\b", "a"},    {"", "."},  {"/x/y/.", "/x/y"}};
  for (const Case& c : cases) {
    char out[64];
    ASSERT_TRUE(path_dirname(out, sizeof out, c.path)) << c.path;
    EXPECT_STREQ(out, c.dir) << c.path;
  }
  // "/abc" takes five bytes with its terminator, so three must fail instead of giving a cut path.
  char tiny[3];
  EXPECT_FALSE(path_dirname(tiny, sizeof tiny, "/abc/d"));
}

TEST(RebuildPaths, JoinAddsOneSeparatorAndFailsWhenFull) {
  char out[16];
  ASSERT_TRUE(path_join(out, sizeof out, "/a", "b"));
  EXPECT_STREQ(out, "/a/b");
  ASSERT_TRUE(path_join(out, sizeof out, "/a/", "b"));
  EXPECT_STREQ(out, "/a/b");
  ASSERT_TRUE(path_join(out, sizeof out, "", "b"));
  EXPECT_STREQ(out, "b");
  EXPECT_FALSE(path_join(out, sizeof out, "", ""));
  // The joined path would have 17 characters and need 18 bytes; the buffer has 16.
  EXPECT_FALSE(path_join(out, sizeof out, "/a/long/base", "tail"));
  EXPECT_STREQ(text_or_default("", "x"), "x");
  EXPECT_STREQ(text_or_default(nullptr, "x"), "x");
  EXPECT_STREQ(text_or_default("y", "x"), "y");
}

TEST(RebuildJson, OneFieldScannerFollowsItsOwnRules) {
  struct Case {
    const char* text;
    const char* key;
    bool found;
    const char* value;
  };
  const Case cases[] = {
      {R"({"name":"pack","version":"1.2.3"})", "version", true, "1.2.3"},
      {R"({"version": "1.2.3"})", "version", false, ""},
      {R"({"version" :"1.2.3"})", "version", false, ""},
      {R"({"v":"\u0041\u00e9\u12"})", "v", true, "A??"},
      {R"({"v":"a\"b\\c\/d\n"})", "v", true, "a\"b\\c/d\n"},
      {R"({"v":"\t\b\f\r\q"})", "v", true, "\t\b\f\rq"},
      {R"({"v":""})", "v", false, ""},
      {R"({"v":"open to the end)", "v", true, "open to the end"},
      {R"({"xversion":"1","version":"2"})", "version", true, "2"},
      {R"({"tag_name":"v1.3"})", "tag_name", true, "v1.3"},
  };
  for (const Case& c : cases) {
    // Starts filled so that a miss has to clear the buffer to pass.
    char out[64] = "junk";
    EXPECT_EQ(json_string_field(c.text, c.key, out, sizeof out), c.found) << c.text;
    EXPECT_STREQ(out, c.value) << c.text;
  }
  // A value that does not fit is cut to the capacity less one and still counts as found.
  char small[4];
  EXPECT_TRUE(json_string_field(R"({"v":"abcdef"})", "v", small, sizeof small));
  EXPECT_STREQ(small, "abc");
}

class RebuildProject : public RebuildEnv {
 protected:
  fs::path make_root(const fs::path& root) {
    write_file(root / "quillon/quillon_cli.py", "print()\n");
    write_file(root / "recomp/bank00.cfg", "\n");
    return root;
  }
  std::string found() {
    char out[1024] = "";
    return find_project_root(out, sizeof out) ? std::string(out) : std::string("<none>");
  }
  // Makes d0/d1/... under the root and returns the deepest folder, so `levels` is the number of
  // parents to climb back to the root.
  static fs::path below(const fs::path& root, int levels) {
    fs::path p = root;
    for (int i = 0; i < levels; i++) p /= "d" + std::to_string(i);
    fs::create_directories(p);
    return p;
  }
};

TEST_F(RebuildProject, VariableNamingNoRootIsIgnoredAndTheSearchGoesOn) {
  const fs::path root = make_root(dir / "proj");
  fs::create_directories(dir / "other");
  setenv("QUILLON_PROJECT_ROOT", (dir / "other").c_str(), 1);
  ASSERT_EQ(chdir(below(root, 2).c_str()), 0);
  EXPECT_EQ(fs::path(found()).lexically_normal(), root);
  // The working folder now lies outside the tree, as does the executable's, so the variable alone
  // can lead to the root.
  setenv("QUILLON_PROJECT_ROOT", root.c_str(), 1);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  EXPECT_EQ(found(), root.string());
}

TEST_F(RebuildProject, TheSearchClimbsSevenParentsFromEachStart) {
  const fs::path root = make_root(dir / "proj");
  ASSERT_EQ(chdir(below(root, 7).c_str()), 0);
  EXPECT_EQ(found(), root.string());
  // One level deeper the root is the eighth parent, just out of reach.
  ASSERT_EQ(chdir(below(root, 8).c_str()), 0);
  EXPECT_EQ(found(), "<none>");
  // The executable two levels below the root leads there.
  set_exe_dir(below(root, 2));
  reset_rebuild_state(nullptr);
  EXPECT_EQ(fs::path(found()).lexically_normal(), root);
}

// The script and the root folder are made writable by others in turn, with the first put back
// before the second changes, so either one alone is enough to refuse the tree. The last check
// shows that a refusal is not remembered.
TEST_F(RebuildProject, ATreeOthersCouldChangeIsSkipped) {
  const fs::path root = make_root(dir / "proj");
  ASSERT_EQ(chdir(root.c_str()), 0);
  ASSERT_EQ(found(), root.string());
  ::chmod((root / "quillon/quillon_cli.py").c_str(), 0646);
  EXPECT_EQ(found(), "<none>");
  ::chmod((root / "quillon/quillon_cli.py").c_str(), 0644);
  ::chmod(root.c_str(), 0757);
  EXPECT_EQ(found(), "<none>");
  ::chmod(root.c_str(), 0755);
  EXPECT_EQ(found(), root.string());
}

TEST_F(RebuildProject, ATreeOwnedByAnotherUserIsSkipped) {
  const fs::path root = make_root(dir / "proj");
  ASSERT_EQ(chdir(root.c_str()), 0);
  if (::chown((root / "quillon/quillon_cli.py").c_str(), 65534, 65534) != 0)
    GTEST_SKIP() << "changing a file's owner needs root";
  EXPECT_EQ(found(), "<none>");
  // The script goes back to the test's own user, which leaves the root folder's owner as the
  // reason for the second refusal.
  ASSERT_EQ(::chown((root / "quillon/quillon_cli.py").c_str(), geteuid(), getegid()), 0);
  ASSERT_EQ(::chown(root.c_str(), 65534, 65534), 0);
  EXPECT_EQ(found(), "<none>");
}

TEST_F(RebuildProject, GeneratedSourcesMissingGoesByTheMarker) {
  const fs::path root = make_root(dir / "proj");
  setenv("QUILLON_PROJECT_ROOT", root.c_str(), 1);
  CodegenDescriptor d{};
  EXPECT_FALSE(generated_sources_missing(&d));  // no target or binary
  EXPECT_FALSE(generated_sources_missing(nullptr));
  d.build_target = "game";
  d.binary_name = "game";
  EXPECT_TRUE(generated_sources_missing(&d));
  // Asking has also recorded the root it found in the shared state.
  EXPECT_EQ(std::string(rebuild_state().project_root), root.string());
  write_file(root / "src/gen/dispatch_v2.c", "\n");
  EXPECT_FALSE(generated_sources_missing(&d));
  // A descriptor's own marker replaces the default one and is taken relative to the project root.
  d.generated_marker = "out/marker.c";
  EXPECT_TRUE(generated_sources_missing(&d));
  // Without a tree nothing is missing.
  unsetenv("QUILLON_PROJECT_ROOT");
  reset_rebuild_state(nullptr);
  EXPECT_FALSE(generated_sources_missing(&d));
}

TEST_F(RebuildProject, ResetAppliesTheDefaultsAndFindsTheExecutable) {
  CodegenDescriptor d{};
  d.build_target = "vornhollow";
  d.cfg_roots = 1;
  ASSERT_TRUE(reset_rebuild_state(&d));
  const RebuildState& s = rebuild_state();
  EXPECT_STREQ(s.cfg_dir, "recomp");
  EXPECT_STREQ(s.out_dir, "src/gen");
  EXPECT_STREQ(s.funcs_h, "recomp/funcs.h");
  EXPECT_TRUE(s.funcs_h_enabled);
  EXPECT_TRUE(s.cfg_roots);
  EXPECT_STREQ(s.build_target, "vornhollow");
  EXPECT_EQ(std::string(s.exe_dir), (dir / "exe").string() + "/.");
  // Empty is not the same as null here: a null funcs_h takes the default path, an empty one turns
  // the header off.
  d.funcs_h = "";
  const std::string long_dir(300, 'x');
  d.cfg_dir = long_dir.c_str();
  // The 300-character folder does not fit, so the reset reports failure, yet the other fields of
  // the descriptor are still applied.
  EXPECT_FALSE(reset_rebuild_state(&d));
  EXPECT_FALSE(rebuild_state().funcs_h_enabled);
  EXPECT_STREQ(rebuild_state().funcs_h, "");
}

TEST_F(RebuildProject, MakeDirsCreatesEveryPrefix) {
  make_dirs((dir / "a/b/c").c_str());
  EXPECT_TRUE(path_is_dir((dir / "a/b/c").c_str()));
  write_file(dir / "f", "x");
  EXPECT_TRUE(path_is_file((dir / "f").c_str()));
  EXPECT_FALSE(path_is_dir((dir / "f").c_str()));
  make_dirs(std::string(1400, 'z').c_str());  // ignored
  // The long name is relative and the working folder is dir, so a folder made from its first 255
  // characters would show up here.
  EXPECT_FALSE(fs::exists(dir / std::string(255, 'z')));
}

}  // namespace
