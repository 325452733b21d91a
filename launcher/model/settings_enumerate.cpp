// launcher_enumerate_choices: the labels of a cycling pair, collected by
// advancing a scratch copy of the model until a label repeats.
#include <cstring>
#include <type_traits>

#include "launcher/model/settings_ops.h"

namespace {

constexpr int kSlots = 64;
constexpr size_t kSlotSize = 64;
static_assert(std::is_trivially_copyable_v<LauncherModel>, "the scratch model is a plain copy");

LauncherModel g_scratch;  // one per process, so the real model never changes
char g_labels[kSlots][kSlotSize];

}  // namespace

extern "C" int launcher_enumerate_choices(const LauncherModel* model, LauncherAdvanceFn advance,
                                          LauncherLabelFn label, LauncherChoiceVisitFn visit, void* user) {
  if (!model || !advance || !label || !visit) return 0;
  std::memcpy(&g_scratch, model, sizeof g_scratch);
  int count = 0;
  while (count < kSlots) {
    const char* text = label(&g_scratch);
    if (!text) text = "";
    bool seen = false;
    for (int i = 0; i < count && !seen; ++i) seen = std::strncmp(g_labels[i], text, kSlotSize - 1) == 0;
    if (seen) break;
    std::strncpy(g_labels[count], text, kSlotSize - 1);
    g_labels[count][kSlotSize - 1] = 0;
    visit(g_labels[count], user);
    ++count;
    advance(&g_scratch);
  }
  return count;
}
