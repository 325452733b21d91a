// The glide log's rows until the builder thread and its log land: kept in a
// small ring for tests.
#include <cstdio>

#include "title/layers/layer_builder.h"

namespace {
constexpr int kRows = 64;
LayerLogRow g_rows[kRows];
int g_count = 0;
}  // namespace

extern "C" {

void layers_log_row(uint32_t field, const char* status, double ms) {
  LayerLogRow& r = g_rows[g_count % kRows];
  r.field = field;
  std::snprintf(r.status, sizeof r.status, "%s", status);
  r.ms = ms;
  g_count++;
}

int layers_log_count_for_test(void) { return g_count; }

const LayerLogRow* layers_log_row_for_test(int index) {
  if (index < 0 || index >= g_count || index < g_count - kRows) return nullptr;
  return &g_rows[index % kRows];
}

}  // extern "C"
