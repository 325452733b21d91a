// A zeroed model on one of the built-in console profiles, with eight player
// slots and no combo action: the bare record the page-level tests start from.
#pragma once

#include <cstring>
#include <memory>

#include "launcher/record/launcher_model.h"

struct ProfileModel {
  std::unique_ptr<LauncherModel> m = std::make_unique<LauncherModel>();
  explicit ProfileModel(const char* system) {
    std::memset(m.get(), 0, sizeof *m);
    m->system = launcher_system_profile(system);
    m->player_slots = 8;
    m->combo_index = -1;
  }
  LauncherModel* operator->() { return m.get(); }
};
