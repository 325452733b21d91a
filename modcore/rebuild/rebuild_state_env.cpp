// The private environment of the rebuild's tools.
#include <cstdlib>
#include <cstring>

#include "modcore/rebuild/rebuild_state.h"

extern char** environ;

namespace modcore {

namespace {

void refresh_pointers(ToolEnvironment& env) {
  env.pointers.clear();
  for (std::string& e : env.entries) env.pointers.push_back(e.data());
  env.pointers.push_back(nullptr);
}

ToolEnvironment& built_env() {
  ToolEnvironment& env = rebuild_state().tool_env;
  if (!env.built) tool_env_from_process();
  return env;
}

bool name_matches(const std::string& entry, const char* name, size_t len) {
  return entry.size() > len && entry.compare(0, len, name) == 0 && entry[len] == '=';
}

}  // namespace

void tool_env_from_process() {
  ToolEnvironment& env = rebuild_state().tool_env;
  env.entries.clear();
  for (char** e = environ; e && *e; e++) env.entries.emplace_back(*e);
  env.built = true;
  refresh_pointers(env);
}

const char* tool_env_get(const char* name) {
  if (!name || !name[0]) return nullptr;
  const size_t len = std::strlen(name);
  for (const std::string& e : built_env().entries)
    if (name_matches(e, name, len)) return e.c_str() + len + 1;
  return nullptr;
}

bool tool_env_set(const char* name, const char* value) {
  if (!name || !name[0] || std::strchr(name, '=') || !value) return false;
  ToolEnvironment& env = built_env();
  const size_t len = std::strlen(name);
  std::string entry = std::string(name) + "=" + value;
  bool replaced = false;
  for (std::string& e : env.entries)
    if (name_matches(e, name, len)) {
      e = entry;
      replaced = true;
      break;
    }
  if (!replaced) env.entries.push_back(std::move(entry));
  refresh_pointers(env);
  return true;
}

char* const* tool_env_block() { return built_env().pointers.data(); }

void publish_tool_environment() {
  for (const char* name : {"PATH", "MORVANE_TOOLCHAIN_DIR"}) {
    const char* value = tool_env_get(name);
    if (value) ::setenv(name, value, 1);
  }
}

}  // namespace modcore
