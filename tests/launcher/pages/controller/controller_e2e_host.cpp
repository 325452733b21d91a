// host-test with its launcher's real pages, reporting the launcher's item
// rectangles by label: when CONTROLLER_E2E_ITEMS names a file, the last
// rectangle of every label the launcher drew is written there at exit, one
// "label x0 y0 x1 y1" line each (logical units).
#include <stdio.h>
#include <stdlib.h>

#include "host/loop/host_main.h"
#include "host/loop/host_test_setup.h"
#include "launcher/ui/entry_points.h"
#include "tests/launcher/text/item_rects.h"

namespace {

ItemRects* g_rects = nullptr;

void listen(void*, LauncherModel*, LauncherWindow*, int stage) {
  if (stage == 0) ItemRects::listen();
}

void write_items() {
  const char* file = getenv("CONTROLLER_E2E_ITEMS");
  FILE* f = file ? fopen(file, "w") : nullptr;
  if (!f) return;
  for (const auto& l : g_rects->labels()) {
    ImRect r;
    if (g_rects->find(l.first, &r)) fprintf(f, "%s\t%.1f %.1f %.1f %.1f\n", l.first.c_str(), r.Min.x, r.Min.y, r.Max.x, r.Max.y);
  }
  fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  static GameDescriptor descriptor = host_test_setup();
  static ItemRects rects;
  g_rects = &rects;
  launcher_set_frame_hook(listen, nullptr);
  atexit(write_items);  // also when the entry ends the process itself
  return quillon_desktop_entry(&descriptor, argc, argv);
}
