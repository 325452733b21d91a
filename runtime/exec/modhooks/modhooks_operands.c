/* Mod operands: replacement 16-bit immediates at declared cartridge ROM
 * offsets, which the interpreter asks for every immediate it fetches. */
#include <stdio.h>
#include <stdlib.h>

#include "runtime/exec/console_link.h"
#include "runtime/exec/cpu/interp.h"
#include "runtime/exec/modhooks/modhooks.h"

/* active is 0 or 1 and is summed to count the replacements; value has meaning only while it is 1. */
typedef struct OperandSite {
  uint32_t offset;
  uint16_t value;
  uint8_t active;
} OperandSite;

/* Sorted by offset with no duplicates, which the binary search in site_of needs. g_active equals
   the number of active entries. */
static OperandSite* g_sites;
static uint32_t g_count;
static uint32_t g_active;

/* Sorting keeps declaration order among equal offsets. */
typedef struct Ordered {
  OperandSite site;
  uint32_t order;
} Ordered;

/* qsort promises no order among equals, so the declaration index breaks ties. */
static int by_offset(const void* a, const void* b) {
  const Ordered *x = a, *y = b;
  if (x->site.offset != y->site.offset) return x->site.offset < y->site.offset ? -1 : 1;
  return x->order < y->order ? -1 : x->order > y->order;
}

int mod_operand_declare(const uint32_t* rom_offsets, uint32_t count) {
  if (count == 0) return 1;
  /* The second test keeps the 32-bit total from wrapping. */
  if (!rom_offsets || count > UINT32_MAX - g_count) return 0;
  const uint32_t total = g_count + count;
  Ordered* sorted = malloc((size_t)total * sizeof *sorted);
  OperandSite* all = malloc((size_t)total * sizeof *all);
  /* The old table is untouched until both buffers exist, so a failed declaration changes nothing. */
  if (!sorted || !all) {
    free(sorted);
    free(all);
    return 0;
  }
  for (uint32_t i = 0; i < g_count; i++) sorted[i] = (Ordered){g_sites[i], i};
  for (uint32_t i = 0; i < count; i++) sorted[g_count + i] = (Ordered){{rom_offsets[i], 0, 0}, g_count + i};
  qsort(sorted, total, sizeof *sorted, by_offset);
  uint32_t kept = 0;
  for (uint32_t i = 0; i < total; i++) {
    /* Old entries sort ahead of new ones with the same offset, and new ones are inactive.
       Declaring 0x200 again while it holds 0x1234 therefore keeps that replacement. */
    if (kept && all[kept - 1].offset == sorted[i].site.offset) {
      if (sorted[i].site.active) all[kept - 1] = sorted[i].site;
      continue;
    }
    all[kept++] = sorted[i].site;
  }
  free(sorted);
  free(g_sites);
  g_sites = all;
  g_count = kept;
  g_active = 0;
  for (uint32_t i = 0; i < kept; i++) g_active += g_sites[i].active;
  /* The interpreter starts asking for overrides once the first sites are declared. */
  interp_set_operand_override(mod_operand_override);
  return 1;
}

/* The ROM offset behind a CPU address, through the cartridge map. */
static bool rom_offset(uint32_t address24, uint32_t* out) {
  Cart* cart = exec_link_cart();
  uint32_t rom_size = 0;
  const uint8_t* rom = exec_link_cart_rom(cart, &rom_size);
  if (address24 > 0xFFFFFFu || !cart || !rom) return false;
  const uint8_t* p = cart_map(cart, (uint8_t)(address24 >> 16), (uint16_t)address24);
  /* The map may lead to memory other than ROM; such an address has no offset. */
  if (!p || p < rom || p >= rom + rom_size) return false;
  *out = (uint32_t)(p - rom);
  return true;
}

/* Finds the first entry not below the offset, then checks it matches. For offsets 10, 20, 30, a
   search for 25 stops at 30 and gives NULL. Mirrored addresses that map to one ROM byte share a
   site. */
static OperandSite* site_of(uint32_t address24) {
  uint32_t offset;
  if (!g_count || !rom_offset(address24, &offset)) return NULL;
  uint32_t lo = 0, hi = g_count;
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    if (g_sites[mid].offset < offset) lo = mid + 1;
    else hi = mid;
  }
  return lo < g_count && g_sites[lo].offset == offset ? &g_sites[lo] : NULL;
}

int mod_operand(uint32_t address24, uint16_t value) {
  OperandSite* s = site_of(address24);
  if (!s) {
    fprintf(stderr, "[mod_operand] $%06X is not a declared mod_operand site; the operand stays stock\n",
            (unsigned)address24);
    return 0;
  }
  /* Counted on the change to active alone, so replacing a value twice still counts once. */
  if (!s->active) g_active++;
  s->active = 1;
  s->value = value;
  return 1;
}

void mod_operand_clear(uint32_t address24) {
  OperandSite* s = site_of(address24);
  if (s && s->active) {
    s->active = 0;
    g_active--;
  }
}

void mod_operand_clear_all(void) {
  for (uint32_t i = 0; i < g_count; i++) g_sites[i].active = 0;
  g_active = 0;
}

int mod_operand_lookup(uint32_t address24, uint16_t* value) {
  /* A cheap way out before the map and search, as this runs for each immediate fetched. */
  if (!value || !g_active) return 0;
  const OperandSite* s = site_of(address24);
  if (!s || !s->active) return 0;
  *value = s->value;
  return 1;
}

bool mod_operand_override(uint32_t address24, uint16_t* value, uint32_t bank) {
  (void)bank;
  return mod_operand_lookup(address24, value) != 0;
}

uint32_t mod_operand_active_count(void) { return g_active; }

/* Replaces the low 16 bits and keeps the rest: stock 0x00011234 with value 0xABCD gives
   0x0001ABCD. */
uint32_t mod_operand_value(uint32_t address24, uint32_t stock) {
  uint16_t v;
  return mod_operand_lookup(address24, &v) ? (stock & 0xFFFF0000u) | v : stock;
}
