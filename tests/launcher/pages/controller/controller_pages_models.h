// The controller pages' test models: the SNES title through the bridge's
// configuration and the model's initialisation with its bind files in a
// temporary folder; a PlayStation-like title with pad types, named
// gamepads and shortcut actions; and a rich title with mouse, motion,
// Zapper, camera features, pak ports and peripheral rows.
#pragma once

#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "input/model.h"
#include "launcher/model/peripherals.h"
#include "launcher/pages/controller/binding_tables.h"
#include "launcher/pages/controller/controller_config_page.h"
#include "launcher/ui/binding_names.h"
#include "launcher/ui/input_ops.h"
#include "launcher/ui/helpers.h"
#include "launcher/ui/kb_profile_status.h"
#include "mods/contract/mod_provider.h"
#include "tests/input/input_test_util.h"
#include "tests/launcher/pages/page_parts_fixture.h"
#include "tests/launcher/pages/page_parts_models.h"

inline const char* const kTestGuid = "03000000aaaa00000000000000000001";
inline const char* const kTestIdentity = "5f2d0000000000000000000000000000000000000000000000000000000000aa";

// The shared state the pages keep between frames, back to its start.
inline void reset_controller_pages_state() {
  binding_tables_reset_for_test();
  controller_config_reset_for_test();
  kb_profile_reset_for_test();
  launcher_connected_gamepads()->count = 0;
}

// A folder with keybinds.ini and config.ini, the stores reset.
class ControllerPagesDir : public InputTempDir {
 protected:
  void SetUp() override {
    InputTempDir::SetUp();
    reset_controller_pages_state();
    write(path("keybinds.ini"),
          "[player1]\nup = Up\ndown = Down\nleft = Left\nright = Right\na = K\nb = J\nx = I\ny = U\nl = Q\nr = E\n"
          "start = Return\nselect = Backspace\n");
    write(path("config.ini"), "[GamepadMap]\nControls = DpadUp, DpadDown, DpadLeft, DpadRight, B, A, Y, X, Lb, Rb, "
                              "Start, Back\n");
  }
  void TearDown() override {
    launcher_set_input_ops(nullptr);
    reset_controller_pages_state();
    InputTempDir::TearDown();
  }
  void load(LauncherModel* m) { load_bindings(m, kept("config.ini"), kept("keybinds.ini")); }
  std::string ini() const { return read_file(path("config.ini")); }
  static std::string read_file(const std::string& file) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return "";
    std::string text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    std::fclose(f);
    return text;
  }
};

// Player p uses a gamepad with a GUID, an identity and a device id.
inline void use_named_gamepad(LauncherModel* m, int p, int32_t id = 7, const char* name = nullptr) {
  launcher_set_player_source(m, p, LAUNCHER_SOURCE_GAMEPAD, id, name, kTestGuid);
  std::snprintf(m->settings.gamepad_identity[p], sizeof m->settings.gamepad_identity[p], "%s", kTestIdentity);
}

// A mod provider whose features may ask for the camera keys.
struct CameraFeatures {
  struct Row {
    bool enabled, camera;
  };
  std::vector<Row> rows;
  RecompLauncherCModProvider table{};
  explicit CameraFeatures(std::vector<Row> r) : rows(std::move(r)) {
    table.context = this;
    table.feature_count = [](void* c) { return (int32_t) static_cast<CameraFeatures*>(c)->rows.size(); };
    table.feature_get = [](void* c, int32_t i, RecompLauncherCModFeature* out) -> int32_t {
      auto* self = static_cast<CameraFeatures*>(c);
      if (i < 0 || (size_t)i >= self->rows.size()) return 0;
      *out = RecompLauncherCModFeature{};
      std::snprintf(out->feature_id, sizeof out->feature_id, "f%d", i);
      out->enabled = self->rows[(size_t)i].enabled;
      out->camera_controls = self->rows[(size_t)i].camera;
      return 1;
    };
  }
};

// The host's peripheral rows and what its attach operation was handed.
struct FakePeripherals {
  LauncherPeripheralDevice devices[3] = {{"Empty", 0, {}}, {"Storage card", 1, {}}, {"Link cable", 0, {}}};
  LauncherPeripheralRow rows[2] = {};
  std::vector<RecompLauncherCPeripheralConfig> attached;
  bool refuse = false;
  FakePeripherals() {
    for (LauncherPeripheralRow& r : rows) {
      r.devices = devices;
      r.device_count = 3;
    }
    rows[0].label = "Card slot";
    rows[1].label = nullptr;
  }
  static int32_t attach(void* user, int32_t, const RecompLauncherCPeripheralConfig* config, char* message,
                        size_t size) {
    auto* self = static_cast<FakePeripherals*>(user);
    self->attached.push_back(*config);
    if (self->refuse) std::snprintf(message, size, "%s", "Host says no.");
    return self->refuse ? 0 : 1;
  }
  void install(LauncherModel* m) {
    m->peripherals = rows;
    m->peripheral_count = 2;
    m->peripheral_attach_hook = reinterpret_cast<LauncherHostHook>(&FakePeripherals::attach);
    m->peripheral_user = this;
  }
};

// The PlayStation-like title: pad types, named gamepads, shortcut actions.
struct PsxModel : PartsModel {
  static constexpr const char* kActions[3] = {"Save state", "Load state", "Fast forward"};
  PsxModel() : PartsModel(true) {
    m->host_shortcut_names = kActions;
    m->host_shortcut_count = 3;
  }
};

// The rich title: an N64-like console with four pak ports, the keyboard
// mouse, motion input, the Zapper, camera features and two peripheral rows.
struct RichModel {
  FakeHost host;
  CameraFeatures camera{{{true, true}, {false, true}, {true, true}}};
  FakePeripherals peripherals;
  LauncherModel* m = launcher_model_new();
  RichModel() {
    fake_host_n64(host);
    host.config.keyboard_mouse_offered = 1;
    host.config.gyro_offered = 1;
    host.config.zapper_offered = 1;
    host.config.mod_provider = &camera.table;
    launcher_model_init(m, nullptr, host.get(), nullptr);
    peripherals.install(m);
    kit_test_set_theme(&parts_theme());
  }
  ~RichModel() {
    kit_test_set_theme(nullptr);
    launcher_model_free(m);
  }
  RichModel(const RichModel&) = delete;
  RichModel& operator=(const RichModel&) = delete;
};

// A combo box reports no label: its centre by its id, pushed under `ids`
// inside the child window whose name holds `window` (after two settling
// frames); then the click as PartsPage::click makes it.
inline void click_combo(PartsPage& page, const char* window, std::initializer_list<int> ids, const char* label,
                        const std::function<void()>& body) {
  page.frames(2, body);
  ImVec2 at(-1, -1);
  for (ImGuiWindow* w : GImGui->Windows) {
    if (!std::strstr(w->Name, window)) continue;
    const size_t depth = (size_t)w->IDStack.Size;
    for (int id : ids) w->IDStack.push_back(w->GetID(id));
    ImRect r;
    if (page.rect(label, &r)) at = r.GetCenter();
    w->IDStack.resize((int)depth);
  }
  ASSERT_GE(at.x, 0) << "no combo " << label << " in " << window;
  ImGuiIO& io = ImGui::GetIO();
  io.AddMousePosEvent(at.x, at.y);
  page.frame(body);
  io.AddMouseButtonEvent(0, true);
  page.frame(body);
  io.AddMouseButtonEvent(0, false);
  page.frames(3, body);
}
