/*
 * Decides a title's console family from its system id and hands out that family's operations and
 * button table. input_family_ops walks kFamilies and returns the first match, so host-managed Wii
 * and GameCube titles are tested before the plain ids. The tests return 0 for a null model or a
 * missing id, which leads to the keybinds family as the fallback.
 */
#include <cctype>
#include <cstring>
#include <initializer_list>

#include "input/model.h"
#include "launcher/record/launcher_model.h"
#include "input/model_family.h"

namespace {

const char* system_id(const LauncherModel* m) { return m && m->system && m->system->id ? m->system->id : ""; }

bool id_is(const LauncherModel* m, const char* id) { return std::strcmp(system_id(m), id) == 0; }

// The final comparison holds only when both strings end together, so "wii" does not match "wiiu".
bool same_nocase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::tolower((unsigned char)*a) != std::tolower((unsigned char)*b)) return false;
  return *a == *b;
}

const int kDefaultSlots[12] = {8, 9, 10, 11, 0, 1, 2, 3, 4, 5, 6, 7};
// Leaves out slot 3, so the later buttons move up: button 7 is slot 3 in the default table, 4 here
// and 5 in kGbaSlots, which leaves out 2 and 3.
const int k3doSlots[11] = {8, 9, 10, 11, 0, 1, 2, 4, 5, 6, 7};
const int kGbaSlots[10] = {8, 9, 10, 11, 0, 1, 4, 5, 6, 7};

// One row per family, tested in order; the first whose test holds decides.
struct FamilyRow {
  int (*test)(const LauncherModel*);
  const InputFamilyOps* ops;
};

int is_3do(const LauncherModel* m) { return m && id_is(m, "3do"); }

const FamilyRow kFamilies[] = {
    {host_mapped_wii_binds, &kInputHostMappedFamily},
    {system_is_snes, &kInputSnesFamily},
    {system_is_nes, &kInputNesFamily},
    {system_is_psx_family, &kInputPsxFamily},
    {system_is_n64, &kInputN64Family},
    {system_is_vezirez, &kInputVezirezFamily},
    {system_is_gameboy, &kInputGameBoyFamily},
    {system_is_gba, &kInputGbaFamily},
    {is_3do, &kInputKeybindsFamily},
};

}  // namespace

const InputFamilyOps* input_family_ops(const LauncherModel* model) {
  for (const FamilyRow& row : kFamilies)
    if (row.test(model)) return row.ops;
  return &kInputKeybindsFamily;
}


extern "C" {

int system_is_nes(const LauncherModel* m) { return m && id_is(m, "nes"); }
int system_is_psx_family(const LauncherModel* m) { return m && (id_is(m, "psx") || id_is(m, "ps2")); }
int system_is_snes(const LauncherModel* m) { return m && id_is(m, "snes"); }
int system_is_vezirez(const LauncherModel* m) { return m && id_is(m, "vezirez"); }
int system_is_gameboy(const LauncherModel* m) { return m && (id_is(m, "gb") || id_is(m, "gbc")); }
int system_is_n64(const LauncherModel* m) { return m && id_is(m, "n64"); }
int system_is_gba(const LauncherModel* m) { return m && id_is(m, "gba"); }

int host_mapped_wii_binds(const LauncherModel* m) {
  if (!m || !m->host_managed_binds) return 0;
  const char* id = system_id(m);
  for (const char* name : {"wii", "nintendowii", "gamecube", "gcn"})
    if (same_nocase(id, name)) return 1;
  return 0;
}

// The id test fails for a null model, so the flag is read only from a real one.
int nes_keybinds_active(const LauncherModel* m) { return system_is_nes(m) && !m->host_managed_binds; }

// The table is static and not the caller's to free; out_count may be null.
const int* system_button_codes(const LauncherModel* m, int* out_count) {
  const int* table = kDefaultSlots;
  int count = 12;
  if (is_3do(m)) table = k3doSlots, count = 11;
  if (system_is_gba(m)) table = kGbaSlots, count = 10;
  if (out_count) *out_count = count;
  return table;
}

}  // extern "C"
