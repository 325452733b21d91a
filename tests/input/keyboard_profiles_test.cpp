// Keyboard profiles on a small in-memory backend, and the backends of the
// console families on the model.
#include "input/keyboard_profiles.h"
#include "launcher/record/launcher_model.h"

#include <SDL3/SDL_keyboard.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "input/gb_prefs.h"
#include "input/host_keybinds.h"
#include "input/profile_backends.h"
#include "input_test_util.h"

namespace {

// The profile variables of one case, restored afterwards.
class ProfileEnv {
 public:
  // Each variable's old value is read before the first set, and the destructor puts the values
  // back. Instances may nest, as the PlayStation block does: the inner one is destroyed first and
  // restores what the outer one had set. The arguments may be temporaries, because setenv copies
  // the text.
  ProfileEnv(const char* home, const char* xdg, const char* all, const char* psx) {
    for (const char* name : kNames) {
      const char* v = std::getenv(name);
      // The flag keeps an unset variable apart from one set to "", and the string is a copy
      // because a later setenv may invalidate the pointer getenv gave.
      saved_.emplace_back(v != nullptr, v ? v : "");
    }
    set("HOME", home);
    set("XDG_CONFIG_HOME", xdg);
    set("QUORVEX_KEYBOARD_PROFILES_DIR", all);
    set("TARROWIN_KEYBOARD_PROFILES_DIR", psx);
  }
  ~ProfileEnv() {
    for (size_t i = 0; i < 4; i++) set(kNames[i], saved_[i].first ? saved_[i].second.c_str() : nullptr);
  }

 private:
  // nullptr removes the variable, while "" leaves it defined but empty. The directory cases use
  // both.
  static void set(const char* name, const char* value) {
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  // The constructor and the destructor walk this array in the same order, so saved_[i] belongs to
  // kNames[i]. The destructor's count of 4 must follow the array's size.
  static constexpr const char* kNames[4] = {"HOME", "XDG_CONFIG_HOME", "QUORVEX_KEYBOARD_PROFILES_DIR",
                                            "TARROWIN_KEYBOARD_PROFILES_DIR"};
  std::vector<std::pair<bool, std::string>> saved_;
};

// Two players of three buttons with two keys each, in memory.
struct Memory {
  // Indexed as button * 2 + slot, slot 0 being the main key and slot 1 the alternate: the
  // alternate of "fire" (button 1) is at 3. 0 means no key.
  int32_t keys[2][6];
  // Counts whole-player writes, so that a test can tell a load that was refused from one that
  // wrote the same keys again.
  int set_calls = 0;
};
// Global because the backend is a table of plain functions that cannot capture anything. The
// fixture's SetUp puts it back for each test.
Memory g_mem;
const char* const kNames[3] = {"up", "fire", "jump"};
// One pair per button: up has 82 and no alternate, fire has 29 and 27, jump has 44 and no
// alternate. The saved file further down spells 82 as Up and 44 as Space.
const int32_t kDefaults[6] = {82, 0, 29, 27, 44, 0};
int32_t mem_get(const KeyboardProfileBackend*, const char*, int player, int button, int slot) {
  return g_mem.keys[player][button * 2 + slot];
}
// Both players share the same defaults, so the player argument is ignored.
int32_t mem_default(const KeyboardProfileBackend*, int, int button, int slot) { return kDefaults[button * 2 + slot]; }
// Replaces the player's whole row, so keys must point at six values, buttons without a key
// included.
void mem_set(const KeyboardProfileBackend*, const char*, int player, const int32_t* keys) {
  std::memcpy(g_mem.keys[player], keys, sizeof g_mem.keys[player]);
  g_mem.set_calls++;
}
// Filled by position, so the order must follow the struct's. The id "memsys" shows up again in the
// header of a saved profile and as the last folder of the looked-up directory.
const KeyboardProfileBackend kMem = {"memsys", nullptr, nullptr, nullptr, 2, 3, 2, kNames, mem_get, mem_default,
                                     mem_set, nullptr, nullptr, nullptr, nullptr, nullptr};

class KeyboardProfiles : public InputTempDir {
 protected:
  // The base class goes first, since path() needs its temporary folder. Matches are cached for the
  // whole process and g_mem is rewritten here directly, so the cache is dropped as well. dir_ is
  // only named, not created: tests that need the folder make it.
  void SetUp() override {
    InputTempDir::SetUp();
    for (auto& p : g_mem.keys) std::memcpy(p, kDefaults, sizeof p);
    g_mem.set_calls = 0;
    dir_ = path("profiles");
    invalidate_keyboard_profile_matches();
  }
  // Hides the base fixture's member of the same name, so code that means the temporary folder
  // itself has to write HostTempDir::dir_.
  std::string dir_;
};

// Takes a string because one letter may be several bytes, which std::string(n, c) cannot repeat.
std::string repeated(const std::string& letter, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += letter;
  return s;
}

// The answers are 0 for a usable name, 1 for a refused one and 2 for the reserved "Default" in any
// case. Device names are refused with an extension too ("aux.ini"), but only as the whole stem:
// "auxiliary" and "com10" pass. The limit is 32 characters, not bytes: 32 three-byte letters, 96
// bytes, still pass.
TEST(KeyboardProfileNames, Check) {
  struct Case {
    std::string name;
    int want;
  } cases[] = {{"aux.ini", 1},  {"Com1", 1},     {"lpt9.x", 1},  {"nul", 1},       {"con.d", 1},
               {"com10", 0},    {"auxiliary", 0}, {"com0x", 0},   {"default", 2},   {"DEFAULT", 2},
               {"Default", 2},  {std::string(33, 'a'), 1}, {std::string(32, 'a'), 0}, {"trail ", 1},
               {" lead", 1},    {".hidden", 1},  {"end.", 1},    {"a(b)+c-d_e.f", 0}, {"bad?", 1},
               {"", 1},
               // Letters of any script, counted as characters.
               {"J\xC3\xB6rg", 0}, {"\xE5\x8B\x87\xE8\x80\x85", 0}, {"caf\xC3\xA9", 0},
               {repeated("\xE3\x81\x82", 32), 0}, {repeated("\xE3\x81\x82", 33), 1},
               {"caf\xE9", 1},          // a byte that is no UTF-8
               {"a\xC2\x85" "b", 1},    // a C1 control
               {"a\xE2\x80\xA8" "b", 1},  // a line separator
               {"a/b", 1},  {"a\tb", 1}, {".", 1}, {"..", 1}};
  for (const Case& c : cases) EXPECT_EQ(keyboard_profile_name_check(c.name.c_str()), c.want) << c.name;
  EXPECT_EQ(keyboard_profile_name_check(nullptr), 1);
}

TEST_F(KeyboardProfiles, ListingAndFinding) {
  std::filesystem::create_directories(dir_);
  // Three of these seven give an entry of their own: "bad?" is no valid name, x.txt has another
  // extension, ".ini" leaves an empty name, and Default.ini must not add a second "Default".
  for (const char* f : {"Zeta.ini", "alpha.INI", "Beta.ini", "Default.ini", "bad?.ini", "x.txt", ".ini"})
    write(dir_ + "/" + f, "[player1]\nup = W\n");
  KeyboardProfileName names[8];
  ASSERT_EQ(keyboard_profile_names(dir_.c_str(), names, 8), 4);
  // Default comes first whatever its letters, then the names without regard to case: a plain byte
  // order would put Beta and Zeta before alpha.
  EXPECT_STREQ(names[0], "Default");
  EXPECT_STREQ(names[1], "alpha");
  EXPECT_STREQ(names[2], "Beta");
  EXPECT_STREQ(names[3], "Zeta");
  // The result is the number of entries written, not the number found, so it stops at the
  // capacity, down to 0.
  EXPECT_EQ(keyboard_profile_names(dir_.c_str(), names, 2), 2);
  // A missing folder is no error: the built-in Default is still listed.
  EXPECT_EQ(keyboard_profile_names(path("missing").c_str(), names, 8), 1);
  EXPECT_EQ(keyboard_profile_names(dir_.c_str(), names, 0), 0);
  char found[1024];
  ASSERT_EQ(find_keyboard_profile(dir_.c_str(), "ALPHA", found, sizeof found), 1);
  EXPECT_EQ(std::string(found), dir_ + "/alpha.INI") << "the file's own spelling, extension included";
  EXPECT_EQ(keyboard_profile_load(&kMem, dir_.c_str(), "alpha", "bind", 0), 0);
  EXPECT_EQ(keyboard_profile_delete(dir_.c_str(), "alpha"), 0);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/alpha.INI"));
}

TEST_F(KeyboardProfiles, SaveFindsTheExistingSpellingAndWritesTheDefaultFormat) {
  std::filesystem::create_directories(dir_);
  write(dir_ + "/Alpha.ini", "old\n");
  // Index 2 and 3 are the two keys of "fire": Q with no alternate, which the saved line must show
  // as "Q" without a comma.
  g_mem.keys[0][2] = SDL_SCANCODE_Q;
  g_mem.keys[0][3] = 0;
  // The last argument permits overwriting. Without it an existing name answers 3, although it
  // differs in case, and the file stays as it was.
  EXPECT_EQ(keyboard_profile_save(&kMem, dir_.c_str(), "alpha", "bind", 0, 0), 3);
  EXPECT_EQ(read(dir_ + "/Alpha.ini"), "old\n");
  ASSERT_EQ(keyboard_profile_save(&kMem, dir_.c_str(), "alpha", "bind", 0, 1), 0);
  // The whole text is compared, so the header, the name column padded to nine characters and the
  // order of the buttons are all fixed here.
  EXPECT_EQ(read(dir_ + "/Alpha.ini"),
            "# memsys keyboard profile: one player's keys. The file name is the\n"
            "# profile's name. Values are SDL key names, which name a key by its\n"
            "# place on the keyboard; \"None\" leaves an input unbound; a second name after a comma is the alternate "
            "key.\n"
            "\n"
            "[player1]\n"
            "up        = Up\n"
            "fire      = Q\n"
            "jump      = Space\n");
  // A second file that differs only in case would leave two candidates for one name, as lookups
  // ignore case.
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/alpha.ini"));
  // Permission to overwrite does not open the reserved name, nor a name with a path separator in
  // it.
  EXPECT_EQ(keyboard_profile_save(&kMem, dir_.c_str(), "Default", "bind", 0, 1), 2);
  EXPECT_EQ(keyboard_profile_save(&kMem, dir_.c_str(), "x/y", "bind", 0, 1), 1);
  EXPECT_EQ(keyboard_profile_save(&kMem, dir_.c_str(), "ok", "bind", 2, 1), 6) << "player outside the backend";
  EXPECT_EQ(keyboard_profile_save(&kMem, "", "ok", "bind", 0, 1), 6);
  // A nested directory is created.
  ASSERT_EQ(keyboard_profile_save(&kMem, (dir_ + "/a/b").c_str(), "deep", "bind", 0, 0), 0);
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/a/b/deep.ini"));
}

TEST_F(KeyboardProfiles, AFailedSaveLeavesNoTemporaryAndTheOldProfile) {
  std::filesystem::create_directories(dir_);
  write(dir_ + "/keep.ini", "[player1]\nup = W\n");
  keyboard_profile_fail_writes_for_test(1);
  // Overwriting is allowed here, so the failure comes from the write itself and not from the
  // existing file, which would answer 3.
  EXPECT_EQ(keyboard_profile_save(&kMem, dir_.c_str(), "keep", "bind", 0, 1), 6);
  // The switch outlives the call, so it is put back before anything else in the process saves.
  keyboard_profile_fail_writes_for_test(0);
  EXPECT_EQ(read(dir_ + "/keep.ini"), "[player1]\nup = W\n");
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/keep.ini.tmp"));
}

TEST_F(KeyboardProfiles, LoadingAppliesTheRightSection) {
  std::filesystem::create_directories(dir_);
  write(dir_ + "/two.ini", "[player2]\nUP = W, E\nfire = nosuchkey\njump = X\n");
  // Player 0 reads [player1], which this file does not have. The answer is 5, and the count below
  // shows that the backend was not written at all.
  EXPECT_EQ(keyboard_profile_load(&kMem, dir_.c_str(), "two", "bind", 0), 5);
  EXPECT_EQ(g_mem.set_calls, 0);
  ASSERT_EQ(keyboard_profile_load(&kMem, dir_.c_str(), "two", "bind", 1), 0);
  // Traced from [player2]: "UP" matches up without regard to case and gives W and E, "nosuchkey"
  // leaves both keys of fire at 0, and "jump = X" gives X with its alternate cleared.
  const int32_t want[6] = {SDL_SCANCODE_W, SDL_SCANCODE_E, 0, 0, SDL_SCANCODE_X, 0};
  EXPECT_EQ(std::vector<int32_t>(g_mem.keys[1], g_mem.keys[1] + 6), std::vector<int32_t>(want, want + 6))
      << "an unknown key unbinds; a line without a comma clears the alternate";
  EXPECT_EQ(keyboard_profile_load(&kMem, dir_.c_str(), "nothere", "bind", 1), 4);
  EXPECT_EQ(keyboard_profile_load(&kMem, dir_.c_str(), "bad?", "bind", 1), 1);
  // Default needs no file: its keys come from the backend's mem_default.
  ASSERT_EQ(keyboard_profile_load(&kMem, dir_.c_str(), "DEFAULT", "bind", 1), 0);
  EXPECT_EQ(std::vector<int32_t>(g_mem.keys[1], g_mem.keys[1] + 6), std::vector<int32_t>(kDefaults, kDefaults + 6));
  // Here 1 is success and 0 failure, the reverse of keyboard_profile_load, where 0 is success.
  EXPECT_EQ(keyboard_profile_load_path(&kMem, "bind", 1, (dir_ + "/two.ini").c_str()), 1);
  EXPECT_EQ(keyboard_profile_load_path(&kMem, "bind", 1, ""), 0);
}

// The keys of "," and "#" are saved so that the load gives them back: a
// comma would split the line's two keys, a hash start a comment.
TEST_F(KeyboardProfiles, CommaAndHashKeysComeBackFromTheFile) {
  std::filesystem::create_directories(dir_);
  // Each of the two signs stands once as a main key and once as an alternate, so both sides of the
  // separating comma are covered.
  const int32_t keys[6] = {SDL_SCANCODE_COMMA, SDL_SCANCODE_NONUSHASH, SDL_SCANCODE_NONUSHASH, SDL_SCANCODE_COMMA,
                           SDL_SCANCODE_X, 0};
  std::memcpy(g_mem.keys[0], keys, sizeof keys);
  ASSERT_EQ(keyboard_profile_save(&kMem, dir_.c_str(), "signs", "bind", 0, 0), 0);
  // Without this reset the keys would still be in memory and the comparison would pass even if the
  // load brought nothing back.
  for (auto& p : g_mem.keys) std::memcpy(p, kDefaults, sizeof p);
  ASSERT_EQ(keyboard_profile_load(&kMem, dir_.c_str(), "signs", "bind", 0), 0);
  EXPECT_EQ(std::vector<int32_t>(g_mem.keys[0], g_mem.keys[0] + 6), std::vector<int32_t>(keys, keys + 6));
}

// A profile another editor saved is read as config.ini is: a mark right
// before the first section, CRLF or CR-only line ends; UTF-16 is named
// once, however often the profile is asked for.
TEST_F(KeyboardProfiles, ProfilesInOtherEditorsEncodingsAreReadOrNamed) {
  std::filesystem::create_directories(dir_);
  // "fire" is not named: it keeps its default.
  const int32_t want[6] = {SDL_SCANCODE_W, SDL_SCANCODE_E, kDefaults[2], kDefaults[3], SDL_SCANCODE_X, 0};
  // The same profile four times: with a mark, with CRLF, with CR alone, and with a mark, CR alone
  // and no line end after the last line. Each has to give the same keys with nothing on stderr.
  for (const char* text : {"\xEF\xBB\xBF[player2]\nUP = W, E\njump = X\n", "[player2]\r\nUP = W, E\r\njump = X\r\n",
                           "[player2]\rUP = W, E\rjump = X\r", "\xEF\xBB\xBF[player2]\rUP = W, E\rjump = X"}) {
    SCOPED_TRACE(text);
    // Otherwise the keys of the round before would satisfy the check.
    for (auto& p : g_mem.keys) std::memcpy(p, kDefaults, sizeof p);
    write(dir_ + "/two.ini", text);
    testing::internal::CaptureStderr();
    EXPECT_EQ(keyboard_profile_load(&kMem, dir_.c_str(), "two", "bind", 1), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(std::vector<int32_t>(g_mem.keys[1], g_mem.keys[1] + 6), std::vector<int32_t>(want, want + 6));
  }
  std::string utf16 = "\xFF\xFE", le32, be32;
  for (char c : std::string("[player2]\r\nUP = W\r\n")) {
    // The braced list appends the NUL bytes as well. A string literal would end at the first one.
    // One byte per character is enough, because the text is plain ASCII.
    utf16 += {c, '\0'};
    le32 += {c, '\0', '\0', '\0'};
    be32 += {'\0', '\0', '\0', c};
  }
  // UTF-32 without a mark too (three NULs in every four bytes).
  const struct {
    const char* name;
    std::string bytes;
    const char* encoding;
  } wide[] = {{"wide", utf16, "UTF-16 (little-endian)"},
              {"le32", le32, "UTF-32 (little-endian)"},
              {"be32", be32, "UTF-32 (big-endian)"}};
  // Each encoding gets a file name of its own, as the terminal's message is given once per
  // profile.
  for (const auto& w : wide) {
    write(dir_ + "/" + w.name + ".ini", w.bytes);
    testing::internal::CaptureStderr();
    // The page gives the reason at every Load, the terminal once.
    const std::string why = dir_ + "/" + w.name + ".ini: " + w.encoding +
                            " text, which this program does not read; the profile is not read";
    for (int load = 0; load < 2; ++load) {
      EXPECT_EQ(keyboard_profile_load(&kMem, dir_.c_str(), w.name, "bind", 1), KEYBOARD_PROFILE_FAILED);
      EXPECT_EQ(keyboard_profile_failure(), why);
    }
    // One line for both loads, and a refused file is left byte for byte as it was.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[launcher] " + why + "\n");
    EXPECT_EQ(read(dir_ + "/" + w.name + ".ini"), w.bytes);
  }
}

TEST_F(KeyboardProfiles, MatchingPrefersDefaultThenTheListOrder) {
  std::filesystem::create_directories(dir_);
  ASSERT_EQ(keyboard_profile_save(&kMem, dir_.c_str(), "same", "bind", 0, 0), 0);
  char name[33];
  EXPECT_EQ(keyboard_profile_match(&kMem, dir_.c_str(), "bind", 0, name, sizeof name), 1);
  EXPECT_STREQ(name, "Default") << "even though a saved profile holds the same keys";
  // Changed in memory with no call to invalidate the cache: the match must notice the new keys by
  // itself. No profile holds them yet, so the answer is 0.
  g_mem.keys[0][0] = SDL_SCANCODE_I;
  EXPECT_EQ(keyboard_profile_match(&kMem, dir_.c_str(), "bind", 0, name, sizeof name), 0);
  ASSERT_EQ(keyboard_profile_save(&kMem, dir_.c_str(), "b-mine", "bind", 0, 0), 0);
  ASSERT_EQ(keyboard_profile_save(&kMem, dir_.c_str(), "A-mine", "bind", 0, 0), 0);
  // Both saved profiles hold the same keys, so the list order decides, and it puts A-mine before
  // b-mine.
  EXPECT_EQ(keyboard_profile_match(&kMem, dir_.c_str(), "bind", 0, name, sizeof name), 1);
  EXPECT_STREQ(name, "A-mine");
  // Deleting moves the generation: the cache does not answer with the old name.
  ASSERT_EQ(keyboard_profile_delete(dir_.c_str(), "a-MINE"), 0);
  EXPECT_EQ(keyboard_profile_match(&kMem, dir_.c_str(), "bind", 0, name, sizeof name), 1);
  EXPECT_STREQ(name, "b-mine");
  // The profile is already gone, so a second delete answers 4.
  EXPECT_EQ(keyboard_profile_delete(dir_.c_str(), "a-mine"), 4);
  EXPECT_EQ(keyboard_profile_delete(dir_.c_str(), "Default"), 2);
}

TEST_F(KeyboardProfiles, Renaming) {
  std::filesystem::create_directories(dir_);
  ASSERT_EQ(keyboard_profile_save(&kMem, dir_.c_str(), "first", "bind", 0, 0), 0);
  ASSERT_EQ(keyboard_profile_save(&kMem, dir_.c_str(), "second", "bind", 0, 0), 0);
  // "Second" collides with second.ini, since names are compared without regard to case.
  EXPECT_EQ(keyboard_profile_rename(dir_.c_str(), "first", "Second"), 3);
  EXPECT_EQ(keyboard_profile_rename(dir_.c_str(), "Default", "x"), 2);
  EXPECT_EQ(keyboard_profile_rename(dir_.c_str(), "first", "default"), 2);
  EXPECT_EQ(keyboard_profile_rename(dir_.c_str(), "none", "x"), 4);
  EXPECT_EQ(keyboard_profile_rename(dir_.c_str(), "first", "first"), 0);
  // A change of case alone is allowed: the name that seems taken is the profile's own file.
  ASSERT_EQ(keyboard_profile_rename(dir_.c_str(), "first", "FIRST"), 0);
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/FIRST.ini"));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/first.ini"));
}

// The folder by the per-user folder rules: XDG_CONFIG_HOME and HOME only
// as absolute paths in this user's own tree; past them (a relative value,
// another user's folder as runuser leaves root's XDG_CONFIG_HOME, root with
// a user's HOME) the next one, down to the home the user database gives.
TEST_F(KeyboardProfiles, TheDirectoryRules) {
  const std::string home = path("h"), xdg = path("x"), tail = "/quorvex/keyboard-profiles/memsys";
  std::filesystem::create_directories(home);
  std::filesystem::create_directories(xdg);
  // Another user's folder: one of uid 65534's for root, else root's.
  std::string other = "/";
  if (geteuid() == 0) {
    other = path("other");
    std::filesystem::create_directories(other);
    ASSERT_EQ(chown(other.c_str(), 65534, 65534), 0);
  }
  const struct passwd* pw = getpwuid(geteuid());
  ASSERT_NE(pw, nullptr);
  // Copied into a string at once, because a later getpwuid may reuse the storage behind pw.
  const std::string db = std::string(pw->pw_dir) + "/.config" + tail;
  struct Case {
    const char* what;
    std::string home, xdg;
    const char* all;
    std::string want;
  } cases[] = {
      {"HOME", home, "", nullptr, home + "/.config" + tail},
      {"XDG_CONFIG_HOME", home, xdg, nullptr, xdg + tail},
      {"the variable of all systems", home, xdg, "/all", "/all/memsys"},
      {"a relative XDG_CONFIG_HOME", home, "cfg", nullptr, home + "/.config" + tail},
      {"another user's XDG_CONFIG_HOME", home, other, nullptr, home + "/.config" + tail},
      {"another user's HOME", other, "", nullptr, db},
      {"a relative HOME", "rel", "", nullptr, db},
      {"HOME empty", "", "", "", db},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An empty string here sets the variable to "" instead of removing it, so these cases also
    // show that an empty value counts as not given.
    ProfileEnv env(c.home.c_str(), c.xdg.c_str(), c.all, nullptr);
    // Starts with other text, so that a lookup that writes nothing cannot pass.
    char dir[1024] = "junk";
    EXPECT_EQ(keyboard_profile_dir_for(&kMem, dir, sizeof dir), 1);
    EXPECT_EQ(std::string(dir), c.want);
  }
  EXPECT_FALSE(std::filesystem::exists(other + "/quorvex")) << "nothing is made by a lookup";
  char small[8];
  ProfileEnv long_home(home.c_str(), nullptr, nullptr, nullptr);
  // A path that does not fit gives 0 and an empty string, never a cut one, which could name a
  // different folder.
  EXPECT_EQ(keyboard_profile_dir_for(&kMem, small, sizeof small), 0);
  EXPECT_STREQ(small, "");
}

// Whether a child as an ordinary user has no real home to write in: this
// user, or for root uid 65534, whose home the user database gives is not
// its own.
bool ordinary_user_has_no_home_of_its_own() {
  if (geteuid() != 0) return true;
  const struct passwd* pw = getpwuid(65534);
  struct stat st;
  return !pw || !pw->pw_dir || stat(pw->pw_dir, &st) != 0 || st.st_uid != 65534;
}

// fn's answer (true: as it should be) as an ordinary user: this one, or for
// root uid 65534 in a child.
bool as_ordinary_user(const std::function<bool()>& fn) {
  if (geteuid() != 0) return fn();
  // Output still buffered at the fork would be copied into the child and could be printed twice.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // A hung child is ended by the signal after 20 seconds. waitpid then returns, WIFEXITED is
    // false, and the test fails instead of waiting forever.
    alarm(20);
    // The group goes first, because after giving up uid 0 the process may no longer change it.
    // Setting the real, effective and saved ids leaves no way back to root.
    if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) _exit(2);
    // _exit skips the exit handlers and destructors that the child inherited from the test
    // process.
    _exit(fn() ? 0 : 1);
  }
  int st = 0;
  return waitpid(pid, &st, 0) == pid && WIFEXITED(st) && WEXITSTATUS(st) == 0;
}

// A save that cannot be written says why, and nothing lands in another
// user's folder: a profile folder root left in the user's home (root saved
// with the user's HOME), one the user cannot write, and no home at all; a
// save past another user's XDG_CONFIG_HOME goes to the user's own.
TEST_F(KeyboardProfiles, AFailedSaveSaysWhyAndNothingLandsInAnotherUsersFolder) {
  if (!ordinary_user_has_no_home_of_its_own()) GTEST_SKIP() << "uid 65534's home is its own: a save would go there";
  const bool root = geteuid() == 0;
  const std::string home = path("home"), profiles = home + "/.config/quorvex/keyboard-profiles/memsys";
  std::filesystem::create_directories(profiles);
  std::string other = "/";
  if (root) {
    // The tree is the user's (uid 65534), the profile folder root's; the
    // other folder root's too, open to writing.
    other = path("other");
    std::filesystem::create_directories(other);
    // The temporary folder itself has to change owner too. The folders below .config stay root's,
    // which is what the first case needs.
    for (const std::string& p : {HostTempDir::dir_, home, home + "/.config"}) ASSERT_EQ(chown(p.c_str(), 65534, 65534), 0);
    // Writable for everyone, so that only the check of the owner, and not a failed write, can keep
    // a save out of it.
    ASSERT_EQ(chmod(other.c_str(), 0777), 0);
    ASSERT_EQ(chmod(profiles.c_str(), 0755), 0);
  }
  // The cases run in this order and build on each other: the first finds the profile folder still
  // root's, the second hands it to the user but takes away writing, and the third gives writing
  // back and expects the save to succeed.
  struct Case {
    const char* what;
    std::string home, xdg;
    bool needs_root;
    std::function<void()> before;
    std::string failure;  // "": the save succeeds, in the home's profile folder
  } cases[] = {
      {"root's profile folder in the user's home", home, "", true, [] {},
       "Profiles cannot be kept: the profile folder '" + profiles +
           "' belongs to another user. To keep them, remove that folder or make it yours."},
      {"a profile folder the user cannot write", home, "", false,
       [&] {
         // With the folder still root's, the save would stop at the owner check and never reach
         // the failing write.
         if (root) {
           ASSERT_EQ(chown(profiles.c_str(), 65534, 65534), 0);
         }
         ASSERT_EQ(chmod(profiles.c_str(), 0500), 0);
       },
       "Profile not saved: " + profiles + "/mine.ini could not be written (Permission denied)."},
      {"another user's XDG_CONFIG_HOME", home, other, false, [&] { ASSERT_EQ(chmod(profiles.c_str(), 0755), 0); },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needs_root && !root) continue;
    c.before();
    ProfileEnv env(c.home.c_str(), c.xdg.c_str(), nullptr, nullptr);
    // The message is compared inside the lambda because, for root, it exists only in the child's
    // memory. The files are checked afterwards by the parent, which sees the same file system.
    EXPECT_TRUE(as_ordinary_user([&] {
      char dir[1024];
      keyboard_profile_dir_for(&kMem, dir, sizeof dir);
      const int saved = keyboard_profile_save(&kMem, dir, "mine", "bind", 0, 0);
      if (c.failure.empty()) return saved == KEYBOARD_PROFILE_OK && std::string(dir) == profiles && !keyboard_profile_failure()[0];
      return saved == KEYBOARD_PROFILE_FAILED && keyboard_profile_failure() == c.failure;
    }));
    EXPECT_EQ(std::filesystem::exists(profiles + "/mine.ini"), c.failure.empty());
    EXPECT_FALSE(std::filesystem::exists(other + "/quorvex"));
  }
  // No home at all (HOME unset, a user whose home is not there): nothing
  // can be kept, and the save says why.
  if (!root) return;
  const struct passwd* pw = getpwuid(65534);
  ASSERT_NE(pw, nullptr);
  ProfileEnv none(nullptr, nullptr, nullptr, nullptr);
  Title snes("snes");
  EXPECT_TRUE(as_ordinary_user([&] {
    // The search from position 0 compared with 0 is a test for a prefix: the folder named after it
    // depends on the machine.
    return save_keyboard_profile(snes.get(), 1, "x", 0) == KEYBOARD_PROFILE_FAILED &&
           std::string(keyboard_profile_failure()).rfind("Profiles cannot be kept: the profile folder '" +
                                                             std::string(pw->pw_dir) +
                                                             "/.config/quorvex/keyboard-profiles/snes' would be made in '",
                                                         0) == 0;
  })) << "no directory";
}

// ---------------------------------------------------------------- backends on the model

TEST_F(KeyboardProfiles, BackendsOfTheFamilies) {
  // Points HOME into the temporary folder, so that the real backends keep their profiles there.
  ProfileEnv env(path("home").c_str(), nullptr, nullptr, nullptr);
  {
    SCOPED_TRACE("SNES");
    Title t("snes");
    // load_bindings may print. The captured text is dropped, as it is not what is tested here.
    testing::internal::CaptureStdout();
    load_bindings(t.get(), kept("config.ini"), kept("keybinds.ini"));
    testing::internal::GetCapturedStdout();
    // The title has eight player slots, so 8 is the last player accepted. Players count from 1 in
    // these calls on the model, but from 0 in the calls that take a backend.
    EXPECT_EQ(keyboard_profiles_available(t.get(), 8), 1);
    EXPECT_EQ(keyboard_profiles_available(t.get(), 9), 0);
    const char* bind = nullptr;
    const KeyboardProfileBackend* b = keyboard_profile_backend(t.get(), &bind);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->buttons, 12);
    ASSERT_EQ(save_keyboard_profile(t.get(), 2, "two", 0), 0);
    const std::string file = std::string(keyboard_profiles_dir(t.get())) + "/two.ini";
    EXPECT_EQ(std::string(keyboard_profiles_dir(t.get())), path("home") + "/.config/quorvex/keyboard-profiles/snes");
    const std::string text = read(file);
    int count = 0;
    // Translates the index of a button into the code under which the host's key store keeps it.
    const int* slots = system_button_codes(t.get(), &count);
    const char* names[12] = {"up", "down", "left", "right", "a", "b", "x", "y", "l", "r", "start", "select"};
    for (int i = 0; i < 12; i++) {
      char line[96];
      std::snprintf(line, sizeof line, "%-9s = %s\n", names[i],
                    keyboard_profile_key_name(b, host_keybinds_slot(2, slots[i])));
      EXPECT_NE(text.find(line), std::string::npos) << line << text;
    }
    KeyboardProfileName listed[4];
    // The saved "two" and the built-in Default.
    EXPECT_EQ(list_keyboard_profiles(t.get(), listed, 4), 2);
    char name[33];
    EXPECT_EQ(current_keyboard_profile_name(t.get(), 2, name, sizeof name), 1);
    EXPECT_STREQ(name, "Default");
    const uint32_t h = keyboard_binds_hash(t.get(), 1);
    EXPECT_EQ(keyboard_binds_hash(t.get(), 1), h);
    const int32_t up = host_keybinds_slot(1, slots[0]), down = host_keybinds_slot(1, slots[1]);
    // A swap leaves the same set of keys, so a hash that ignored which button holds which key
    // would not change.
    host_keybinds_set_slot(1, slots[0], down);
    host_keybinds_set_slot(1, slots[1], up);
    EXPECT_NE(keyboard_binds_hash(t.get(), 1), h) << "two keys swapped";
    host_keybinds_set_slot(1, slots[0], up);
    host_keybinds_set_slot(1, slots[1], down);
    EXPECT_EQ(keyboard_binds_hash(t.get(), 1), h);
    // Once the host manages the keys, a save is refused and the list is empty, without even
    // Default.
    t->host_managed_binds = 1;
    EXPECT_EQ(save_keyboard_profile(t.get(), 2, "again", 0), 6);
    EXPECT_EQ(list_keyboard_profiles(t.get(), listed, 4), 0);
  }
  {
    SCOPED_TRACE("Saturn");
    Title t("saturn", 13);
    // The model points at t.system, so it sees the new table although the constructor had set the
    // SNES one.
    t.system.buttons = launcher_system_profile("saturn")->buttons;
    const KeyboardProfileBackend* b = keyboard_profile_backend(t.get(), nullptr);
    ASSERT_NE(b, nullptr);
    // The title has 13 buttons, but its profiles cover only 12.
    EXPECT_EQ(b->buttons, 12);
    EXPECT_STREQ(b->button_names[10], "l_trigger");
    EXPECT_STREQ(b->button_names[11], "r_trigger");
  }
  {
    SCOPED_TRACE("Game Boy");
    Title t("gb", 8);
    testing::internal::CaptureStdout();
    load_bindings(t.get(), nullptr, kept("runtime_prefs.ini"));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(keyboard_profiles_available(t.get(), 1), 1);
    // One player only, although the model has eight slots.
    EXPECT_EQ(keyboard_profiles_available(t.get(), 2), 0);
    // Looking the directory up does not create it, so the test has to before it writes a file
    // there.
    std::filesystem::create_directories(keyboard_profiles_dir(t.get()));
    // up names a single key, so its alternate ends as 0, while a takes both Up and W. In the
    // checks below, button 0 is up, 1 is down and 4 is a.
    write(std::string(keyboard_profiles_dir(t.get())) + "/swap.ini", "[player1]\nup = Z\na = Up, W\n");
    ASSERT_EQ(load_keyboard_profile(t.get(), 1, "swap"), 0);
    EXPECT_EQ(gb_key(0, 0), SDL_SCANCODE_Z);
    EXPECT_EQ(gb_key(0, 1), 0) << "W went to a";
    EXPECT_EQ(gb_key(4, 0), SDL_SCANCODE_UP);
    EXPECT_EQ(gb_key(4, 1), SDL_SCANCODE_W);
    EXPECT_EQ(gb_key(1, 0), SDL_SCANCODE_DOWN) << "buttons the profile does not name keep their defaults";
    // The load refreshes the model's labels as well as the stored keys.
    EXPECT_STREQ(t->key_labels[0][0], "Z");
    char name[33];
    EXPECT_EQ(current_keyboard_profile_name(t.get(), 1, name, sizeof name), 1);
    EXPECT_STREQ(name, "swap");
  }
  {
    SCOPED_TRACE("PlayStation directory");
    ProfileEnv psx(path("home").c_str(), nullptr, nullptr, path("tarrowin").c_str());
    Title t("psx", 24);
    // This variable names the folder itself, with no system name added, unlike the variable of all
    // systems, where "/all" becomes "/all/memsys".
    EXPECT_EQ(std::string(keyboard_profiles_dir(t.get())), path("tarrowin"));
    ProfileEnv psx2(path("home").c_str(), nullptr, nullptr, nullptr);
    EXPECT_EQ(std::string(keyboard_profiles_dir(t.get())), path("home") + "/.config/tarrowin/keyboard-profiles");
    // Only psx has a folder of its own: ps2 follows the common rule, with its id as the last part.
    Title ps2("ps2", 24);
    EXPECT_EQ(std::string(keyboard_profiles_dir(ps2.get())), path("home") + "/.config/quorvex/keyboard-profiles/ps2");
  }
}

}  // namespace
