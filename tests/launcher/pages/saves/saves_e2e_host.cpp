// host-test with its launcher's real main screen, a descriptor expecting
// SAVES_E2E_SHA256 and one shared save folder, so that the launcher's
// native save ("saves/save.srm") is the battery save the game loads. After
// every frame whose picture of them changed it reports on stderr the
// "Import", "Clear" and "Cancel" items (logical rectangle, disabled flag,
// in drawing order) and whether the Clear confirmation is open:
//   [saves-e2e] modal=0 Import=x0,y0,x1,y1,d Clear=...;... Cancel=...
#include <stdio.h>
#include <stdlib.h>

#include <map>
#include <string>
#include <vector>

#include "host/loop/host_main.h"
#include "host/loop/host_test_setup.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "launcher/frame/dialogs.h"
#include "launcher/pages/saves/saves_page.h"
#include "launcher/ui/entry_points.h"

namespace {

struct Seen {
  ImRect rect;
  bool disabled;
};

struct Recorder {
  std::map<unsigned int, Seen> rects;
  std::map<std::string, std::vector<unsigned int>> labels;
  std::string last;
};

Recorder& recorder() {
  static Recorder r;
  return r;
}

const char kTakeKept[] = "Play on from the kept save";

void install_hooks() {
  QuillonImguiTestHooks h{};
  h.item_add = [](void*, ImGuiContext*, unsigned int id, const ImRect& bb, const ImGuiLastItemData* d) {
    recorder().rects[id] = {bb, d && (d->ItemFlags & ImGuiItemFlags_Disabled) != 0};
  };
  h.item_info = [](void*, ImGuiContext*, unsigned int id, const char* label, int) {
    if (!label) return;
    const std::string l = label;
    if (l == "Import" || l == "Clear" || l == "Cancel" || l == "##play" || l == "Play" || l == kTakeKept)
      recorder().labels[l].push_back(id);
  };
  quillon_imgui_set_test_hooks(&h);
}

std::string items(const char* label) {
  std::string out = std::string(" ") + label + "=";
  Recorder& r = recorder();
  bool first = true;
  for (unsigned int id : r.labels[label]) {
    auto it = r.rects.find(id);
    if (it == r.rects.end()) continue;
    char one[96];
    snprintf(one, sizeof one, "%s%.0f,%.0f,%.0f,%.0f,%d", first ? "" : ";", it->second.rect.Min.x, it->second.rect.Min.y,
             it->second.rect.Max.x, it->second.rect.Max.y, it->second.disabled ? 1 : 0);
    out += one;
    first = false;
  }
  return out;
}

void frame_hook(void*, LauncherModel*, LauncherWindow*, int stage) {
  Recorder& r = recorder();
  if (stage == 0) {
    ImGui::GetCurrentContext()->TestEngineHookItems = true;
    r.labels.clear();
    return;
  }
  ImGuiWindow* modal = ImGui::FindWindowByName(kClearSaveTitle);
  ImGuiWindow* play = ImGui::FindWindowByName(kPlayUnkeptTitle);
  const std::string line = std::string("[saves-e2e] modal=") + (modal && modal->Active ? "1" : "0") + items("Import") +
                           items("Clear") + items("Cancel") + items("##play") + items("Play") + items(kTakeKept) + (play && play->Active ? " play-unkept" : "");
  if (line == r.last) return;
  r.last = line;
  fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  static GameDescriptor descriptor = host_test_setup();
  descriptor.expected_sha256 = getenv("SAVES_E2E_SHA256");
  descriptor.on_image_loaded = nullptr;  // one save folder: "saves"
  descriptor.on_launcher_config = nullptr;  // and its launcher looks there
  install_hooks();
  launcher_set_frame_hook(frame_hook, nullptr);
  return quillon_desktop_entry(&descriptor, argc, argv);
}
