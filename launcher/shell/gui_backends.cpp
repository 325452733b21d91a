#include "launcher/shell/gui_backends.h"

#include <dlfcn.h>

#include <initializer_list>

#include "imgui_impl_opengl3.h"
#include "imgui_impl_sdl3.h"
#include "launcher/ui/open_url.h"

namespace {

// The renderer back end resolves its functions once per start from the GL
// libraries it finds loaded; SDL unloads them on quit, so a second launcher
// run in the process would call into unmapped code. The libraries stay
// mapped for the life of the process instead.
void pin_gl_libraries() {
  static bool pinned = false;
  if (pinned) return;
  pinned = true;
  for (const char* name : {"libGLdispatch.so.0", "libGLX.so.0", "libOpenGL.so.0", "libEGL.so.1", "libGL.so.1"})
    dlopen(name, RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
}

}  // namespace

void launcher_gui_backends_init(LauncherWindow* w) {
  pin_gl_libraries();
  ImGui_ImplSDL3_InitForOpenGL(w->window, w->context);
  // Every connected pad moves the focus, not only the first one found.
  ImGui_ImplSDL3_SetGamepadMode(ImGui_ImplSDL3_GamepadMode_AutoAll);
  ImGui::GetPlatformIO().Platform_OpenInShellFn = launcher_open_in_shell;  // every link through one check
  ImGui_ImplOpenGL3_Init("#version 330");
}

void launcher_gui_backends_shutdown() {
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL3_Shutdown();
}
