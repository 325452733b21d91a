// host-test with the game panel as the launcher's body and a descriptor
// that expects PICKER_E2E_SHA256, so that a picked copy of the test's image
// is verified. It reports on stderr what the panel shows: the status line
// when it changes and the built-in browser's listing when it opens.
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "host/loop/host_main.h"
#include "host/loop/host_test_setup.h"
#include "launcher/content/pickers/builtin_browser.h"
#include "launcher/frame/main_frame.h"
#include "launcher/model/identity.h"
#include "launcher/pages/page_draws.h"

namespace {

void game_panel(LauncherModel* model, const LauncherTheme* theme) {
  draw_game_page(model, theme);
  static std::string shown_status;
  char status[64];
  launcher_format_media_status(model, status, sizeof status);
  if (shown_status != status) {
    shown_status = status;
    fprintf(stderr, "[picker-e2e] status=%s verified=%d\n", status, launcher_image_verified(model) ? 1 : 0);
  }
  static std::string shown_folder;
  BuiltinBrowserState& s = builtin_browser_state();
  if (!s.open) {
    shown_folder.clear();
    return;
  }
  if (shown_folder == s.folder) return;
  shown_folder = s.folder;
  std::string names;
  for (const BrowserEntry& e : list_browser_folder(s))
    names += std::string(names.empty() ? "" : " | ") + (e.folder ? "[Folder] " : "") + e.name;
  fprintf(stderr, "[picker-e2e] browser lists: %s\n", names.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  static GameDescriptor descriptor = host_test_setup();
  descriptor.expected_sha256 = getenv("PICKER_E2E_SHA256");
  launcher_set_test_panel(game_panel);
  return quillon_desktop_entry(&descriptor, argc, argv);
}
