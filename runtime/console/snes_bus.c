/* The CPU-side memory map: the plain bus read and write of a 24-bit address,
 * the B-bus with the WRAM port, and the CPU's registers $4016/$4017 and
 * $4200-$421F with the multiplier, divider, H/V timer, NMITIMEN and the start
 * of general DMA with its clock charge. */
#include <stdio.h>

#include "runtime/console/cart.h"
#include "runtime/console/console_cpu.h"
#include "runtime/console/console_settings.h"
#include "runtime/console/dma/dma.h"
#include "runtime/console/input.h"
#include "runtime/console/ppu/ppu.h"
#include "runtime/console/seams.h"
#include "runtime/console/snes.h"


/* Decodes a 24-bit address into WRAM, the B-bus, the CPU's registers, the DMA registers or the
   cart, and acts on the register hit. WRAM writes from each route here pass through one function,
   which stores the byte and then tells the write hook and the game hook, the latter with the old
   value too. Flags raised by the beam walk are read and cleared here, while a write of $420B runs
   a whole DMA, and its clock charge, before it returns. */
static void wram_store(Snes* s, uint32_t offset, uint8_t v, const char* tag) {
  uint8_t old = s->wram[offset];
  s->wram[offset] = v;
  bus_write_hook(offset, v, tag);
  game_hook_wram_write8(offset, old, v);
}

uint8_t snes_read(Snes* s, uint32_t address) {
  uint8_t bank = (uint8_t)(address >> 16);
  uint16_t off = (uint16_t)address;
  /* Banks $7E and $7F form one 128 KB block: the mask turns $7F0000 into offset $10000. */
  if ((bank & 0xFE) == 0x7E) return s->wram[address & 0x1FFFF];
  /* Banks $00-$3F and $80-$BF see the low 8 KB of WRAM and the registers. */
  if (!(bank & 0x40)) {
    if (off < 0x2000) return s->wram[off];
    if ((off & 0xFF00) == 0x2100) return snes_read_bbus(s, (uint8_t)off);
    if (off == 0x4016 || off == 0x4017 || (off >= 0x4200 && off <= 0x421F))
      return snes_read_reg(s, off);
    if (off >= 0x4300 && off <= 0x437F) return dma_read_register(s->dma, (uint8_t)off);
  }
  return cart_read(s->cart, bank, off);
}

void snes_write(Snes* s, uint32_t address, uint8_t v) {
  uint8_t bank = (uint8_t)(address >> 16);
  uint16_t off = (uint16_t)address;
  if ((bank & 0xFE) == 0x7E) {
    wram_store(s, address & 0x1FFFF, v, "snes_write");
  } else if (!(bank & 0x40)) {
    if (off < 0x2000) wram_store(s, off, v, "snes_write_mirror");
    else if ((off & 0xFF00) == 0x2100) snes_write_bbus(s, (uint8_t)off, v);
    else if (off == 0x4016 || (off >= 0x4200 && off <= 0x421F)) snes_write_reg(s, off, v);
    else if (off >= 0x4300 && off <= 0x437F) {
      dma_write_register(s->dma, (uint8_t)off, v);
      if (s->cart) sdd1_snoop_dma_register(s->cart->sdd1, off, v);
    }
  }
  /* Reached by each write, also those that WRAM or a register has already taken, unlike a read,
     which stops at its first match. */
  cart_write(s->cart, bank, off, v);
}

uint8_t snes_read_bbus(Snes* s, uint8_t r) {
  if (r < 0x40) return s->ppu ? ppu_read(s->ppu, r) : 0;
  if (r == 0x80) {
    uint8_t v = s->wram[s->wramAddress & 0x1FFFF];
    /* The address steps after the access and wraps from $1FFFF to 0. */
    s->wramAddress = (s->wramAddress + 1) & 0x1FFFF;
    return v;
  }
  if (r > 0x80) return 0;
  /* Four ports repeat through $2140-$217F, so $2145 is port 1. */
  int port = r & 3;
  global_lock();
  /* The audio unit is brought up to the access before its port is sampled. An observer may then
     replace the value, and the statistics and the log get the replaced one. */
  apu_port_sync_at((uint16_t)(0x2100 | r));
  uint8_t v = s->apu ? s->apu->spc_to_cpu[port] : 0;
  v = port_read_observe((uint16_t)(0x2100 | r), v);
  audio_stats_cpu_port_read((uint8_t)port, v);
  apu_port_log('R', (uint16_t)(0x2100 | r), v);
  global_unlock();
  return v;
}

void snes_write_bbus(Snes* s, uint8_t r, uint8_t v) {
  if (r < 0x40) {
    if (s->ppu) ppu_write(s->ppu, r, v);
  } else if (r < 0x80) {
    apu_port_write((uint16_t)(0x2100 | r), v);
  } else if (r == 0x80) {
    wram_store(s, s->wramAddress & 0x1FFFF, v, "wmdata");
    s->wramAddress = (s->wramAddress + 1) & 0x1FFFF;
  } else if (r == 0x81) {
    s->wramAddress = (s->wramAddress & 0x1FF00) | v;
  } else if (r == 0x82) {
    s->wramAddress = (s->wramAddress & 0x100FF) | (uint32_t)v << 8;
  } else if (r == 0x83) {
    s->wramAddress = (s->wramAddress & 0x0FFFF) | (uint32_t)(v & 1) << 16;
  }
}

/* Access time of $4212 and the position of the beam then. */
static uint8_t read_hvbjoy(Snes* s) {
  const ConsoleSettings* cfg = console_settings();
  /* Nudges the beam without IRQ or HDMA, so that a loop polling this register sees it move. */
  if (!interp_in_bridge_run() && !s->timedAccess) snes_advance_beam(s, 64, false, NULL);
  uint8_t b0 = s->autoJoypadBusy != 0;
  uint8_t b6 = s->hpos > 1023;
  uint8_t b7 = s->inVblank || s->vpos > SNES_LAST_VISIBLE_LINE;
  if (cfg->hblank_exact || cfg->hvbjoy_exact) {
    uint64_t t = console_cpu()->master + interp_access_offset(0x4212, 20);
    int32_t h, line;
    snes_beam_position(s, t, &h, &line, NULL);
    uint8_t exact_b6 = h >= 1097 || h < 4;
    if (cfg->hblank_exact) b6 = exact_b6;
    if (cfg->hvbjoy_exact) {
      b7 = line > SNES_LAST_VISIBLE_LINE;
      b0 = 0;
      if (s->autoJoypadEnable && line >= 225 && line <= 230) {
        /* Lines 225-230 are never short. */
        uint64_t start = t - (uint64_t)h - (uint64_t)(line - 225) * SNES_LINE_CLOCKS;
        uint64_t w = start + 3;
        /* Moves w up to the next clock that is 128 modulo 256. A line start of 1000 gives 1003,
           then 1152, and the bit stays set until 5504. */
        w += (384 - w) & 255;
        b0 = t >= w && t < w + 4352;
      }
    }
  }
  return (uint8_t)(b7 << 7 | b6 << 6 | b0);
}

uint8_t snes_read_reg(Snes* s, uint16_t a) {
  switch (a) {
    case 0x4016: return input_read_serial(s, 0);
    case 0x4017: return input_read_serial(s, 1);
    case 0x4210: {
      /* Either flag shows as bit 7, and the read clears both, so the bit reads 0 until one is
         raised again. */
      uint8_t bit7 = (s->nmiFlag && snes_beam_nmi_flag()) ? 1 : (s->nmiLatch ? 1 : 0);
      s->nmiFlag = 0;
      s->nmiLatch = 0;
      return (uint8_t)(bit7 << 7 | 2);
    }
    case 0x4211: {
      uint8_t v = (uint8_t)(s->irqFlag ? 0x80 : 0);
      s->irqFlag = 0;
      return v;
    }
    case 0x4212: return read_hvbjoy(s);
    case 0x4213: return input_rdio_read();
    case 0x4214: return (uint8_t)s->rddiv;
    case 0x4215: return (uint8_t)(s->rddiv >> 8);
    case 0x4216: return (uint8_t)s->rdmpy;
    case 0x4217: return (uint8_t)(s->rdmpy >> 8);
    default:
      if (a >= 0x4218 && a <= 0x421F) return input_read_auto(s, a);
      return 0;
  }
}

/* General DMA started by MDMAEN, with its clock charge. */
static void start_general_dma(Snes* s, uint8_t v) {
  const ConsoleSettings* cfg = console_settings();
  static int trace_count;
  Dma* d = s->dma;
  if (cfg->reg_trace && v && trace_count < 30) {
    trace_count++;
    for (int ch = 0; ch < 8; ++ch) {
      if (!(v >> ch & 1)) continue;
      const DmaChannel* c = &d->channel[ch];
      printf("[DMA_TRIG] ch%d bAdr=$%02X src=%02X:%04X size=$%04X\n", ch, c->bAdr, c->aBank,
             c->aAdr, c->size);
    }
  }
  /* Eight clocks per byte and eight more per channel, where a size of 0 means 65536. A size of
     $0100 costs 8 * 257 = 2056. */
  uint64_t body = 0;
  for (int ch = 0; ch < 8; ++ch)
    if (v >> ch & 1) body += 8ull * ((d->channel[ch].size ? d->channel[ch].size : 65536u) + 1);
  uint64_t start, end;
  const uint64_t master = console_cpu()->master;
  if (cfg->dma_align) {
    if (!v) {
      start = end = body = 0;
    } else {
      uint64_t now = master + (uint64_t)cfg->dma_lead;
      bool have_ref = false;
      uint64_t r = 0;
      if (s->vpos == 0) {
        r = s->beamClock - s->hpos;
        have_ref = true;
      } else if (s->vpos == SNES_LINES - 1) {
        r = s->beamClock - s->hpos + SNES_LINE_CLOCKS;
        have_ref = true;
      }
      if (have_ref) {
        int64_t rr = (int64_t)(r + (r & 7) + 12);
        int64_t n = (int64_t)now;
        /* A mark 10 clocks before now adds 6, one 2 clocks before adds 12, and one 18 or more back
           adds nothing. */
        if (n - 18 < rr && rr <= n - 6) now += 6;
        else if (n - 6 < rr && rr <= n) now += 12;
      }
      /* Leads to a multiple of 8 by way of 9 to 16 clocks: 13 when now & 7 is 3. */
      start = 16 - (now & 7);
      int64_t es = cfg->dma_end_speed;
      /* Pads the sum to a multiple of es, by a full es when it already fits. With es 8, 2056 + 13
         = 2069 gets 3, and 2072 gets 8. */
      end = es >= 1 ? (uint64_t)es - (body + start) % (uint64_t)es : 0;
    }
  } else {
    start = 12;
    end = 0;
  }
  uint64_t charge = body + start + end;
  if (cfg->dma_log)
    printf("[dma] now=%llu ch=%02X body=%llu charge=%llu\n", (unsigned long long)master, v,
           (unsigned long long)body, (unsigned long long)charge);
  /* With HDMA on, the transfer charges its clocks as it goes, so the beam can advance between its
     parts. Otherwise the whole charge comes first and the transfer then runs to its end. */
  if (!s->hdmaOff && v) {
    dma_enable_channels(d, v, false);
    snes_charge_cycles(s, (uint32_t)start);
    dma_run_all(d, snes_charge_cycles);
    snes_charge_cycles(s, (uint32_t)end);
    return;
  }
  /* Added by hand since the hook is called directly, past snes_charge_cycles and its count. */
  snes_dma_charged_add(charge);
  SnesCycleChargeHook hook = snes_cycle_charge_hook();
  if (hook) {
    if (charge) hook(s, (uint32_t)charge);
  } else {
    snes_advance_cycles(s, charge);
  }
  dma_enable_channels(d, v, false);
  while (dma_poll(d)) {
  }
}

void snes_write_reg(Snes* s, uint16_t a, uint8_t v) {
  const ConsoleSettings* cfg = console_settings();
  static int nmitimen_traces;
  switch (a) {
    case 0x4016: input_strobe_write(s, v); break;
    case 0x4200:
      s->autoJoypadEnable = v & 1;
      if (!s->autoJoypadEnable) s->autoJoypadBusy = 0;
      s->hIrqEnable = v >> 4 & 1;
      s->vIrqEnable = v >> 5 & 1;
      s->nmiEnable = v >> 7 & 1;
      if (!s->hIrqEnable && !s->vIrqEnable) s->irqFlag = 0;
      if (cfg->reg_trace && nmitimen_traces < 20) {
        nmitimen_traces++;
        printf("[CPU_W] $4200=$%02X (NMI=%d IRQ_h=%d IRQ_v=%d AJR=%d)\n", v, v >> 7 & 1,
               v >> 4 & 1, v >> 5 & 1, v & 1);
      }
      break;
    case 0x4201:
      /* A fall of bit 7 latches the counters by way of the $2137 read. It must come before the
         next line, since the PPU's latch hook reports wrioBit7 and would answer 0 afterwards. */
      if (s->wrioBit7 && !(v & 0x80) && s->ppu) ppu_read(s->ppu, 0x37);
      s->wrioBit7 = v >> 7 & 1;
      input_wrio_write(s, v);
      break;
    case 0x4202: s->wrmpya = v; break;
    case 0x4203: s->rdmpy = (uint16_t)(s->wrmpya * v); break;
    case 0x4204: s->wrdiv = (uint16_t)((s->wrdiv & 0xFF00) | v); break;
    case 0x4205: s->wrdiv = (uint16_t)((s->wrdiv & 0x00FF) | v << 8); break;
    case 0x4206:
      /* The remainder shares its register with the product. 1000 / 7 leaves 142 and 6; a zero
         divisor leaves $FFFF and the dividend. */
      if (v) {
        s->rddiv = (uint16_t)(s->wrdiv / v);
        s->rdmpy = (uint16_t)(s->wrdiv % v);
      } else {
        s->rddiv = 0xFFFF;
        s->rdmpy = s->wrdiv;
      }
      break;
    case 0x4207: s->htime = (uint16_t)((s->htime & 0x100) | v); break;
    case 0x4208: s->htime = (uint16_t)((s->htime & 0xFF) | (v & 1) << 8); break;
    case 0x4209:
      s->vtime = (uint16_t)((s->vtime & 0x100) | v);
      /* The line just set has already gone by, so its V point cannot match before the next frame;
         the case is counted. */
      if (s->vIrqEnable && s->vtime < s->vpos && s->vpos <= SNES_LAST_VISIBLE_LINE) {
        s->vtimeBehindCount++;
        s->vtimeBehindValue = s->vtime;
        s->vtimeBehindLine = s->vpos;
      }
      break;
    case 0x420A: s->vtime = (uint16_t)((s->vtime & 0xFF) | (v & 1) << 8); break;
    case 0x420B: start_general_dma(s, v); break;
    case 0x420C:
      snes_last_hdmaen = v;
      ppu_reglog_append(0x420C, v);
      journal_record(0x420C, s->vpos, v);
      dma_enable_channels(s->dma, v, true);
      break;
    default: break;
  }
}
