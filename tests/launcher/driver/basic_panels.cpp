// Panels of the driver's own test: a solid square in a known colour, an
// unbalanced End that the library's live asserts report, and a card file
// selection begun once whose answer the panel reports on stderr.
#include <cstdio>
#include <string>

#include "imgui.h"
#include "launcher/content/pickers/file_picker.h"
#include "launcher/pages/page_draws.h"
#include "tests/launcher/driver/small_frame_panel.h"
#include "tests/launcher/driver/test_panels.h"

namespace {

void solid_square(LauncherModel*, const LauncherTheme*) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::GetWindowDrawList()->AddRectFilled(at, ImVec2(at.x + 64, at.y + 64), IM_COL32(255, 0, 255, 255));
  ImGui::Dummy(ImVec2(64, 64));
}

void unbalanced_end(LauncherModel*, const LauncherTheme*) { ImGui::End(); }

void card_selection(LauncherModel*, const LauncherTheme*) {
  static bool begun = false;
  static std::string shown;
  if (!begun) {
    begun = true;
    begin_card_file_selection(0, "/cards/a.mcd",
                              [](const std::filesystem::path& p) { std::fprintf(stderr, "card chosen: %s\n", p.c_str()); });
  }
  if (card_manager_ui::status() != shown) {
    shown = card_manager_ui::status();
    std::fprintf(stderr, "card status: %s\n", shown.c_str());
  }
}

}  // namespace

LAUNCHER_TEST_PANEL("small", draw_small_test_frame);
LAUNCHER_TEST_PANEL("solid", solid_square);
LAUNCHER_TEST_PANEL("unbalanced_end", unbalanced_end);
LAUNCHER_TEST_PANEL("card_selection", card_selection);
