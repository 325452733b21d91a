// A fake project tree for the local rebuild's later steps: the generator
// script and the root marker in place, found through the project-root
// variable, fake tools on the sealed PATH with the system's find and
// touch linked beside them.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "launcher/record/launcher_model.h"
#include "tests/modcore/rebuild_env.h"

namespace rebuild_test {

inline std::vector<std::string> read_lines(const fs::path& path) {
  std::istringstream in(read_file(path));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

class RebuildProject : public RebuildEnv {
 protected:
  void SetUp() override {
    RebuildEnv::SetUp();
    root = dir / "project";
    write_file(root / "quillon/quillon_cli.py", "# the generator\n");
    write_file(root / "recomp/bank00.cfg", "bank 0\n");
    setenv("QUILLON_PROJECT_ROOT", root.c_str(), 1);
    fake_compiler_and_tools();
    for (const char* tool : {"find", "touch"}) fs::create_symlink(fs::path("/usr/bin") / tool, bin / tool);
  }

  void add_generated_sources() { write_file(root / "src/gen/dispatch_v2.c", "/* generated */\n"); }

  // Records its arguments one a line, prints `output` on stdout and a line
  // on stderr, and exits with `status`.
  void fake_python(const std::string& output, int status = 0) {
    write_file(dir / "python_out.txt", output);
    fake("python3", "/usr/bin/printf '%s\\n' \"$@\" > " + quoted(python_args()) + "\n/bin/cat " +
                        quoted(dir / "python_out.txt") + "\necho 'generator stderr' >&2\nexit " +
                        std::to_string(status));
  }
  fs::path python_args() const { return dir / "python_args.txt"; }

  // Appends each run's arguments, '|' after each, as one line. Configuring
  // writes CMakeCache.txt into the -B folder; building copies
  // `binary_source` (when given) to the build folder's `binary_name`.
  void fake_cmake(const fs::path& binary_source = {}, int build_status = 0, int configure_status = 0,
                  const std::string& binary_name = "program", const fs::path& where = {}) {
    const std::string copy =
        binary_source.empty() ? ":" : "/bin/cp " + quoted(binary_source) + " \"$2/" + binary_name + "\"";
    const std::string body =
        "/usr/bin/printf '%s|' \"$@\" >> " + quoted(cmake_args()) + "\necho >> " + quoted(cmake_args()) +
        "\ncase \"$1\" in\n"
        "  -S) while [ $# -gt 0 ]; do [ \"$1\" = -B ] && b=\"$2\"; shift; done\n"
        "      echo '-- Configuring done'; echo '# cache' > \"$b/CMakeCache.txt\"; exit " +
        std::to_string(configure_status) +
        " ;;\n"
        "  --build) echo '[1/1] Linking C executable'; " +
        copy + "; exit " + std::to_string(build_status) + " ;;\nesac\n";
    if (where.empty())
      fake("cmake", body);
    else
      write_file(where, "#!/bin/sh\n" + body, 0755);
  }
  fs::path cmake_args() const { return dir / "cmake_args.txt"; }

  fs::path root;
  LauncherHostConfig config{};
  Progress progress;
};

}  // namespace rebuild_test
