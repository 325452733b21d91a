/*
 * Keeps the assets root and the frame hook in process-wide variables behind setters and getters,
 * and ends a built-in browse by resetting its state before running its completion.
 */
#include "launcher/ui/entry_points.h"

#include <utility>

#include "launcher/content/pickers/builtin_browser.h"

namespace {

std::string g_assets_root;
LauncherFrameHook g_frame_hook = nullptr;
void* g_frame_hook_user = nullptr;

}  // namespace

void launcher_set_assets_root(const char* path) { g_assets_root = path ? path : ""; }
const std::string& launcher_assets_root() { return g_assets_root; }

std::string path_with_forward_slashes(const char* path) {
  std::string out = path ? path : "";
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

void launcher_set_frame_hook(LauncherFrameHook hook, void* user) {
  g_frame_hook = hook;
  // Clearing the hook drops its user pointer too, so launcher_frame_hook does not report data left
  // from a removed hook.
  g_frame_hook_user = hook ? user : nullptr;
}

LauncherFrameHook launcher_frame_hook(void** user) {
  if (user) *user = g_frame_hook_user;
  return g_frame_hook;
}

const char* launcher_backend_name() { return "Dear ImGui"; }

void builtin_browser_finish(const char* path) {
  BuiltinBrowserState& state = builtin_browser_state();
  // Reset before the call: the completion may open the browser again.
  std::function<void(const char*)> completion = std::move(state.completion);
  // This overwrites the stored completion, which is why it was moved to a local first.
  state = BuiltinBrowserState{};
  if (completion) completion(path);
}
