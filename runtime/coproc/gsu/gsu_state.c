/* The register block in save states: saved raw, so its layout is pinned. */
#include "runtime/coproc/gsu/gsu.h"

#define AT(field, off) _Static_assert(offsetof(GsuRegs, field) == (off), #field " moved")
AT(r[0].value, 0);
AT(r[0].written, 2);
AT(r[15].value, 60);
AT(sfr, 64);
AT(pbr, 66);
AT(rombr, 67);
AT(rambr, 68);
AT(cbr, 70);
AT(scbr, 72);
AT(scmr, 73);
AT(colr, 74);
AT(por, 75);
AT(bramr, 76);
AT(vcr, 77);
AT(cfgr, 78);
AT(clsr, 79);
AT(pipeline, 80);
AT(ramAddr, 82);
AT(sreg, 84);
AT(dreg, 85);
AT(romCountdown, 88);
AT(romByte, 92);
AT(ramCountdown, 96);
AT(ramBufAddr, 100);
AT(ramBufByte, 102);
AT(cache, 103);
AT(cacheValid, 615);
AT(pixel[0], 648);
AT(pixel[1], 660);
AT(lastClock, 672);
AT(budget, 680);
AT(irq, 688);
_Static_assert(sizeof(GsuPixelCache) == 12, "pixel cache size");
_Static_assert(sizeof(GsuRegs) == GSU_REG_BLOCK_SIZE, "register block size");
#undef AT

void gsu_serialize(SuperFx* g, StateStream* s) {
  if (!g || !s) return;
  state_transfer(s, &g->r, sizeof g->r);
  /* Only a real load moves the machine: the dry run validates into the
   * live object's stream and must leave it as it was. */
  if (!state_stream_loads(s)) return;
  /* A state file is outside input: keep the register numbers and banks
   * in the ranges the machine indexes with. */
  g->r.sreg &= 15;
  g->r.dreg &= 15;
  g->r.rambr &= 1;
  g->r.pbr &= 0x7F;
  g->r.cbr &= 0xFFF0;
  /* Clocks owed, kept to hours of master clocks either way: the run adds
   * to it and the bus takes from it, and neither may overflow. */
  if (g->r.budget > GSU_BUDGET_LIMIT) g->r.budget = GSU_BUDGET_LIMIT;
  if (g->r.budget < -GSU_BUDGET_LIMIT) g->r.budget = -GSU_BUDGET_LIMIT;
  g->fetchAddress = (g->r.sfr & GSU_SFR_GO)
                        ? ((uint32_t)g->r.pbr << 16 | (uint16_t)(g->r.r[15].value - 1))
                        : GSU_NO_FETCH;
  g->redirect = false;
}
