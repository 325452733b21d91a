// The project's Dear ImGui configuration: the library and every user of it
// see the same definitions (IMGUI_USER_CONFIG names this file).
#pragma once

// Colour emoji sit on plane 15, above U+FFFF.
#define IMGUI_USE_WCHAR32

// Asserts stay live in the Release library and go to one handler, which
// prints the expression, file and line and aborts unless a test installed
// its own.
typedef void (*QuillonImguiAssertHandler)(const char* expr, const char* file, int line);
void quillon_imgui_assert_failed(const char* expr, const char* file, int line);
// Installs a handler (null: the default) and answers the previous one.
QuillonImguiAssertHandler quillon_imgui_set_assert_handler(QuillonImguiAssertHandler handler);
#define IM_ASSERT(_EXPR) ((_EXPR) ? (void)0 : quillon_imgui_assert_failed(#_EXPR, __FILE__, __LINE__))

// The item hooks let tests find an item's rectangle by its label or id.
// They run only while the context's TestEngineHookItems is set, and do
// nothing until a test installs its callbacks.
#define IMGUI_ENABLE_TEST_ENGINE
struct ImGuiContext;
struct ImRect;
struct ImGuiLastItemData;
struct QuillonImguiTestHooks {
  void* user;
  void (*item_add)(void* user, ImGuiContext* ctx, unsigned int id, const ImRect& bb, const ImGuiLastItemData* item);
  void (*item_info)(void* user, ImGuiContext* ctx, unsigned int id, const char* label, int flags);
  void (*log)(void* user, ImGuiContext* ctx, const char* text);
  const char* (*find_label)(void* user, ImGuiContext* ctx, unsigned int id);
};
// Copies the record (null: no hooks).
void quillon_imgui_set_test_hooks(const QuillonImguiTestHooks* hooks);
