/* The HG51B's instruction step: fetch from the current cache page, advance
 * the PC, pay the cycle, then decode on bits 15-10 with the sub-forms in the
 * high byte. Every operation covers all 1,024 of its words: unlisted
 * sub-forms and unused operations do nothing. */
#include "runtime/coproc/cx4/cx4_ops.h"

/* The PC wrapped past $FF: on into cache page 1 and the page P names, or
 * a halt. */
static void cross_page(Cx4* c) {
  Cx4Control* k = &c->ctl;
  if (k->cachePage == 1) {
    cx4_halt(c);
    return;
  }
  k->cachePage = 1;
  if (k->lock[1]) {
    cx4_halt(c);
    return;
  }
  c->cpu.page = c->cpu.p & 0x7FFF;
  if (!cx4_cache_fetch(c)) cx4_halt(c);
}

/* PC + 1 (the skips advance twice). */
static inline void advance_pc(Cx4* c) {
  if (++c->cpu.pc == 0) cross_page(c);
}

static void jump(Cx4* c, uint16_t w) {
  if (w & 0x200) c->cpu.page = c->cpu.p & 0x7FFF;
  c->cpu.pc = (uint8_t)w;
  cx4_tick(c, 2);
}

static void call(Cx4* c, uint16_t w) {
  for (unsigned i = 7; i > 0; --i) c->stack[i] = c->stack[i - 1];
  c->stack[0] = ((uint32_t)c->cpu.page << 8 | c->cpu.pc) & 0x7FFFFF;
  jump(c, w);
}

static void ret(Cx4* c) {
  const uint32_t e = c->stack[0];
  for (unsigned i = 0; i < 7; ++i) c->stack[i] = c->stack[i + 1];
  c->stack[7] = 0;
  c->cpu.page = (uint16_t)((e >> 8) & 0x7FFF);
  c->cpu.pc = (uint8_t)e;
  cx4_tick(c, 2);
}

/* The flag that ops 0x03-0x06 and 0x0B-0x0E test: Z, C, N, V. */
static int condition(const Cx4Cpu* p, unsigned which) {
  switch (which & 3) {
    case 0: return p->z;
    case 1: return p->c;
    case 2: return p->n;
    default: return p->v;
  }
}

/* The flag of skips 0x24-0x27: V, C, Z, N. */
static int skip_flag(const Cx4Cpu* p, unsigned sub) {
  switch (sub) {
    case 0: return p->v;
    case 1: return p->c;
    case 2: return p->z;
    default: return p->n;
  }
}

static void load(Cx4* c, unsigned byte, uint32_t address) {
  cx4_set_byte(&c->cpu.ramData, byte, c->dataRam[cx4_dram_address(address)]);
}

static void store(Cx4* c, unsigned byte, uint32_t address) {
  const uint16_t at = cx4_dram_address(address);
  c->dataRam[at] = (uint8_t)(c->cpu.ramData >> (8 * byte));
  if (c->observer) c->observer(c->observerUser, c->insnAddress, at, byte, c->cpu.ramData);
}

static void execute(Cx4* c, uint16_t w) {
  Cx4Cpu* p = &c->cpu;
  const unsigned op = w >> 10, sub = (w >> 8) & 3, imm = w & 0xFF, reg = w & 0x7F;
  switch (op) {
    case 0x02: jump(c, w); break;
    case 0x03: case 0x04: case 0x05: case 0x06:
      if (condition(p, op - 0x03)) jump(c, w);
      break;
    case 0x07:
      if (c->ctl.busActive) cx4_tick(c, c->ctl.busWait);
      break;
    case 0x09:
      if (skip_flag(p, sub) == (int)(w & 1)) {
        advance_pc(c);
        cx4_tick(c, 1);
      }
      break;
    case 0x0A: call(c, w); break;
    case 0x0B: case 0x0C: case 0x0D: case 0x0E:
      if (condition(p, op - 0x0B)) call(c, w);
      break;
    case 0x0F: ret(c); break;
    case 0x10: p->mar = (p->mar + 1) & CX4_WORD; break;
    case 0x12: case 0x14: cx4_alu(c, op, w, cx4_reg_get(c, reg)); break;
    case 0x13: case 0x15: cx4_alu(c, op, w, imm); break;
    case 0x16: cx4_alu(c, op, w, 0); break;
    case 0x18: {
      if (sub == 3) {
        p->p = (uint16_t)(p->r[w & 15] & 0x7FFF);
        break;
      }
      const uint32_t v = cx4_reg_get(c, reg);
      if (sub == 0) p->a = v;
      else if (sub == 1) p->mdr = v;
      else p->mar = v;
      break;
    }
    case 0x19:
      if (sub == 0) p->a = imm;
      else if (sub == 1) p->mdr = imm;
      else if (sub == 2) p->mar = imm;
      else p->p = (uint16_t)imm;
      break;
    case 0x1A:
      if (sub < 3) load(c, sub, p->a);
      break;
    case 0x1B:
      if (sub < 3) load(c, sub, imm + p->dpr);
      break;
    case 0x1C: cx4_rdrom(c, p->a); break;
    case 0x1D: cx4_rdrom(c, w); break;
    case 0x1F:
      if (sub == 0) p->p = (uint16_t)((p->p & 0x7F00) | imm);
      else if (sub == 1) p->p = (uint16_t)((p->p & 0x00FF) | (imm & 0x7F) << 8);
      break;
    case 0x38:
      if (sub == 0) cx4_reg_set(c, reg, p->a);
      else if (sub == 1) cx4_reg_set(c, reg, p->mdr);
      break;
    case 0x3A:
      if (sub < 3) store(c, sub, p->a);
      break;
    case 0x3B:
      if (sub < 3) store(c, sub, imm + p->dpr);
      break;
    case 0x3C: {
      const uint32_t t = p->a;
      p->a = p->r[w & 15];
      p->r[w & 15] = t;
      break;
    }
    case 0x3E:
      p->a = 0;
      p->p = 0;
      p->ramData = 0;
      p->dpr = 0;
      break;
    case 0x3F: cx4_halt(c); break;
    default:
      if (op >= 0x20 && op <= 0x37) cx4_alu(c, op, w, (op & 1) ? imm : cx4_reg_get(c, reg));
      break; /* 0x00, 0x01, 0x08, 0x11, 0x17, 0x1E, 0x39, 0x3D: nothing */
  }
}

void cx4_execute(Cx4* c) {
  const unsigned page = c->ctl.cachePage & 1;
  const uint16_t w = c->cache[page][c->cpu.pc];
  if (c->observer) c->insnAddress = (c->ctl.tag[page] + c->cpu.pc * 2u) & CX4_WORD;
  /* The word fetched runs even when this advance halts the processor. */
  advance_pc(c);
  cx4_tick(c, 1);
  c->instructions++;
  execute(c, w);
}
