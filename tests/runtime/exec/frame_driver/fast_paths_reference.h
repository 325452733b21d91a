// Switches every fast path with a reference form to that form (or back).
#pragma once

#include "runtime/audio/spc.h"
#include "runtime/checksum/checksum.h"
#include "runtime/console/ppu/ppu.h"
#include "runtime/exec/bridge/bridge.h"
#include "runtime/exec/contract/recomp_helpers.h"

inline void fast_paths_reference(bool on) {
  bridge_set_reference_paths(on ? 1 : 0);
  crc32_force_tables(on ? 1 : 0);
  ppu_set_sprite_state_lines_draw(on ? 1 : 0);
  ppu_set_sprite_slice_reference(on ? 1 : 0);
  ppu_set_compose_reference(on ? 1 : 0);
  ppu_set_simd_level(on ? 0 : -1);
  ppu_set_row_cache_reference(on ? 1 : 0);
  ppu_set_kept_line_reference(on ? 1 : 0);
  spc_set_spin_reference(on);
  g_exec_hot.quiet_off = on ? 1 : 0;
}
