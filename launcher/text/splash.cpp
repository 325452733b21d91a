// The splash's frame: the title and the status in a centred window over the
// theme's background (the box art and the backdrop come with the drawing
// kit).
#include "launcher/text/splash.h"

#include <SDL3/SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "imgui.h"
#include "imgui_impl_opengl3.h"
#include "imgui_impl_sdl3.h"
#include "launcher/content/assets/assets.h"
#include "launcher/script/script.h"
#include "launcher/shell/gui_backends.h"
#include "launcher/shell/window.h"
#include "launcher/text/fonts.h"
#include "launcher/ui/entry_points.h"
#include "launcher/ui/window_metrics.h"
#include "launcher/record/theme_palette.h"

namespace {

// The pivot of one half centres the window on the point given. Its width leaves 16 units free on
// each side up to a limit of 560: a logical width of 500 gives 468, and 760 gives 560.
void draw(const char* title, const char* status, const LauncherWindow& w) {
  const float width = std::min((float)w.logical_width - 32.0f, 560.0f);
  ImGui::SetNextWindowPos(ImVec2(w.logical_width * 0.5f, w.logical_height * 0.5f), ImGuiCond_Always,
                          ImVec2(0.5f, 0.5f));
  // A height of 0 lets ImGui fit the window to its contents, so a status that wraps over several
  // lines still shows whole.
  ImGui::SetNextWindowSize(ImVec2(width, 0));
  ImGui::Begin("##game_startup", nullptr,
               ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoSavedSettings);
  ImGui::TextUnformatted(title ? title : "Nintendo 64");
  ImGui::Spacing();
  ImGui::TextWrapped("%s", status && *status ? status : "Starting game\xE2\x80\xA6");
  ImGui::End();
}

}  // namespace

int run_startup_splash(const LauncherHostConfig* config, const char* title, LauncherSplashPoll poll, void* user) {
  if (!poll) return -1;
  char status[256] = "";
  LauncherWindow w{};
  // Without a window the host's work still has to end, so poll is called with cancel set until it
  // answers; that answer is dropped and the caller gets -1.
  if (!launcher_window_open(&w, title, 760, 540)) {
    while (poll(user, 1, status, sizeof status) == 0) SDL_Delay(16);
    return -1;
  }
  if (config && config->window_icon_path) launcher_window_set_icon(&w, config->window_icon_path);
  LauncherTheme theme{};
  system_palette(&theme, config ? config->platform_id : nullptr);
  ImGuiContext* ctx = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
  launcher_gui_backends_init(&w);
  // The fonts array only points into these strings, so they have to live as long as the loop that
  // passes it on.
  const std::string paths[4] = {resolve_asset_path("assets/fonts/LatoLatin-Regular.ttf"),
                                resolve_asset_path("assets/fonts/NotoSansJP-Subset.ttf"),
                                resolve_asset_path("assets/fonts/NotoSansSymbols2-Regular.ttf"),
                                resolve_asset_path("assets/fonts/OpenMoji-black-glyf.ttf")};
  const char* fonts[4] = {paths[0].c_str(), paths[1].c_str(), paths[2].c_str(), paths[3].c_str()};
  const char* loading = std::getenv("KVT_LOADING_SCRIPT");
  const bool scripted = loading && *loading;
  if (scripted) parse_launcher_script(loading);
  // No real scale is negative, so the first pass through the loop builds the fonts and the style
  // before anything is drawn.
  float built_for = -1.0f;
  int cancel = 0, result = 0;
  for (;;) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      ImGui_ImplSDL3_ProcessEvent(&e);
      if (e.type == SDL_EVENT_QUIT || e.type == SDL_EVENT_WINDOW_CLOSE_REQUESTED) cancel = 1;
    }
    if (w.quit_requested) cancel = 1;
    // Emptied before each poll so that an old status does not linger; if poll writes nothing, draw
    // falls back to its own line.
    status[0] = 0;
    // Once set, cancel stays set, and only a non-zero answer ends the loop. The host can thus take
    // several passes to wind down while the window keeps drawing.
    result = poll(user, cancel, status, sizeof status);
    if (result != 0) break;
    launcher_window_update_metrics(&w);
    // Done before the NewFrame calls, because it can clear the atlas and replaces the whole style,
    // which a frame in progress is using.
    if (w.display_scale != built_for) {
      apply_theme_fonts_and_style(&theme, fonts, w.display_scale);
      built_for = w.display_scale;
    }
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL3_NewFrame();
    qvx_sync_window_metrics(&w);
    ImGui::NewFrame();
    draw(title, status, w);
    ImGui::Render();
    glViewport(0, 0, w.pixel_width, w.pixel_height);
    glClearColor(theme.background.r, theme.background.g, theme.background.b, theme.background.a);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    // A cancel from the script reaches poll on the next pass, after this frame has been shown.
    if (scripted && launcher_script_tick_window(&w)) cancel = 1;
    launcher_window_swap(&w);
    SDL_Delay(16);
  }
  // Taken down in the reverse of the set-up order: the backends were started on both the context
  // and the window.
  launcher_gui_backends_shutdown();
  ImGui::DestroyContext(ctx);
  launcher_window_close(&w);
  return result;
}
