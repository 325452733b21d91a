/*
 * Checks the one-key rewrite of a settings file, ini_set_key, by comparing whole files byte for
 * byte before and after. The table covers where a key is found or inserted and which line ends it
 * takes; the other tests cover saves that must be refused, where the file has to stay as it was.
 * Refusals are reported on stderr and remembered by the write_failure functions. That memory
 * outlives a single call, so tests that check the message clear it first.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "host/base/write_failure.h"
#include "input/ini_edit.h"
#include "launcher/record/launcher_model.h"
#include "input_test_util.h"
#include "tests/support/full_disk.h"

namespace {

using IniEdit = InputTempDir;

// One rewrite: the full file text before and after, with the name printed when they differ. The
// texts are compared exactly, so a changed blank line or line end fails the case.
struct SetCase {
  const char* name;
  std::string before;
  const char* section;
  const char* key;
  std::string value;
  std::string after;
};

// A change that cannot be written is told once for its file and reason,
// however many keys the save sets, and kept for the launcher to show.
TEST_F(IniEdit, AKeyThatCannotBeWrittenIsToldOnceWithItsReason) {
  write_failure_clear();
  const std::string file = path("no/such/folder/config.ini");
  testing::internal::CaptureStderr();
  // Both calls fail on the same file for the same reason though section and key differ, so stderr
  // must hold exactly one line.
  ini_set_key(file.c_str(), "Graphics", "WindowScale", "3");
  ini_set_key(file.c_str(), "Sound", "Volume", "50");
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string line = "Changes were not saved: could not write " + file + " (No such file or directory)";
  EXPECT_EQ(err, line + "\n");
  EXPECT_EQ(std::string(write_failure_last()), line);
  write_failure_clear();
}

TEST_F(IniEdit, SetKeyTable) {
  // A written line is cut at 767 characters: "Key = " takes 6 of them, which leaves 761 of these
  // 800.
  const std::string long_value(800, 'v');
  // A replaced line is written anew as "key = value" in the caller's spelling, so "deadzone=3"
  // becomes "Deadzone = 7". A new key goes after the last line of its section that is not blank,
  // which keeps the blank lines before the next header. A lone carriage return ends a line as
  // well: in the mixed case y changes and z after it is kept.
  const SetCase cases[] = {
      {"crlf lines keep their ends", "[A]\r\nx = 1\r\ny = 2\r\n", "A", "y", "3", "[A]\r\nx = 1\r\ny = 3\r\n"},
      {"a new key takes the file's crlf", "[A]\r\nx = 1\r\n\r\n[B]\r\n", "A", "z", "3",
       "[A]\r\nx = 1\r\nz = 3\r\n\r\n[B]\r\n"},
      {"a new section takes the file's crlf", "\xEF\xBB\xBF[A]\r\nx = 1\r\n", "KeyMap", "Pause", "P",
       "\xEF\xBB\xBF[A]\r\nx = 1\r\n\r\n[KeyMap]\r\nPause = P\r\n"},
      {"mixed ends stay as they were", "[A]\nx = 1\r\ny = 2\rz = 0\n", "A", "y", "3", "[A]\nx = 1\r\ny = 3\rz = 0\n"},
      {"a last line without an end gets the file's", "[A]\r\nx = 1", "A", "y", "2", "[A]\r\nx = 1\r\ny = 2\r\n"},
      {"an untouched last line keeps its missing end", "[A]\r\nx = 1\r\n[B]\r\nw = 0", "A", "y", "2",
       "[A]\r\nx = 1\r\ny = 2\r\n[B]\r\nw = 0"},
      {"a changed last line keeps its missing end", "[A]\r\nx = 1", "A", "x", "2", "[A]\r\nx = 2"},
      {"commented key replaced in place", "[Pad]\nA = 1\n# Deadzone = 5\nB = 2\n", "Pad", "Deadzone", "7",
       "[Pad]\nA = 1\nDeadzone = 7\nB = 2\n"},
      {"active key wins over the comment", "[Pad]\n# Deadzone = 5\ndeadzone=3\n", "Pad", "Deadzone", "7",
       "[Pad]\n# Deadzone = 5\nDeadzone = 7\n"},
      {"header with blanks, case and comment", "[Other]\nq = 1\n  [gamepadmap] ; note\nTurbo = L3\n", "GamepadMap",
       "Turbo", "R3", "[Other]\nq = 1\n  [gamepadmap] ; note\nTurbo = R3\n"},
      {"prefix key untouched", "[GamepadMap]\nControlsP2 = a\ncontrols=b\n", "GamepadMap", "Controls", "c",
       "[GamepadMap]\nControlsP2 = a\nControls = c\n"},
      {"before trailing empty lines", "[A]\nx = 1\n\n\n[B]\ny = 2\n", "A", "z", "3", "[A]\nx = 1\nz = 3\n\n\n[B]\ny = 2\n"},
      {"only inside the section", "[A]\nx = 1\n[B]\nx = 2\n", "B", "x", "9", "[A]\nx = 1\n[B]\nx = 9\n"},
      {"missing section after text", "[A]\nx = 1", "KeyMap", "Pause", "P", "[A]\nx = 1\n\n[KeyMap]\nPause = P\n"},
      {"missing section after empty line", "[A]\nx = 1\n\n", "KeyMap", "Pause", "P",
       "[A]\nx = 1\n\n[KeyMap]\nPause = P\n"},
      {"empty file", "", "KeyMap", "Reset", "Ctrl+R", "[KeyMap]\nReset = Ctrl+R\n"},
      {"empty section at the end", "[A]\n", "A", "k", "v", "[A]\nk = v\n"},
      {"blank section stays after its header", "[A]\n  \n[B]\n", "A", "k", "v", "[A]\nk = v\n  \n[B]\n"},
      {"a byte-order mark stays before the section it finds", "\xEF\xBB\xBF[A]\nx = 1\n", "A", "x", "2",
       "\xEF\xBB\xBF[A]\nx = 2\n"},
      {"800-character value", "[A]\n", "A", "Key", long_value, "[A]\nKey = " + std::string(767 - 6, 'v') + "\n"},
  };
  for (const SetCase& c : cases) {
    // The same file is overwritten for each case, so nothing carries over from the one before.
    write(path("f.ini"), c.before);
    ini_set_key(path("f.ini").c_str(), c.section, c.key, c.value.c_str());
    EXPECT_EQ(read(path("f.ini")), c.after) << c.name;
  }
}

TEST_F(IniEdit, NullValueAndMissingFile) {
  // A null value is written as an empty one, and the missing file is created together with its
  // section.
  ini_set_key(path("new.ini").c_str(), "S", "k", nullptr);
  EXPECT_EQ(read(path("new.ini")), "[S]\nk = \n");
}

// A settings file rewritten in place (its folder takes no temporary file)
// on a full disk: the change is refused with the disk's reason and the file
// is left whole, not cut to what fitted.
TEST_F(IniEdit, AFullDiskLeavesTheFileWholeAndSaysSo) {
  // 4,090 bytes: within one page of the disk, which the longer text leaves.
  std::string old = "[KeyMap]\nPause = P\n";
  for (int i = 0; old.size() < 4000; ++i) old += "# note " + std::to_string(i) + "\n";
  // The 24 is the length of the [Video] section with its key, and the 1 is the newline that ends
  // the row of # signs. The loop stops between 4,000 and 4,010 bytes, so 55 to 65 signs remain to
  // be added and the count cannot go below zero.
  old += std::string(4090 - 24 - old.size() - 1, '#') + "\n[Video]\nWindowScale = 3\n";
  ASSERT_EQ(old.size(), 4090u);
  // The callback answers with an empty string on success, or with words that name the step that
  // went wrong.
  EXPECT_FULL_DISK_OK(full_disk::run(path("disk"), 64 * 1024, [&](const std::string& disk) -> std::string {
    const std::string folder = disk + "/locked", file = folder + "/c.ini";
    mkdir(folder.c_str(), 0755);
    // The file must be in place before the disk is filled and the folder closed, as neither would
    // leave room for it afterwards.
    write(file, old);
    if (!full_disk::fill(disk)) return "the disk did not fill";
    // Mode 0555 keeps a temporary file out of the folder while 0666 still lets the file itself be
    // opened for writing. Root is not bound by such modes, so the step also depends on obey_modes.
    if (chmod(file.c_str(), 0666) != 0 || chmod(folder.c_str(), 0555) != 0 || !full_disk::obey_modes())
      return "the folder could not be closed to new files";
    write_failure_clear();
    testing::internal::CaptureStderr();
    // Replacing the one-character value with 600 characters takes the text from 4,090 to 4,689
    // bytes, past the 4,096 of one page.
    ini_set_key(file.c_str(), "KeyMap", "Pause", std::string(600, 'x').c_str());
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string told = write_failure_last();
    if (told != "Changes were not saved: could not write " + file + " (No space left on device)")
      return "told: " + told + " / " + err;
    // Checked after the message: a correct report is not enough if the old text was cut on the
    // way.
    if (read(file) != old) return "the file changed (" + std::to_string(read(file).size()) + " bytes)";
    return "";
  }));
}

// A file written in an encoding the reader does not take is never replaced
// by the one key: it is left byte for byte, and the reason is told once.
TEST_F(IniEdit, AUtf16FileIsLeftAsItIsAndTheReasonTold) {
  struct Case {
    const char* name;
    // The lengths are given because the texts hold NUL bytes, at which a plain C string would end.
    // The literals are split before the digit 1, since "\01" would be read as one octal escape.
    std::string bytes;
    // The encoding expected in the message. The little-endian UTF-32 mark begins with the same two
    // bytes as the UTF-16 one, so the reader has to look beyond those two to tell them apart.
    const char* words;
  } cases[] = {
      {"le.ini", std::string("\xFF\xFE[\0A\0]\0\r\0\n\0x\0=\0" "1\0", 18), "UTF-16 (little-endian) text"},
      {"be.ini", std::string("\xFE\xFF\0[\0A\0]\0\n\0x\0=\0" "1", 16), "UTF-16 (big-endian) text"},
      // Without a byte-order mark: a NUL in every second byte says it.
      {"le-bare.ini", std::string("[\0A\0]\0\r\0\n\0x\0=\0" "1\0", 16), "UTF-16 (little-endian) text"},
      {"be-bare.ini", std::string("\0[\0A\0]\0\n\0x\0=\0" "1", 14), "UTF-16 (big-endian) text"},
      {"le32.ini", std::string("\xFF\xFE\0\0[\0\0\0A\0\0\0]\0\0\0", 16), "UTF-32 (little-endian) text"},
      {"be32.ini", std::string("\0\0\xFE\xFF\0\0\0[\0\0\0A\0\0\0]", 16), "UTF-32 (big-endian) text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_failure_clear();
    write(path(c.name), c.bytes);
    testing::internal::CaptureStderr();
    ini_set_key(path(c.name).c_str(), "A", "x", "2");
    // A second key in another section meets the same refusal and must add no second line to
    // stderr.
    ini_set_key(path(c.name).c_str(), "KeyMap", "Pause", "P");
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string line = "Settings cannot be saved: " + path(c.name) + " could not be read whole (" + c.words +
                             ", which this program does not read), so it is left as it is";
    EXPECT_EQ(err, line + "\n");
    EXPECT_EQ(write_failure_last(), line);
    EXPECT_EQ(read(path(c.name)), c.bytes);
  }
}

// In a folder open to every user (as /tmp), a link another user made to a
// file of this user's is neither read nor written through by the settings
// reader and the one-key rewrite, whatever the kernel's protected-links
// setting; the user's own link there is.
TEST_F(IniEdit, AnotherUsersLinkInASharedFolderIsNeitherReadNorWrittenThrough) {
  if (geteuid() != 0) GTEST_SKIP() << "a link of another user's needs root";
  const std::string shared = path("shared");
  ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
  // The mode is set again because mkdir applies the umask, which could take away the write bits
  // that make the folder shared.
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  write(path("notes"), "[KeyMap]\nprivate\n");
  ASSERT_EQ(symlink(path("notes").c_str(), (shared + "/theirs.ini").c_str()), 0);
  // lchown changes the owner of the link itself; chown would follow it and give away the notes
  // file instead.
  ASSERT_EQ(lchown((shared + "/theirs.ini").c_str(), 65534, 65534), 0);
  ASSERT_EQ(symlink(path("notes").c_str(), (shared + "/mine.ini").c_str()), 0);
  size_t n = 7;
  EXPECT_EQ(read_text_file((shared + "/theirs.ini").c_str(), &n), nullptr);
  testing::internal::CaptureStderr();
  ini_set_key((shared + "/theirs.ini").c_str(), "KeyMap", "Fullscreen", "F5");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("a link another user made in a folder other users can write"), std::string::npos) << err;
  // The target must be unchanged too, as a write through the link would have landed in it.
  EXPECT_EQ(read(path("notes")), "[KeyMap]\nprivate\n");
  char* text = read_text_file((shared + "/mine.ini").c_str(), &n);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text, n), "[KeyMap]\nprivate\n");
  // The text comes from the heap and belongs to the caller.
  free(text);
  write_failure_clear();
}

TEST(IniEditHelpers, LineTests) {
  EXPECT_TRUE(ini_line_has_key("  Deadzone   = 5", "deadzone", 0));
  EXPECT_FALSE(ini_line_has_key("DeadzoneP2 = 5", "Deadzone", 0));
  EXPECT_FALSE(ini_line_has_key("# Deadzone = 5", "Deadzone", 0));
  // With a last argument of 1 a commented-out key matches as well; an equals sign is needed either
  // way.
  EXPECT_TRUE(ini_line_has_key("#Deadzone=5", "Deadzone", 1));
  EXPECT_FALSE(ini_line_has_key("Deadzone 5", "Deadzone", 1));
  // An array and not a literal, because trim_line gets a writable buffer.
  char buf[] = " \t a b \t\r ";
  EXPECT_STREQ(trim_line(buf), "a b");
  EXPECT_TRUE(text_equal_nocase("KeyMap", "keymap"));
  EXPECT_FALSE(text_equal_nocase("KeyMap", "keymaps"));
  // The first three characters of the left text are compared with the whole of the right one, so
  // the x does not count.
  EXPECT_TRUE(text_equal_nocase_n("KEYx", 3, "key"));
  char small[4] = "zzz";
  // Four bytes hold three characters and the terminator. A null source gives an empty text, and a
  // null destination must be survived.
  copy_bounded(small, sizeof small, "abcdef");
  EXPECT_STREQ(small, "abc");
  copy_bounded(small, sizeof small, nullptr);
  EXPECT_STREQ(small, "");
  copy_bounded(nullptr, 4, "x");
  // Starts away from zero so that the check below proves a failed read resets the size.
  size_t n = 7;
  EXPECT_EQ(read_text_file("/nonexistent/file", &n), nullptr);
  EXPECT_EQ(n, 0u);
}

}  // namespace
