// Panels of the driver's own test: a solid square in a known colour.
#include "imgui.h"
#include "tests/launcher/driver/test_panels.h"

namespace {

void solid_square(LauncherModel*, const LauncherTheme*) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::GetWindowDrawList()->AddRectFilled(at, ImVec2(at.x + 64, at.y + 64), IM_COL32(255, 0, 255, 255));
  ImGui::Dummy(ImVec2(64, 64));
}

}  // namespace

LAUNCHER_TEST_PANEL("solid", solid_square);
