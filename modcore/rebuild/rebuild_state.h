// What the local rebuild's steps share: the descriptor a title hands in, the
// one process-wide rebuild state, small path and text helpers, finding the
// project tree, and the private environment every tool run gets.
//
// C-style on purpose: fixed buffers filled with snprintf, results true or
// false, no exceptions and no locks. The steps run one at a time (the
// launcher's job thread, or its main thread while it opens).
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace modcore {

// Progress of a rebuild step: the text names the step (may be null), the
// fraction runs from 0 to 1, and -1 means the report carries no fraction.
typedef void (*RebuildProgressFn)(void* user, const char* text, float fraction);

// Every text may be null or empty, which selects the default named beside it.
struct CodegenDescriptor {
  const char* game_name;          // "Game"
  const char* project_root_env;   // "QUILLON_PROJECT_ROOT"
  const char* build_dir_env;      // "QUILLON_BUILD_DIR"
  const char* force_setup_env;    // "QUILLON_FORCE_SETUP"
  const char* cli_script;         // "quillon/quillon_cli.py", relative to the root
  const char* root_marker;        // "recomp/bank00.cfg", relative to the root
  const char* cfg_dir;            // "recomp"
  const char* out_dir;            // "src/gen"
  const char* funcs_h;            // "recomp/funcs.h" when null; empty passes none
  const char* generated_marker;   // "src/gen/dispatch_v2.c", relative to the root
  const char* build_subdir;       // "build"
  const char* build_target;       // required
  const char* binary_name;        // required
  const char* expected_crc32;     // passed to the generator when non-empty
  const char* expected_sha256;    // passed to the generator when non-empty
  int cfg_roots;                  // pass the generator's configuration-roots switch
  const char* rebuild_description;
  const char* generate_description;
};

extern const char* const kDefaultGameName;
extern const char* const kDefaultProjectRootEnv;
extern const char* const kDefaultBuildDirEnv;
extern const char* const kDefaultForceSetupEnv;
extern const char* const kDefaultCliScript;
extern const char* const kDefaultRootMarker;
extern const char* const kDefaultCfgDir;
extern const char* const kDefaultOutDir;
extern const char* const kDefaultFuncsH;
extern const char* const kDefaultGeneratedMarker;
extern const char* const kDefaultBuildSubdir;

// The environment the rebuild's tools run in: the process environment as
// it was when the toolchain was last located, with PATH and
// MORVANE_TOOLCHAIN_DIR replaced. Kept apart from the process environment
// because the search runs on the launcher's job thread while the main
// thread's SDL and OpenGL read `environ`.
struct ToolEnvironment {
  bool built = false;
  std::vector<std::string> entries;  // "NAME=value"
  std::vector<char*> pointers;       // into entries, null-terminated
};

struct RebuildState {
  CodegenDescriptor descriptor;
  bool tree_available;
  bool funcs_h_enabled;
  bool cfg_roots;
  char cfg_dir[256];
  char out_dir[256];
  char funcs_h[256];
  char build_target[256];
  char exe_dir[1100];  // the executable's directory followed by "/.", empty when unknown
  char project_root[1024];
  char generator_script[1100];
  char python[512];
  char cmake[512];
  char toolchain_dir[1100];
  char build_dir[1100];
  char binary_path[1100];
  char log_path[1400];
  FILE* log_file;
  char hint[240];
  char error_lines[6][200];
  int error_line_count;
  ToolEnvironment tool_env;
};

RebuildState& rebuild_state();

// Resets the state and makes `descriptor` (may be null: all defaults) the
// active one: the copied texts with their defaults and the executable's
// directory. The log file, once open, stays open. False when a copied text
// does not fit; the state is reset all the same.
bool reset_rebuild_state(const CodegenDescriptor* descriptor);
// Closes the rebuild log and forgets its path.
void close_rebuild_log();

const char* text_or_default(const char* text, const char* fallback);
// Copies the text when it fits, terminated; otherwise false, leaving the
// buffer empty.
bool copy_text(char* buffer, size_t capacity, const char* text);
// Leaves a message in a caller's error buffer, cut to its capacity.
void set_message(char* error, size_t capacity, const char* text);
bool path_join(char* buffer, size_t capacity, const char* base, const char* tail);
bool path_dirname(char* buffer, size_t capacity, const char* path);
bool path_is_file(const char* path);
bool path_is_dir(const char* path);
void make_dirs(const char* path);
// The string value of "key" in a JSON text, by a plain scan for
// "key":" with no blanks (not a JSON parser).
bool json_string_field(const char* text, const char* key, char* buffer, size_t capacity);

// Owned by the effective user or by root, and not writable by others
// (following links); what a project tree or a pack beside the program must
// be before its scripts and tools are run.
bool path_is_trusted(const char* path);
bool is_project_root(const char* directory);
bool find_project_root(char* buffer, size_t capacity);
bool generated_sources_missing(const CodegenDescriptor* descriptor);

// The tool environment. Until it is built it reads as the process
// environment; building copies the process environment.
void tool_env_from_process();
const char* tool_env_get(const char* name);
bool tool_env_set(const char* name, const char* value);
// The null-terminated "NAME=value" block for posix_spawn.
char* const* tool_env_block();
// Writes PATH and MORVANE_TOOLCHAIN_DIR of the tool environment into the
// process environment. Main thread only, at hook installation.
void publish_tool_environment();

}  // namespace modcore
