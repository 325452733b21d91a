// Input tests run in a fresh working folder (the host tests' fixture), with
// the process-wide stores and the remembered paths reset.
#pragma once

#include <cstring>
#include <deque>
#include <memory>
#include <string>

#include "input/host_keybinds.h"
#include "input/model.h"
#include "input/gb_prefs.h"
#include "input/n64_cfg.h"
#include "input/nes_keybinds.h"
#include "input/pad_binds.h"
#include "input/psx_keybinds.h"
#include "input/vezirez.h"
#include "tests/host/host_test_util.h"

class InputTempDir : public HostTempDir {
 public:
  void SetUp() override {
    HostTempDir::SetUp();
    reset_stores();
  }
  void TearDown() override {
    reset_stores();
    HostTempDir::TearDown();
  }
  // A file's path that stays valid for the whole test (the model keeps the
  // paths load_bindings is given).
  const char* kept(const std::string& name) {
    kept_.push_back(path(name));
    return kept_.back().c_str();
  }

 private:
  static void reset_stores() {
    host_keybinds_reset_for_test();
    input_model_reset_for_test();
    pad_binds_reset_for_test();
    psx_keybinds_reset_for_test();
    n64_cfg_reset_for_test();
    nes_keybinds_reset_for_test();
    vezirez_reset_for_test();
    gb_prefs_reset_for_test();
  }
  std::deque<std::string> kept_;
};

inline const SystemButton* const kSnesButtons = launcher_system_profile("snes")->buttons;

// A title of the given system with eight player slots (the model zeroed).
struct Title {
  SystemDescriptor system;
  std::unique_ptr<LauncherModel> model = std::make_unique<LauncherModel>();
  explicit Title(const char* id, int buttons = 12) : system{} {
    system.id = id;
    system.buttons = kSnesButtons;
    system.button_count = buttons;
    std::memset(model.get(), 0, sizeof(LauncherModel));
    model->system = id ? &system : nullptr;
    model->player_slots = 8;
  }
  LauncherModel* operator->() { return model.get(); }
  LauncherModel* get() { return model.get(); }
};
