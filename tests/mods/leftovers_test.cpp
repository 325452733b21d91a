// Removals and installs cut short: killed at several points, or meeting a
// folder they may not delete, they leave a package listed or gone whole;
// the next start finishes or names the rest, and the same archive installs
// again.
#include "mods/leftovers.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "mods/archives.h"
#include "mods/catalogue.h"
#include "mods/notices.h"
#include "tests/mods/mods_tree.h"

namespace {

using namespace mods;
using mods_tree::feature;
using mods_tree::Tree;
namespace fs = std::filesystem;

constexpr int kFolders = 40, kFilesEach = 100;  // 4,000 files: the packer takes up to 4,096
constexpr uid_t kNobody = 65534;

// Stands in for a program start and may be called repeatedly in one process. It returns the error
// text, empty on success, so that ASSERT_EQ(start(...), "") prints the reason of a failure.
std::string start(const fs::path& root) {
  std::string error;
  return mod_runtime_initialize(root, mods_tree::kGame, mods_tree::kSha, &error) ? "" : error;
}

std::vector<std::string> notices() {
  std::vector<std::string> out;
  for (const ModNotice& n : mod_notices(mod_runtime_state())) out.push_back(n.text);
  return out;
}

// Matches a part of a line, because some notices end in a size that depends on where the cut fell.
bool has_line(const std::vector<std::string>& lines, const std::string& part) {
  for (const std::string& l : lines)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// Entries of the mods root whose name begins with `prefix`.
std::vector<fs::path> named(const fs::path& root, const std::string& prefix) {
  // Tests poll this while a child process changes the folder, so errors go to `ec` and end the
  // walk instead of throwing. A missing root gives an empty list.
  std::vector<fs::path> out;
  std::error_code ec;
  for (fs::directory_iterator it(root, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    if (it->path().filename().native().rfind(prefix, 0) == 0) out.push_back(it->path());
  return out;
}

// Counts through all subfolders, the manifest included; a folder that does not exist counts as 0.
size_t count_files(const fs::path& dir) {
  size_t n = 0;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(dir, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    n += it->is_regular_file();
  return n;
}

// packages/many.files/1.0 with its manifest and kFolders x kFilesEach files
// of `bytes` each; the archive of it beside the root.
fs::path many_files_package(Tree& tree, size_t bytes = 64) {
  const fs::path dir = tree.package("many.files", "1.0", feature("f"));
  const std::string body(bytes, 'x');
  for (int d = 0; d < kFolders; d++) {
    fs::create_directories(dir / ("d" + std::to_string(d)));
    for (int f = 0; f < kFilesEach; f++)
      std::ofstream(dir / ("d" + std::to_string(d)) / ("f" + std::to_string(f) + ".bin"), std::ios::binary) << body;
  }
  std::vector<uint8_t> archive;
  std::string error;
  EXPECT_TRUE(pack_package_directory(dir, archive, &error)) << error;
  // For a root /x/abc the archive is /x/abc.snesmod. Lying outside the root, it survives the
  // clearing of packages/, but each test has to delete it itself.
  const fs::path path = tree.root.parent_path() / (tree.root.filename().native() + ".snesmod");
  std::ofstream(path, std::ios::binary).write((const char*)archive.data(), (std::streamsize)archive.size());
  return path;
}

// Runs `work` in a child and stops it once `cut` holds; then kills it.
// True when the child was stopped with `still` holding (the cut landed
// before the work was done), false when it was done first.
bool kill_when(const std::function<void()>& work, const std::function<bool()>& cut,
               const std::function<bool()>& still) {
  // The child works on a copy of this process's memory, so only what it does on disk is visible
  // here. It leaves through _exit, which runs no destructors or exit handlers that could delete
  // the tree the parent still uses.
  const pid_t pid = fork();
  if (pid == 0) {
    // Ends the child should the work hang, even if the parent is no longer there to kill it.
    alarm(60);
    work();
    _exit(0);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Polls without sleeping, since the state waited for may last only an instant. After 30 seconds
  // it goes on to stop the child anyway, and `still` decides the result.
  while (!cut() && std::chrono::steady_clock::now() < deadline) {
    int st = 0;
    // This call has already reaped the child, so the function must return here rather than signal
    // a pid that no longer belongs to it.
    if (waitpid(pid, &st, WNOHANG) == pid) return false;  // done before the cut
  }
  // The child is frozen before it is judged; otherwise it could finish between the check and the
  // kill. WUNTRACED makes waitpid report a stop. If the child ended first, WIFSTOPPED is false and
  // the cut counts as missed.
  kill(pid, SIGSTOP);
  int st = 0;
  waitpid(pid, &st, WUNTRACED);
  const bool landed = WIFSTOPPED(st) && still();
  kill(pid, SIGKILL);
  // Waits until the child is really gone, so that its open files and locks are released before the
  // caller starts the runtime on the same tree.
  waitpid(pid, &st, 0);
  return landed;
}

// The path of the version folder inside the first removal folder, or an empty path if there is
// none. The path is built, not checked: the folder itself may already be deleted.
fs::path version_in_removal(const fs::path& root) {
  const std::vector<fs::path> r = named(root, ".removing-");
  return r.empty() ? fs::path() : r[0] / "many.files" / "1.0";
}

// Counts only the direct subfolders d0 to d39, so it falls from 40 to 0 as the removal proceeds.
// It is also 0 when no removal folder exists.
size_t folders_left(const fs::path& root) {
  const fs::path v = version_in_removal(root);
  size_t n = 0;
  std::error_code ec;
  for (fs::directory_iterator it(v, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) n += it->is_directory();
  return n;
}

TEST(CutRemoval, KilledAtAnyPointTheNextStartFinishesAndTheArchiveInstallsAgain) {
  struct Point {
    const char* name;
    std::function<bool(const fs::path&)> cut;
  };
  // Each once the version folder is in the removal folder.
  auto moved = [](const fs::path& root) {
    const fs::path v = version_in_removal(root);
    return !v.empty() && fs::exists(v);
  };
  // moved() has to come first in each condition: before the removal begins folders_left() is 0,
  // and "midway" (0 <= 20) would hold at once.
  const Point points[] = {
      {"after the manifest",
       [&](const fs::path& root) { return moved(root) && !fs::exists(version_in_removal(root) / "manifest.toml"); }},
      {"midway", [&](const fs::path& root) { return moved(root) && folders_left(root) <= kFolders / 2; }},
      {"before the last file", [&](const fs::path& root) { return moved(root) && folders_left(root) <= 1; }},
  };
  for (const Point& p : points) {
    SCOPED_TRACE(p.name);
    Tree tree;
    const fs::path archive = many_files_package(tree);
    const fs::path version = tree.root / "packages/many.files/1.0";
    bool landed = false;
    // Where the kill falls depends on timing, and a fast removal can end before the poll sees the
    // state it waits for. A missed attempt is repeated, up to eight times.
    for (int attempt = 0; attempt < 8 && !landed; attempt++) {
      // An earlier attempt that ran to its end removed the package, so it is installed again to
      // have something to cut.
      if (!fs::exists(version)) {
        ASSERT_EQ(start(tree.root), "");
        ASSERT_EQ(provider_install(nullptr, archive.c_str()), 1) << mod_runtime_state().last_error;
      }
      landed = kill_when(
          [&] {
            if (start(tree.root).empty()) provider_remove(nullptr, "many.files", "1.0");
          },
          [&] { return p.cut(tree.root); }, [&] { return moved(tree.root); });
      // Listed whole or gone whole: never a half package in packages/.
      if (fs::exists(version)) {
        // 40 x 100 files and the manifest make 4,001.
        EXPECT_EQ(count_files(version), (size_t)kFolders * kFilesEach + 1);
      }
      if (!landed) {
        // The child's changes never reached this process's runtime state, so a start reads the
        // tree again before the next attempt.
        ASSERT_EQ(start(tree.root), "");
        continue;
      }
      ASSERT_FALSE(fs::exists(version)) << "renamed out before anything is deleted";
      ASSERT_EQ(start(tree.root), "");
      EXPECT_TRUE(has_line(notices(), "finished removing many.files 1.0, cut short before (")) << joined(notices());
      EXPECT_TRUE(named(tree.root, ".removing-").empty());
      EXPECT_EQ(mod_runtime_state().packages.count("many.files"), 0u);
    }
    EXPECT_TRUE(landed) << "the kill never landed during the removal";
    ASSERT_EQ(start(tree.root), "");
    EXPECT_EQ(provider_install(nullptr, archive.c_str()), 1) << mod_runtime_state().last_error;
    EXPECT_EQ(count_files(version), (size_t)kFolders * kFilesEach + 1);
    fs::remove(archive);
  }
}

TEST(CutInstall, KilledWhileUnpackingTheNextStartClearsWhatItLeft) {
  Tree tree;
  const fs::path archive = many_files_package(tree, 4096);  // about 16 MB
  // Building the archive also created the package in the tree; it has to go, or the install would
  // have nothing to do.
  fs::remove_all(tree.root / "packages");
  bool landed = false;
  for (int attempt = 0; attempt < 8 && !landed; attempt++) {
    landed = kill_when(
        [&] {
          if (start(tree.root).empty()) provider_install(nullptr, archive.c_str());
        },
        [&] {
          // More than 100 of the 4,001 files means that the unpacking is well under way but far
          // from done.
          const std::vector<fs::path> s = named(tree.root, ".staging-");
          return !s.empty() && count_files(s[0]) > 100;
        },
        [&] { return !named(tree.root, ".staging-").empty(); });
    EXPECT_FALSE(fs::exists(tree.root / "packages/many.files/1.0") && !landed);
    fs::remove_all(tree.root / "packages");
  }
  ASSERT_TRUE(landed) << "the kill never landed during the unpacking";
  // Checked before the start, so that the empty list afterwards shows that the start did the
  // clearing.
  ASSERT_FALSE(named(tree.root, ".staging-").empty());
  ASSERT_EQ(start(tree.root), "");
  EXPECT_TRUE(has_line(notices(), "cleared what 1 cut-short install left (")) << joined(notices());
  EXPECT_TRUE(named(tree.root, ".staging-").empty());
  EXPECT_EQ(provider_install(nullptr, archive.c_str()), 1) << mod_runtime_state().last_error;
  ASSERT_EQ(start(tree.root), "");
  EXPECT_TRUE(notices().empty()) << "said once: " << joined(notices());
  fs::remove(archive);
}

// What a cut left, as the next start finds it.
TEST(Leftovers, TheStartClearsWhatNoLiveProcessHolds) {
  Tree tree;
  tree.package("kept", "1.0", feature("f"));
  // A removal folder holds package/version below it, and the notice takes its "gone.pkg 2.0" from
  // those two folder names.
  const fs::path removal = tree.root / ".removing-5";
  fs::create_directories(removal / "gone.pkg" / "2.0" / "sub");
  std::ofstream(removal / "gone.pkg" / "2.0" / "sub" / "data.bin") << std::string(3000, 'x');
  fs::create_directories(tree.root / ".staging-7" / "a");
  std::ofstream(tree.root / ".staging-7" / "a" / "b.bin") << std::string(2000000, 'y');
  std::ofstream(tree.root / ".incoming-9.snesmod") << std::string(500000, 'z');
  // Cut before its rename: the package stayed listed; nothing to tell.
  fs::create_directories(tree.root / ".removing-6" / "kept");
  // One an install in another process still holds stays.
  fs::create_directories(tree.root / ".staging-8");
  std::ofstream(tree.root / ".staging-8" / "live.bin") << "x";
  {
    // The lock lasts to the end of this block and so covers the start below, which runs in the
    // same process and must respect it as well.
    const FolderLock live(tree.root / ".staging-8");
    ASSERT_TRUE(live.held());
    const pid_t pid = fork();
    // The status is inverted: the child exits with 0 when it could not get the lock.
    if (pid == 0) _exit(FolderLock(tree.root / ".staging-8").held() ? 1 : 0);
    int st = 0;
    waitpid(pid, &st, 0);
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "another process sees the lock";
    ASSERT_EQ(start(tree.root), "");
  }
  const std::vector<std::string> lines = notices();
  // .staging-7 and .incoming-9.snesmod count as two installs: 2,000,000 + 500,000 bytes are 2.5
  // MB. The 3,000 bytes of gone.pkg are 3 KB. The empty .removing-6/kept, without a version
  // folder, and the locked .staging-8 add no line.
  EXPECT_EQ(lines, (std::vector<std::string>{"cleared what 2 cut-short installs left (2.5 MB given back)",
                                             "finished removing gone.pkg 2.0, cut short before (3 KB given back)"}));
  EXPECT_FALSE(fs::exists(removal));
  EXPECT_FALSE(fs::exists(tree.root / ".removing-6"));
  EXPECT_FALSE(fs::exists(tree.root / ".staging-7"));
  EXPECT_FALSE(fs::exists(tree.root / ".incoming-9.snesmod"));
  EXPECT_TRUE(fs::exists(tree.root / ".staging-8" / "live.bin"));
  EXPECT_EQ(mod_runtime_state().packages.count("kept"), 1u);
  // The shipped root is never written.
  Tree shipped;
  fs::create_directories(shipped.root / ".staging-1");
  std::string error;
  ASSERT_TRUE(mod_runtime_initialize(tree.root, mods_tree::kGame, mods_tree::kSha, &error, shipped.root)) << error;
  EXPECT_TRUE(fs::exists(shipped.root / ".staging-1"));
}

TEST(Leftovers, AFolderWithoutAManifestNeverBlocksAnInstall) {
  Tree tree;
  const fs::path archive = many_files_package(tree);
  const fs::path version = tree.root / "packages/many.files/1.0";
  fs::remove(version / "manifest.toml");  // as an older cut removal left it
  std::ofstream(version / "stale.bin") << "old";
  ASSERT_EQ(start(tree.root), "");
  EXPECT_EQ(mod_runtime_state().packages.count("many.files"), 0u);
  // The unlisted folder is replaced as a whole, not unpacked over: stale.bin, which is not in the
  // archive, must be gone afterwards.
  ASSERT_EQ(provider_install(nullptr, archive.c_str()), 1) << mod_runtime_state().last_error;
  EXPECT_TRUE(fs::exists(version / "manifest.toml"));
  EXPECT_FALSE(fs::exists(version / "stale.bin"));
  EXPECT_TRUE(named(tree.root, ".removing-").empty());
  EXPECT_EQ(mod_runtime_state().packages.count("many.files"), 1u);
  // A listed one still does.
  EXPECT_EQ(provider_install(nullptr, archive.c_str()), 0);
  EXPECT_NE(mod_runtime_state().last_error.find("many.files 1.0 is already installed"), std::string::npos);
  fs::remove(archive);
}

// `fn` as an ordinary user (root may delete anything): for root in a child
// as nobody, with the tree given to nobody.
bool as_ordinary_user(const fs::path& tree, const std::function<bool()>& fn) {
  if (geteuid() != 0) return fn();
  // lchown changes a symlink itself and not its target. If ownership cannot be handed over, the
  // result is false and the calling test fails.
  for (fs::recursive_directory_iterator it(tree), end; it != end; ++it)
    if (::lchown(it->path().c_str(), kNobody, kNobody) != 0) return false;
  if (::chown(tree.c_str(), kNobody, kNobody) != 0) return false;
  const pid_t pid = fork();
  if (pid == 0) {
    alarm(30);
    // The group goes first, because after giving up the root user id the process may no longer
    // change its groups. Setting the real, effective and saved ids leaves no way back to root.
    if (setresgid(kNobody, kNobody, kNobody) != 0 || setresuid(kNobody, kNobody, kNobody) != 0) _exit(2);
    _exit(fn() ? 0 : 1);
  }
  // Only the exit status comes back from the child. `fn` must therefore inspect the runtime state
  // itself and print its own messages, as a gtest failure recorded in the child would not reach
  // this process.
  int st = 0;
  return waitpid(pid, &st, 0) == pid && WIFEXITED(st) && WEXITSTATUS(st) == 0;
}

TEST(ReadOnlyFolder, ARemovalThatMeetsOneNamesItAndLeavesThePackageListedWhole) {
  Tree tree;
  const fs::path version = tree.package("locked.pkg", "1.0", feature("f"));
  fs::create_directories(version / "art");
  std::ofstream(version / "art" / "a.png") << "png";
  std::ofstream(version / "z.bin") << "z";
  ::chmod((version / "art").c_str(), 0555);
  // With mode 0555 the art folder can be read but no entry in it deleted: that takes write
  // permission on the folder, whatever the mode of the file.
  const bool ok = as_ordinary_user(tree.root, [&] {
    if (!start(tree.root).empty()) return false;
    if (provider_remove(nullptr, "locked.pkg", "1.0") != 0) return false;
    const ModRuntimeState& s = mod_runtime_state();
    // The refusal names the folder that blocks the removal, not the file in it.
    const std::string want = "Cannot remove locked.pkg 1.0: " + (version / "art").native() +
                             ": Permission denied. Nothing was removed.";
    if (s.last_error != want) {
      std::fprintf(stderr, "got: %s\nwant: %s\n", s.last_error.c_str(), want.c_str());
      return false;
    }
    return s.packages.count("locked.pkg") == 1;
  });
  ::chmod((version / "art").c_str(), 0755);
  EXPECT_TRUE(ok);
  // The three are the manifest, art/a.png and z.bin. Not even z.bin, which could have been
  // deleted, may be missing.
  EXPECT_EQ(count_files(version), 3u) << "nothing deleted";
  EXPECT_TRUE(named(tree.root, ".removing-").empty());
}

TEST(ReadOnlyFolder, TheNextStartNamesWhatItCannotDelete) {
  Tree tree;
  // Laid out as a removal that was cut after its rename, with a folder inside that cannot be
  // emptied.
  const fs::path stuck = tree.root / ".removing-3" / "locked.pkg" / "1.0" / "art";
  fs::create_directories(stuck);
  std::ofstream(stuck / "a.png") << std::string(1500, 'p');
  ::chmod(stuck.c_str(), 0555);
  const bool ok = as_ordinary_user(tree.root, [&] {
    if (!start(tree.root).empty()) return false;
    const std::vector<std::string> lines = notices();
    // Here the file that could not be deleted is named, and its 1,500 bytes are reported as 1 KB.
    const std::string want = "cannot finish removing locked.pkg 1.0: " + (stuck / "a.png").native() +
                             ": Permission denied; 1 KB stay in " + (tree.root / ".removing-3").native();
    if (lines != std::vector<std::string>{want}) {
      std::fprintf(stderr, "got: %s\nwant: %s\n", joined(lines).c_str(), want.c_str());
      return false;
    }
    return true;
  });
  ::chmod(stuck.c_str(), 0755);
  EXPECT_TRUE(ok);
  // As root, the start above ran in a child, so this process has not yet started on the tree.
  if (geteuid() == 0) {
    // Once it can be deleted, the next start finishes it.
    ASSERT_EQ(start(tree.root), "");
    EXPECT_EQ(notices(), (std::vector<std::string>{"finished removing locked.pkg 1.0, cut short before (1 KB given back)"}));
    EXPECT_FALSE(fs::exists(tree.root / ".removing-3"));
  }
}

}  // namespace
