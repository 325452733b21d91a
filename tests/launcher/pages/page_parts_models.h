// Models for the page parts' tests: the SNES title as the bridge describes
// it (with the fake mod provider) or the PlayStation-like console, and the
// theme the widgets read.
#pragma once

#include "launcher/model/model_init.h"
#include "launcher/shell/theme.h"
#include "tests/launcher/fakes/fake_hosts.h"
#include "tests/launcher/ui/kit_fixture.h"

inline const LauncherTheme& parts_theme() {
  static const LauncherTheme theme = default_palette();
  return theme;
}

struct PartsModel {
  FakeHost host;
  LauncherModel* m = launcher_model_new();
  explicit PartsModel(bool playstation = false, bool opengl = false) {
    if (playstation)
      fake_host_playstation(host);
    else
      fake_host_snes(host);
    host.config.mod_provider = &host.mods.table;
    host.config.opengl_output = opengl ? 1 : 0;
    launcher_model_init(m, nullptr, host.get(), nullptr);
    kit_test_set_theme(&parts_theme());
  }
  ~PartsModel() {
    kit_test_set_theme(nullptr);
    launcher_model_free(m);
  }
  PartsModel(const PartsModel&) = delete;
  PartsModel& operator=(const PartsModel&) = delete;
};
