// The handlers the project's configuration names: the assert handler and
// the four item hooks, forwarding to what a test installed.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "imgui.h"
#include "imgui_internal.h"

namespace {

void default_assert(const char* expr, const char* file, int line) {
  std::fprintf(stderr, "ImGui assertion failed: %s (%s:%d)\n", expr, file, line);
  std::abort();
}

// Never null, since the setter swaps null for default_assert; a failed assert can therefore call
// it unchecked.
QuillonImguiAssertHandler g_assert = default_assert;
QuillonImguiTestHooks g_hooks = {};

}  // namespace

void quillon_imgui_assert_failed(const char* expr, const char* file, int line) { g_assert(expr, file, line); }

// Passing the answer back in later restores the earlier handler, the default included.
QuillonImguiAssertHandler quillon_imgui_set_assert_handler(QuillonImguiAssertHandler handler) {
  QuillonImguiAssertHandler previous = g_assert;
  g_assert = handler ? handler : default_assert;
  return previous;
}

// The record is copied, so the caller's struct may go away, but whatever user points to must stay
// valid while callbacks use it. Null clears each callback, which turns the hooks below into
// no-ops.
void quillon_imgui_set_test_hooks(const QuillonImguiTestHooks* hooks) { g_hooks = hooks ? *hooks : QuillonImguiTestHooks{}; }

void ImGuiTestEngineHook_ItemAdd(ImGuiContext* ctx, ImGuiID id, const ImRect& bb, const ImGuiLastItemData* item) {
  if (g_hooks.item_add) g_hooks.item_add(g_hooks.user, ctx, id, bb, item);
}

void ImGuiTestEngineHook_ItemInfo(ImGuiContext* ctx, ImGuiID id, const char* label, ImGuiItemStatusFlags flags) {
  if (g_hooks.item_info) g_hooks.item_info(g_hooks.user, ctx, id, label, flags);
}

// The installed callback takes finished text, so the arguments are expanded here, cut to 1023
// characters and the NUL. Returning early saves the formatting when no callback is set.
void ImGuiTestEngineHook_Log(ImGuiContext* ctx, const char* fmt, ...) {
  if (!g_hooks.log) return;
  char text[1024];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  g_hooks.log(g_hooks.user, ctx, text);
}

const char* ImGuiTestEngine_FindItemDebugLabel(ImGuiContext* ctx, ImGuiID id) {
  return g_hooks.find_label ? g_hooks.find_label(g_hooks.user, ctx, id) : nullptr;
}
