// Every file a user (or another program) can put in place, read before or
// while the game runs, refuses what is not a regular file: a FIFO (whose
// open would wait for a writer), a link to /dev/zero (endless bytes) and a
// folder; and a file larger than its format can need. Each reader runs in a child that must come back; a reader that
// blocks holds the test until its own timeout.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "host/base/host_paths.h"
#include "host/base/session_log.h"
#include "host/capture/capture.h"
#include "host/config/keybinds.h"
#include "host/base/rom_id.h"
#include "host/loop/input_script_cmd.h"
#include "launcher/model/identity.h"
#include "launcher/model/media_files.h"
#include "launcher/model/saves.h"
#include "launcher/shell/config_schema.h"
#include "tests/host/host_test_util.h"

namespace {

using NotRegularFiles = HostTempDir;

// A zero-filled launcher model (the record is large), freed at scope end.
struct Model {
  LauncherModel* m = (LauncherModel*)std::calloc(1, sizeof(LauncherModel));
  ~Model() { std::free(m); }
};

enum class Kind { fifo, zero_link, folder, oversized };

// An oversized file is sparse: one byte more than the reader takes.
void make(Kind kind, const std::string& path, uint64_t limit) {
  switch (kind) {
    case Kind::oversized:
      HostTempDir::write(path, "");
      ASSERT_EQ(truncate(path.c_str(), (off_t)limit + 1), 0) << path;
      break;
    case Kind::fifo: ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << path; break;
    case Kind::zero_link: ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0) << path; break;
    case Kind::folder: ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << path; break;
  }
}

// Runs fn in a child with stdout and stderr in files; its result (true: the
// reader went on as it should) is the exit status.
struct Child {
  bool ok = false;
  std::string out, err;
};
Child run_child(const std::string& dir, const std::function<bool()>& fn) {
  const std::string out = dir + "/child.out", err = dir + "/child.err";
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    alarm(10);  // a child left blocked ends even outside the test runner
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(o, 1);
    dup2(e, 2);
    close(o);
    close(e);
    const bool ok = fn();
    std::fflush(nullptr);
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  Child c;
  c.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  c.out = HostTempDir::read(out);
  c.err = HostTempDir::read(err);
  return c;
}

TEST_F(NotRegularFiles, EveryReaderRefusesAndGoesOn) {
  struct Reader {
    const char* what;
    const char* name;  // the file, in the test folder
    uint64_t limit;    // the most bytes the format can need
    // The reader, given the file's path; true when it went on with its
    // defaults (or without the file).
    bool (*read)(const std::string& path);
    // What stderr says, given the path and the reason.
    std::string (*says)(const std::string& path, const std::string& why);
  } readers[] = {
      {"keybinds.ini", "keybinds.ini", 64 * 1024,
       [](const std::string& path) {
         keybinds_load((path.substr(0, path.rfind('/')) + "/game").c_str());
         return keybinds_get(1, 0) == 27 && keybinds_get(2, 11) == 79;
       },
       [](const std::string& p, const std::string& why) {
         return "[Keybinds] " + p + ": " + why + "; using the default keys\n";
       }},
      {"logging.ini", "logging.ini", 64 * 1024,
       [](const std::string&) {
         unsetenv("QUILLON_LOG_CONSOLE");
         session_log_open("quillon", nullptr);
         return true;
       },
       [](const std::string& p, const std::string& why) { return "[quillon] " + p + ": " + why + "\n"; }},
      {"rom.cfg of the game", "rom.cfg", 64 * 1024,
       [](const std::string&) {
         char image[HOST_PATH_MAX] = "x";
         return !rom_cfg_read(image, sizeof image) && image[0] == 0;
       },
       [](const std::string& p, const std::string& why) { return "[Launcher] " + p + ": " + why + "\n"; }},
      {"rom.cfg of the launcher", "rom.cfg", 64 * 1024,
       [](const std::string&) {
         char image[1024] = "x";
         return !launcher_read_saved_path("rom.cfg", image, sizeof image) && image[0] == 0;
       },
       [](const std::string& p, const std::string& why) { return "[Launcher] " + p + ": " + why + "\n"; }},
      {"--script", "commands.txt", 16u << 20,
       [](const std::string& path) {
         script_load(path.c_str());
         return script_ports() == 0;
       },
       [](const std::string& p, const std::string& why) { return "script: cannot open '" + p + "': " + why + "\n"; }},
      {"--input-script", "pads.txt", 16u << 20,
       [](const std::string& path) {
         CaptureOptions o = {};
         o.script_path = path.c_str();
         o.from = o.to = o.exit_frame = -1;
         return !capture_start(&o) && capture_failed() && !input_script_has_entries();
       },
       [](const std::string& p, const std::string& why) { return "input-script: cannot open '" + p + "': " + why + "\n"; }},
      {"launcher-window.ini", "launcher-window.ini", 64 * 1024,
       [](const std::string& path) {
         int w = 0, h = 0;
         return !launcher_window_ini_read(path.c_str(), &w, &h) && w == LAUNCHER_WINDOW_DEFAULT_WIDTH &&
                h == LAUNCHER_WINDOW_DEFAULT_HEIGHT;
       },
       [](const std::string& p, const std::string& why) { return "[launcher] " + p + ": " + why + "\n"; }},
      // The launcher's game image: shown as unreadable, with the reason.
      {"the launcher's game image", "game.sfc", LAUNCHER_IMAGE_READ_LIMIT,
       [](const std::string& path) {
         Model model;
         launcher_set_game_image(model.m, path.c_str());
         std::fprintf(stderr, "%s\n", model.m->verdict_message);
         return model.m->game_image_chosen && model.m->game_image_verdict == LAUNCHER_IMAGE_UNREADABLE &&
                model.m->sha256_text[0] == 0;
       },
       [](const std::string&, const std::string& why) {
         return why == "too large" ? std::string("This file is too large to be a ROM.\n")
                                   : "This file could not be read: " + why + ".\n";
       }},
      // The reader of the ROM patch and the password record.
      {"a ROM patch", "fix.ips", LAUNCHER_IMAGE_READ_LIMIT,
       [](const std::string& path) {
         uint8_t* data = nullptr;
         size_t size = 0;
         const char* why = nullptr;
         const bool read = launcher_read_user_file(path.c_str(), &data, &size, &why);
         std::fprintf(stderr, "%s: %s\n", path.c_str(), why);
         return !read && !data && size == 0 && !launcher_read_whole_file(path.c_str(), &data, &size);
       },
       [](const std::string& p, const std::string& why) { return p + ": " + why + "\n"; }},
      {"the password record", "pass.srm", LAUNCHER_IMAGE_READ_LIMIT,
       [](const std::string& path) {
         Model model;
         model.m->password_save_path = path.c_str();
         std::strcpy(model.m->password_text, "stale");
         launcher_load_password(model.m);
         std::fprintf(stderr, "password: '%s'\n", model.m->password_text);
         return model.m->password_text[0] == 0;
       },
       [](const std::string&, const std::string&) { return std::string("password: ''\n"); }},
  };
  const struct {
    Kind kind;
    const char* what;
    const char* why;
  } kinds[] = {{Kind::fifo, "FIFO", "not a regular file"},
               {Kind::zero_link, "link to /dev/zero", "not a regular file"},
               {Kind::folder, "folder", "a directory"},
               {Kind::oversized, "file beyond what the format holds", "too large"}};
  for (const Reader& r : readers) {
    for (const auto& k : kinds) {
      SCOPED_TRACE(std::string(r.what) + " as a " + k.what);
      const std::string file = path(r.name);
      make(k.kind, file, r.limit);
      const Child c = run_child(dir_, [&] { return r.read(file); });
      EXPECT_TRUE(c.ok) << c.err;
      EXPECT_NE(c.err.find(r.says(file, k.why)), std::string::npos) << c.err;
      // What the user put there is left as it was.
      struct stat st;
      ASSERT_EQ(lstat(file.c_str(), &st), 0);
      EXPECT_EQ(S_ISFIFO(st.st_mode), k.kind == Kind::fifo);
      EXPECT_EQ(S_ISLNK(st.st_mode), k.kind == Kind::zero_link);
      EXPECT_EQ(S_ISDIR(st.st_mode), k.kind == Kind::folder);
      if (k.kind == Kind::oversized) {
        EXPECT_EQ((uint64_t)st.st_size, r.limit + 1);
      }
      if (k.kind == Kind::folder)
        rmdir(file.c_str());
      else
        unlink(file.c_str());
    }
  }
}

}  // namespace
