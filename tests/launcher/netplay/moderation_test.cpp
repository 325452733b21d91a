// The moderation list over a moderation.ini in a temporary folder.
#include "launcher/netplay/moderation.h"

#include <errno.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/file/atomic_file.h"
#include "tests/host/host_test_util.h"

namespace {

// Drives the moderation list through its calls and checks the list in memory, the bytes of
// moderation.ini and what a reload makes of them. The list belongs to the process and not to the
// fixture, so tests load before they change anything, except the one about changes before the
// first load. moderation_set saves at once, which is why many tests read the file without calling
// save. kHeader is the text a saved file must begin with, and rows copies the list out for whole
// comparisons. The failure test replaces the file calls beneath the save.
const char kHeader[] =
    "# Players you have chosen not to hear from, or not to meet.\n"
    "#\n"
    "# The key on the left is an opaque account id from the lobby server.\n"
    "# The name on the right is only a LABEL, so this file is readable --\n"
    "# it is never matched on, and it is whatever the player was last\n"
    "# called. Renaming does not escape this list, and nobody inherits an\n"
    "# entry by taking a name.\n"
    "#\n"
    "#   [ignored]  their chat is hidden\n"
    "#   [blocked]  hidden everywhere, and the matchmaker is asked not to\n"
    "#              pair you\n"
    "#\n"
    "# Written by the launcher; safe to edit by hand while it is closed.\n";

// In the expected rows a state of 1 is ignored and 2 is blocked.
struct Row {
  std::string id, label;
  int32_t state;
  bool operator==(const Row& o) const { return id == o.id && label == o.label && state == o.state; }
};
// Lets a failed comparison print entries readably, such as b=B/2.
std::ostream& operator<<(std::ostream& os, const Row& r) { return os << r.id << "=" << r.label << "/" << r.state; }

std::vector<Row> rows() {
  std::vector<Row> out;
  for (int32_t i = 0; i < moderation_count(); ++i) {
    char id[MODERATION_ID_SIZE], label[MODERATION_LABEL_SIZE];
    // Starts at a value that is no listed state, so an entry call that left it unwritten would
    // show up in the comparison.
    int32_t state = -1;
    EXPECT_TRUE(moderation_entry(i, id, sizeof id, label, sizeof label, &state));
    out.push_back({id, label, state});
  }
  return out;
}

class Moderation : public HostTempDir {
 protected:
  std::string ini() const { return path("moderation.ini"); }
  // Each load replaces the whole list, so cases run one after another do not see each other's
  // entries.
  void load_text(const std::string& text) {
    write(ini(), text);
    moderation_load(dir_.c_str());
  }
};

TEST_F(Moderation, HeaderIsExact) {
  // sizeof counts the closing NUL, which the file does not hold.
  EXPECT_EQ(sizeof kHeader - 1, 561u);
  // Loading from the empty folder gives an empty list and also sets where the save goes.
  moderation_load(dir_.c_str());
  EXPECT_EQ(moderation_save(), 0);
  EXPECT_EQ(read(ini()), kHeader) << "no section without entries";
}

TEST_F(Moderation, ReaderEdgeCases) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<Row> expected;
  };
  // A line without = is an id with an empty label, so bare is kept. The longest id is 39
  // characters: the line of 40 x is dropped and the one of 39 y is read.
  const Case cases[] = {
      {"entries before any header", "a = A\nb = B\n", {}},
      {"a capitalised header selects nothing", "[Ignored]\na = A\n[blocked]\nb = B\n", {{"b", "B", 2}}},
      {"blanks around id, = and label", "[blocked]\n \t id-1 \t=\t  Some Name  \t\r\n", {{"id-1", "Some Name", 2}}},
      {"comments, empty lines, no =", "[ignored]\n# x = y\n; z = w\n\n   \nbare\n", {{"bare", "", 1}}},
      {"header with trailing text", "[ignored] more\na = A\n[ignored]\nb = B\n", {{"b", "B", 1}}},
      {"empty and over-long ids", "[ignored]\n= A\n" + std::string(40, 'x') + " = long\n" + std::string(39, 'y') +
           " = ok\n",
       {{std::string(39, 'y'), "ok", 1}}},
      {"a label is cut to 63", "[blocked]\nq = " + std::string(70, 'L') + "\n", {{"q", std::string(63, 'L'), 2}}},
      {"a repeated id is kept twice", "[ignored]\na = 1\n[blocked]\na = 2\n", {{"a", "1", 1}, {"a", "2", 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load_text(c.text);
    EXPECT_EQ(rows(), c.expected);
  }
  // This looks at the list left by the last case, so the repeated id must stay at the end of the
  // table.
  EXPECT_EQ(moderation_state("a"), 1) << "lookups find the first";
  // A missing file gives an empty list.
  std::filesystem::remove(ini());
  moderation_load(dir_.c_str());
  EXPECT_EQ(moderation_count(), 0);
}

TEST_F(Moderation, SavingSectionsAndRemoval) {
  moderation_load(dir_.c_str());
  moderation_set("b1", "Bee", MODERATION_BLOCKED);
  moderation_set("b2", "Bea", MODERATION_BLOCKED);
  // No save was called here: each set wrote the file itself. The ignored section is absent because
  // it has no entries.
  EXPECT_EQ(read(ini()), std::string(kHeader) + "\n[blocked]\nb1 = Bee\nb2 = Bea\n");
  moderation_set("i1", "Ivy", MODERATION_IGNORED);
  // Removing the first moves the last into its place.
  moderation_set("b1", nullptr, 0);
  // The list b1, b2, i1 became i1, b2. Code that holds an index across a removal would point at
  // another entry.
  EXPECT_EQ(rows(), (std::vector<Row>{{"i1", "Ivy", 1}, {"b2", "Bea", 2}}));
  EXPECT_EQ(read(ini()), std::string(kHeader) + "\n[ignored]\ni1 = Ivy\n\n[blocked]\nb2 = Bea\n");
  // An empty label keeps the old one and changes the state only.
  moderation_set("i1", "", MODERATION_BLOCKED);
  EXPECT_EQ(rows(), (std::vector<Row>{{"i1", "Ivy", 2}, {"b2", "Bea", 2}}));
  EXPECT_TRUE(moderation_is_blocked("i1"));
  // Blocked entries count as hidden too, so a caller that hides chat needs just this one question.
  EXPECT_TRUE(moderation_is_hidden("b2"));
  EXPECT_FALSE(moderation_is_hidden("nobody"));
  EXPECT_EQ(moderation_find(""), nullptr);
  EXPECT_EQ(moderation_find(nullptr), nullptr);
  moderation_set("nobody", "x", 0);  // not listed: nothing
  EXPECT_EQ(moderation_count(), 2);
  // The saved file reads back as the same list.
  moderation_load(dir_.c_str());
  // Both entries are blocked by now, so file order equals list order and i1 stays first.
  EXPECT_EQ(rows(), (std::vector<Row>{{"i1", "Ivy", 2}, {"b2", "Bea", 2}}));
  // Small on purpose: three bytes hold two characters and the NUL, so Ivy comes out as Iv and the
  // call still succeeds.
  char id[4], label[3];
  int32_t state = 0;
  EXPECT_TRUE(moderation_entry(0, id, sizeof id, label, sizeof label, nullptr));
  EXPECT_STREQ(id, "i1");
  EXPECT_STREQ(label, "Iv");
  // Index 2 is one past the two entries.
  EXPECT_FALSE(moderation_entry(2, id, sizeof id, label, sizeof label, &state));
  EXPECT_FALSE(moderation_entry(-1, id, sizeof id, label, sizeof label, &state));
}

TEST_F(Moderation, FiveHundredTwelveEntriesAndNoMore) {
  std::string text = "[ignored]\n";
  // Eight lines more than the list holds; the surplus is dropped at load.
  for (int i = 0; i < 520; ++i) text += "id" + std::to_string(i) + " = n\n";
  load_text(text);
  EXPECT_EQ(moderation_count(), MODERATION_MAX_ENTRIES);
  // This text has no header, and a save would add one, so equal bytes prove that nothing was
  // written.
  const std::string before = read(ini());
  moderation_set("newcomer", "x", MODERATION_BLOCKED);
  EXPECT_EQ(moderation_count(), MODERATION_MAX_ENTRIES);
  EXPECT_EQ(moderation_state("newcomer"), 0);
  EXPECT_EQ(read(ini()), before) << "a full list writes nothing";
  moderation_set("id3", "y", MODERATION_BLOCKED);  // a listed one still changes
  EXPECT_EQ(moderation_state("id3"), MODERATION_BLOCKED);
}

TEST_F(Moderation, BlockedIdsAsManyAsFit) {
  moderation_load(dir_.c_str());
  moderation_set("abcd", "", MODERATION_BLOCKED);
  moderation_set("ig", "", MODERATION_IGNORED);
  moderation_set("efgh", "", MODERATION_BLOCKED);
  char buffer[32];
  // Filled with z so that a terminator found below must come from the call and not from a zeroed
  // buffer.
  std::memset(buffer, 'z', sizeof buffer);
  // The result is the full length without the NUL, 4 + 1 + 4 = 9, whatever the buffer holds. Eight
  // bytes have room for abcd but not for ;efgh, and an id is never cut in the middle.
  EXPECT_EQ(moderation_blocked_ids(buffer, 8), 9u);
  EXPECT_STREQ(buffer, "abcd");
  // Ten bytes are the exact fit: nine characters and the NUL.
  EXPECT_EQ(moderation_blocked_ids(buffer, 10), 9u);
  EXPECT_STREQ(buffer, "abcd;efgh");
  // abcd needs five bytes with its NUL, so four give an empty string.
  EXPECT_EQ(moderation_blocked_ids(buffer, 4), 9u);
  EXPECT_STREQ(buffer, "");
  // A null buffer of size 0 asks for the length alone, so a caller can allocate the result plus
  // one.
  EXPECT_EQ(moderation_blocked_ids(nullptr, 0), 9u);
}

TEST_F(Moderation, RemoteTextsCannotAddLines) {
  moderation_load(dir_.c_str());
  moderation_set("victim", "a\n[blocked]\nx = y", MODERATION_IGNORED);
  // Written to the file, most of these would read back as something else: a line break splits the
  // entry, = ends the id early, a leading [, # or ; makes a header or comment, and outer blanks
  // are trimmed. Such ids are refused, not repaired.
  const char* bad_ids[] = {"a\nb", "a\rb", "a=b", "[blocked]", "#c", ";c", " lead", "trail ", "tab\t", "del\x7f"};
  for (const char* id : bad_ids) moderation_set(id, "n", MODERATION_BLOCKED);
  // A label is repaired where an id is refused: each line break became a blank, so the text stays
  // on one line.
  EXPECT_EQ(rows(), (std::vector<Row>{{"victim", "a [blocked] x = y", 1}}));
  moderation_load(dir_.c_str());
  EXPECT_EQ(rows(), (std::vector<Row>{{"victim", "a [blocked] x = y", 1}})) << "one entry after the reload";
}

// In a fresh process (the death test re-runs the binary): changes before
// the first load stay in memory and nothing is written.
TEST_F(Moderation, NothingIsWrittenBeforeTheFirstLoad) {
  // The default style only forks, and the child would inherit a list that earlier tests had
  // already loaded.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child reports through its exit code, because a failed expectation inside it would not
  // reach the parent's results.
  EXPECT_EXIT(
      {
        moderation_set("early", "E", MODERATION_BLOCKED);
        const bool kept = moderation_is_blocked("early");
        const bool refused = moderation_save() == -1;
        const bool unwritten = !std::filesystem::exists("moderation.ini");
        std::exit(kept && refused && unwritten ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(Moderation, NoFolderMeansTheWorkingFolder) {
  write("moderation.ini", "[blocked]\nhere = 1\n");
  moderation_load(nullptr);
  EXPECT_EQ(moderation_state("here"), MODERATION_BLOCKED);
  moderation_load("");
  EXPECT_EQ(moderation_state("here"), MODERATION_BLOCKED);
}

// Injected write and rename failures leave the old file byte for byte,
// remove the temporary file and give -1 (also as root).
int g_fail_step = 0;  // 1 write, 2 rename
// Sets errno and returns a count of 0, as a full disk would; at other steps the real call runs.
size_t failing_fwrite(const void* d, size_t s, size_t n, FILE* f) {
  if (g_fail_step == 1) return errno = ENOSPC, 0;
  return atomic_file_system_calls()->fwrite_call(d, s, n, f);
}
// Both ways of writing are covered, so step 1 fails whichever of them the save uses.
ssize_t failing_write(int fd, const void* d, size_t n) {
  if (g_fail_step == 1) return errno = ENOSPC, -1;
  return atomic_file_system_calls()->write_call(fd, d, n);
}
int failing_rename(const char* a, const char* b) {
  if (g_fail_step == 2) return errno = EXDEV, -1;
  return atomic_file_system_calls()->rename_call(a, b);
}

TEST_F(Moderation, AFailedSaveKeepsTheOldFile) {
  moderation_load(dir_.c_str());
  moderation_set("keep", "Old", MODERATION_BLOCKED);
  const std::string before = read(ini());
  // Starts as a copy of the real table, so the calls not replaced below keep working.
  AtomicFileCalls calls = *atomic_file_system_calls();
  calls.fwrite_call = failing_fwrite;
  calls.write_call = failing_write;
  calls.rename_call = failing_rename;
  for (int step : {1, 2}) {
    SCOPED_TRACE(step);
    g_fail_step = step;
    atomic_file_calls_set(&calls);
    // This set already tries to save and fails, yet the change stays in the list; the explicit
    // save after it shows the -1.
    moderation_set("more", "New", MODERATION_IGNORED);
    EXPECT_EQ(moderation_save(), -1);
    // Null brings the real calls back, which must happen before the entry is removed below, as
    // that removal saves.
    atomic_file_calls_set(nullptr);
    g_fail_step = 0;
    EXPECT_EQ(read(ini()), before);
    EXPECT_EQ(moderation_state("more"), MODERATION_IGNORED) << "the list stays changed in memory";
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{"moderation.ini"})) << "no temporary file left behind";
    // Takes the entry out again with working calls, so the list and file match before when the
    // next step starts.
    moderation_set("more", nullptr, 0);
  }
}

}  // namespace
