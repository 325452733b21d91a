/*
 * Finds pages by comparing id text along a fixed table, and decides whether a page shows from the
 * caller's list and the row's own test.
 */
#include "launcher/shell/page_table.h"

#include <cstring>

#include "launcher/pages/page_draws.h"
#include "launcher/pages/parts/shortcuts.h"
#include "launcher/pages/saves/saves_page.h"
#include "launcher/ui/entry_points.h"

namespace {

// A row too many does not compile, but a row too few leaves a zeroed entry whose null id would
// reach strcmp in launcher_find_page.
const LauncherPage kPages[kLauncherPageCount] = {
    {"game", 0, 0, nullptr, draw_game_page},
    {"controller", 0, 1, nullptr, draw_controller_page},
    {"identity", 0, 1, launcher_page_identity_visible, draw_identity_page},
    {"save", 0, 2, launcher_page_save_visible, draw_save_page},
    {"tpak", 0, 1, launcher_page_tpak_visible, draw_pak_panels_page},
    {"video", 1, 0, nullptr, draw_video_page},
    {"audio", 1, 1, nullptr, draw_audio_page},
    {"input", 1, 1, launcher_page_input_visible, draw_input_page},
    {"system", 1, 1, launcher_page_system_visible, draw_system_page},
    {"solar", 1, 1, launcher_page_solar_visible, draw_solar_page},
    {"hotkeys", 1, 2, nullptr, draw_hotkeys_page},
    {"controller_config", 2, 2, nullptr, draw_controller_config_page},
};

}  // namespace

const LauncherPage* launcher_page_table() { return kPages; }

const LauncherPage* launcher_find_page(const char* id) {
  if (!id) return nullptr;
  for (const LauncherPage& p : kPages)
    if (std::strcmp(p.id, id) == 0) return &p;
  return nullptr;
}

// The first entry equal to the id settles the answer: with no row, or a test that fails, the
// result is null and the rest of the list is not read. Null entries in the list are skipped.
const LauncherPage* find_visible_page(const char* const* ids, int count, const char* id, const LauncherModel* model) {
  if (!ids || !id) return nullptr;
  for (int i = 0; i < count; ++i) {
    if (!ids[i] || std::strcmp(ids[i], id) != 0) continue;
    const LauncherPage* p = launcher_find_page(id);
    if (p && (!p->visible || p->visible(model))) return p;
    return nullptr;
  }
  return nullptr;
}
