/* The uPD77C25's instruction set: OP and RT (source, ALU, destination,
 * pointer updates, return), JP and LD, and the multiplier that ends every
 * step. Indices into the ROMs, RAM and stack are masked to the register
 * widths, so a loaded state cannot reach past the arrays. */
#include "runtime/coproc/dsp1/upd77c25.h"

enum { KIND_OP = 0, KIND_RT = 1, KIND_JP = 2, KIND_LD = 3 };
enum { DST_DP = 4, DST_RP = 5 };

static uint16_t read_source(Dsp1* d, unsigned src) {
  switch (src) {
    case 0: return d->trb;
    case 1: return d->a;
    case 2: return d->b;
    case 3: return d->tr;
    case 4: return d->dp;
    case 5: return d->rp;
    case 6: return d->dataRom[d->rp & 0x3FF];
    case 7: return d->flagA[DSP1_S1] ? 0x7FFF : 0x8000;
    case 8: d->flag[DSP1_RQM] = 1; return d->dr;
    case 9: return d->dr;
    case 10: return dsp1_status(d);
    case 11:
    case 12: return d->si;
    case 13: return d->k;
    case 14: return d->l;
    default: return d->dataRam[d->dp & 0xFF];
  }
}

/* RQM keeps its value; DRS, shown only while DRC = 0, reads 0 once DRC was
 * 1, so it stays 0 from such a write on. */
static void write_sr(Dsp1* d, uint16_t v) {
  uint8_t* f = d->flag;
  if (f[DSP1_DRC]) f[DSP1_DRS] = 0;
  f[DSP1_P0] = v & 1;
  f[DSP1_P1] = v >> 1 & 1;
  f[DSP1_EI] = v >> 7 & 1;
  f[DSP1_SIC] = v >> 8 & 1;
  f[DSP1_SOC] = v >> 9 & 1;
  f[DSP1_DRC] = v >> 10 & 1;
  f[DSP1_DMA] = v >> 11 & 1;
  f[DSP1_USF0] = v >> 13 & 1;
  f[DSP1_USF1] = v >> 14 & 1;
}

static void write_destination(Dsp1* d, unsigned dst, uint16_t v) {
  switch (dst) {
    case 0: break;
    case 1: d->a = v; break;
    case 2: d->b = v; break;
    case 3: d->tr = v; break;
    case 4: d->dp = v & 0xFF; break;
    case 5: d->rp = v & 0x3FF; break;
    case 6:
      d->dr = v;
      d->flag[DSP1_RQM] = 1;
      break;
    case 7: write_sr(d, v); break;
    case 8:
    case 9: d->so = v; break;
    case 10: d->k = v; break;
    case 11:
      d->k = v;
      d->l = d->dataRom[d->rp & 0x3FF];
      break;
    case 12:
      d->l = v;
      d->k = d->dataRam[(d->dp | 0x40) & 0xFF];
      break;
    case 13: d->l = v; break;
    case 14: d->trb = v; break;
    default: d->dataRam[d->dp & 0xFF] = v; break;
  }
}

/* Operations 1-15 on the chosen accumulator; the other accumulator only
 * lends its carry to 6, 7 and 12. */
static void alu(Dsp1* d, unsigned op, int use_b, uint16_t p) {
  uint16_t* acc_reg = use_b ? &d->b : &d->a;
  uint8_t* f = use_b ? d->flagB : d->flagA;
  const uint16_t oc = (use_b ? d->flagA : d->flagB)[DSP1_C];
  const uint16_t acc = *acc_reg;
  uint16_t r = 0, q = p;
  int arithmetic = 1, subtract = 0;
  uint8_t c = 0;
  switch (op) {
    case 1: r = acc | p; arithmetic = 0; break;
    case 2: r = acc & p; arithmetic = 0; break;
    case 3: r = acc ^ p; arithmetic = 0; break;
    case 4: r = (uint16_t)(acc - p); subtract = 1; break;
    case 5: r = (uint16_t)(acc + p); break;
    case 6: r = (uint16_t)(acc - p - oc); subtract = 1; break;
    case 7: r = (uint16_t)(acc + p + oc); break;
    case 8: q = 1; r = (uint16_t)(acc - 1); subtract = 1; break;
    case 9: q = 1; r = (uint16_t)(acc + 1); break;
    case 10: r = (uint16_t)~acc; arithmetic = 0; break;
    case 11: r = (uint16_t)(acc >> 1 | (acc & 0x8000)); c = acc & 1; arithmetic = 0; break;
    case 12: r = (uint16_t)(acc << 1 | oc); c = acc >> 15; arithmetic = 0; break;
    case 13: r = (uint16_t)(acc << 2 | 3); arithmetic = 0; break;
    case 14: r = (uint16_t)(acc << 4 | 0xF); arithmetic = 0; break;
    default: r = (uint16_t)(acc >> 8 | acc << 8); arithmetic = 0; break;
  }
  const uint8_t ov1_before = f[DSP1_OV1];
  const uint8_t s0 = r >> 15;
  const uint8_t s1 = ov1_before ? f[DSP1_S1] : s0;
  uint8_t ov0 = 0, ov1 = 0;
  if (arithmetic) {
    /* The overflow terms take p alone: the borrowed carry of 6 and 7 only
     * shows through r. */
    const uint16_t ov = subtract ? (uint16_t)((acc ^ r) & (acc ^ q)) : (uint16_t)((acc ^ r) & (q ^ r));
    ov0 = ov >> 15;
    c = (uint16_t)(ov ^ acc ^ q ^ r) >> 15;
    ov1 = (ov0 && ov1_before) ? (uint8_t)(s1 == s0) : (uint8_t)(ov1_before | ov0);
  }
  *acc_reg = r;
  f[DSP1_OV0] = ov0;
  f[DSP1_OV1] = ov1;
  f[DSP1_Z] = r == 0;
  f[DSP1_C] = c;
  f[DSP1_S0] = s0;
  f[DSP1_S1] = s1;
}

static void op(Dsp1* d, uint32_t w) {
  const unsigned src = w >> 4 & 0xF, dst = w & 0xF, alu_op = w >> 16 & 0xF;
  const uint16_t v = read_source(d, src);
  if (alu_op) {
    uint16_t p;
    switch (w >> 20 & 3) {
      case 0: p = d->dataRam[d->dp & 0xFF]; break;
      case 1: p = v; break;
      case 2: p = d->m; break;
      default: p = d->n; break;
    }
    alu(d, alu_op, (int)(w >> 15 & 1), p);
  }
  write_destination(d, dst, v);
  if (dst != DST_DP) {
    unsigned low = d->dp & 0xF;
    switch (w >> 13 & 3) {
      case 1: low = (low + 1) & 0xF; break;
      case 2: low = (low - 1) & 0xF; break;
      case 3: low = 0; break;
      default: break;
    }
    d->dp = (uint16_t)(((d->dp & 0xF0) | low) ^ ((w >> 9 & 0xF) << 4));
  }
  if (dst != DST_RP && (w >> 8 & 1)) d->rp = (d->rp - 1) & 0x3FF;
  if ((w >> 22 & 3) == KIND_RT) {
    d->sp = (d->sp - 1) & 0xF;
    d->pc = d->stack[d->sp] & 0x7FF;
  }
}

/* Codes $080-$0AE test one accumulator flag: bits 5-3 pick it (C, Z, OV0,
 * OV1, S0, S1), bit 2 the accumulator, bit 1 the value that jumps; $0B0-$0BE
 * test DP's low nibble, the acknowledge lines and RQM. -1: not a code. */
static int condition(const Dsp1* d, unsigned code, uint8_t rqm) {
  static const uint8_t flag_of[6] = {DSP1_C, DSP1_Z, DSP1_OV0, DSP1_OV1, DSP1_S0, DSP1_S1};
  if (code >= 0x080 && code <= 0x0AF) {
    if (code & 1) return -1;
    const unsigned k = code - 0x080;
    const uint8_t* f = (k & 4) ? d->flagB : d->flagA;
    return f[flag_of[k >> 3]] == ((k >> 1) & 1);
  }
  switch (code) {
    case 0x0B0: return (d->dp & 0xF) == 0;
    case 0x0B1: return (d->dp & 0xF) != 0;
    case 0x0B2: return (d->dp & 0xF) == 0xF;
    case 0x0B3: return (d->dp & 0xF) != 0xF;
    case 0x0B4: return !d->siAck;
    case 0x0B6: return d->siAck != 0;
    case 0x0B8: return !d->soAck;
    case 0x0BA: return d->soAck != 0;
    case 0x0BC: return !rqm;
    case 0x0BE: return rqm != 0;
    default: return -1;
  }
}

static void jump(Dsp1* d, uint32_t w, uint8_t rqm) {
  const unsigned code = w >> 13 & 0x1FF;
  const uint16_t target = (uint16_t)(w >> 2 & 0x7FF);
  switch (code) {
    case 0x000: d->pc = d->so & 0x7FF; return;
    case 0x100:
    case 0x101: d->pc = target; return;
    case 0x140:
    case 0x141:
      d->stack[d->sp & 0xF] = d->pc;
      d->sp = (d->sp + 1) & 0xF;
      d->pc = target;
      return;
    default:
      if (condition(d, code, rqm) == 1) d->pc = target;
      return;
  }
}

int64_t upd77c25_step(Dsp1* d) {
  const uint32_t w = d->programRom[d->pc & 0x7FF];
  d->pc = (d->pc + 1) & 0x7FF;
  const uint8_t rqm = d->flag[DSP1_RQM];
  switch (w >> 22 & 3) {
    case KIND_OP:
    case KIND_RT: op(d, w); break;
    case KIND_JP: jump(d, w, rqm); break;
    default: write_destination(d, w & 0xF, (uint16_t)(w >> 6)); break;
  }
  const int32_t product = (int32_t)(int16_t)d->k * (int16_t)d->l;
  d->m = (uint16_t)(product >> 15);
  d->n = (uint16_t)((uint32_t)product << 1);
  d->cycles++;
  if (!rqm && d->flag[DSP1_RQM]) upd77c25_rqm_raised(d);
  return 1;
}
