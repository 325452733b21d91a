// The CSV glide log (VHLW_GLIDE_LOG): one row per classified field with the
// motion values of the build, written by whichever thread builds. The last
// rows are also kept in a small ring for tests.
#include <cmath>
#include <cstdio>

#include "title/layers/layer_builder.h"
#include "title/layers/layer_settings.h"

namespace {

// Keeps the newest 64 rows in a ring and, when a log path is configured, writes the same rows to a
// CSV file. The file is opened on the first logged row, and the open is tried once until the close
// function resets the state.
constexpr int kRows = 64;
LayerLogRow g_rows[kRows];
int g_count = 0;
FILE* g_file = nullptr;
bool g_tried = false;

}  // namespace

extern "C" {

void layers_log_row(uint32_t field, const char* status, double ms) {
  // The slot wraps while g_count keeps counting, so row 70 lands in slot 6 and replaces row 6.
  LayerLogRow& r = g_rows[g_count % kRows];
  r.field = field;
  std::snprintf(r.status, sizeof r.status, "%s", status);
  r.ms = ms;
  g_count++;

  if (!g_tried) {
    g_tried = true;
    const char* path = layers_glide_log_path();
    if (path && path[0]) {
      g_file = std::fopen(path, "w");
      if (g_file)
        std::fputs("frame,status,bg1_h,bg1_v,cam_dx,cam_dy,lag_x,lag_y,groups,ms,spr_lag_groups,spr_lag_max,"
                   "still_sprites,still_shift_max,still_shift_slot\n",
                   g_file);
    }
  }
  if (!g_file) return;
  // A refused field is logged before any picture is drawn, so its row repeats the scroll and
  // motion values left by an earlier build.
  const LayerMotionState& m = *layers_motion_state();
  const LayerTrackState& t = *layers_track_state(0);
  int lag_groups = 0;
  float lag_max = 0.0f;
  // Group 0 is left out. A group's lag is its largest absolute residual on either axis, so
  // residuals of 0.25 and -1.5 count as 1.5.
  for (int g = 1; g < m.group_count; g++) {
    float most = 0.0f;
    for (int a = 0; a < 2; a++)
      most = std::fmax(most, std::fmax(std::fabs(m.groups[g].prev_residual[a]), std::fabs(m.groups[g].residual[a])));
    if (most > 0.0f) {
      lag_groups++;
      lag_max = std::fmax(lag_max, most);
    }
  }
  std::fprintf(g_file, "%u,%s,%d,%d,%d,%d,%.3f,%.3f,%d,%.3f,%d,%.3f,%d,%.3f,%d\n", field, status, t.hofs[0], t.vofs[0],
               m.camera.step[0], m.camera.step[1], m.camera.offset[0], m.camera.offset[1], m.group_count, ms,
               lag_groups, lag_max, m.still_sprites, m.still_shift_max, m.still_shift_sprite);
}

void layers_log_close_for_test(void) {
  // Clearing g_tried makes the next row open the path again with "w", which empties an existing
  // file.
  if (g_file) std::fclose(g_file);
  g_file = nullptr;
  g_tried = false;
  g_count = 0;
}

int layers_log_count_for_test(void) { return g_count; }

const LayerLogRow* layers_log_row_for_test(int index) {
  // With 70 rows logged, only indexes 6 to 69 are still in the ring.
  if (index < 0 || index >= g_count || index < g_count - kRows) return nullptr;
  return &g_rows[index % kRows];
}

}  // extern "C"
