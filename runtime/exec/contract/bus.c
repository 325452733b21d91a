#include "runtime/exec/contract/bus.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "runtime/exec/console_link.h"
#include "runtime/exec/contract/access_time.h"
#include "runtime/exec/contract/recomp_stack.h"

uint8_t g_fastrom;
uint64_t g_io_access_count;
uint64_t g_apu_port_access_count;
/* Cache-line aligned: the inline fast paths store its refresh words as one
 * vector store, which costs many cycles split across lines or pages. */
_Alignas(64) BusHot g_bus_hot = {.pacelog = 1, .write_slow = 1, .refresh_fast = 0};

static uint8_t* g_sram;
static uint32_t g_sram_size;

static int32_t g_filter_offset = -1;
static WramWriteFilter g_filter;
static WramWatchFn g_watch;

void bus_set_fastrom(uint8_t memsel) { g_fastrom = memsel & 1; }

void bus_set_sram(uint8_t* sram, uint32_t size) {
  g_sram = (sram && size) ? sram : NULL;
  g_sram_size = g_sram ? size : 0;
}

/* ---- timing ---- */

uint32_t access_cycles(uint32_t address24) { return memory_access_clocks(address24, g_fastrom); }

void master_advance(CpuState* cpu, uint32_t clocks) {
  cpu->master += clocks;
  if (cpu_master_callback) cpu_master_callback(cpu, clocks);
}

/* ---- DRAM refresh ---- */

static uint64_t g_refresh_next;        /* next refresh slot (cache) */
static uint64_t g_refresh_cache_valid; /* last seen at which the cache was valid */

#define REFRESH_LINE 1364u
#define REFRESH_CLOCKS 40u

void dram_refresh_catch_up(void) {
  static int mode_read;
  static int at_beam;
  if (!mode_read) {
    at_beam = snes_refresh_at_beam() ? 1 : 0;
    mode_read = 1;
    g_bus_hot.refresh_fast = at_beam ? 0 : 1;
  }
  CpuState* cpu = &g_cpu;
  uint64_t m = cpu->master;
  uint64_t* last = &g_bus_hot.refresh_last_seen;
  uint64_t* acc = &g_bus_hot.refresh_accumulated;
  if (*last == 0 || m < *last) {
    *last = m;
    return;
  }
  if (g_snes && at_beam) {
    if (m - *last > 5586944u) {
      *last = m;
      return;
    }
    if (*last != g_refresh_cache_valid) g_refresh_next = snes_next_refresh(g_snes, *last);
    while (m >= g_refresh_next) {
      m += REFRESH_CLOCKS;
      g_refresh_next = snes_next_refresh(g_snes, g_refresh_next);
    }
    cpu->master = m;
    *last = g_refresh_cache_valid = m;
    return;
  }
  uint64_t c = m + *acc - *last;
  if (c > 5588307u) {
    *acc = 0;
    *last = m;
  } else if (c > REFRESH_LINE - 1) {
    *acc = c % REFRESH_LINE;
    cpu->master += (c / REFRESH_LINE) * REFRESH_CLOCKS;
  } else {
    *acc = c;
  }
  *last = cpu->master;
}

void dram_refresh_state_get(uint64_t* accumulated, uint64_t* last_seen) {
  if (accumulated) *accumulated = g_bus_hot.refresh_accumulated;
  if (last_seen) *last_seen = g_bus_hot.refresh_last_seen;
}

void dram_refresh_state_set(uint64_t accumulated, uint64_t last_seen) {
  g_bus_hot.refresh_accumulated = accumulated;
  g_bus_hot.refresh_last_seen = last_seen;
}

void dram_refresh_mark(void) { g_bus_hot.refresh_last_seen = g_cpu.master; }

/* ---- decoding ---- */

int io_window(uint8_t bank, uint16_t address) {
  return !(bank & 0x40) && address >= 0x2000 && address <= 0x5FFF;
}

static inline int is_apu_port(uint16_t address) { return address >= 0x2140 && address <= 0x217F; }

int32_t sram_offset(uint8_t bank, uint16_t address) {
  if (!g_sram || !g_snes) return -1;
  Cart* cart = exec_link_cart();
  if (!cart) return -1;
  uint32_t mask = g_sram_size - 1;
  switch (exec_link_cart_kind(cart)) {
    case EXEC_CART_LOROM: {
      uint8_t b = bank & 0x7F;
      if (b >= 0x70 && b <= 0x7D && address < 0x8000)
        return (int32_t)((((uint32_t)(bank & 0xF) << 15) | address) & mask);
      return -1;
    }
    case EXEC_CART_DSP1:
    case EXEC_CART_DSP1_HIROM:
      if (address >= 0x6000 && address <= 0x7FFF && (bank & 0x60) == 0x20)
        return (int32_t)((address & 0x1FFFu) & mask);
      return -1;
    case EXEC_CART_HIROM:
      if (!(bank & 0x40) && address >= 0x6000 && address <= 0x7FFF)
        return (int32_t)(((((uint32_t)bank << 13) & 0x7E000u) | (address & 0x1FFFu)) & mask);
      return -1;
    default:
      return -1;
  }
}

/* Coprocessor windows that go to the cartridge's own read and write. */
static int coproc_window(const Cart* cart, int kind, uint8_t bank, uint16_t address) {
  switch (kind) {
    case EXEC_CART_SUPERFX:
    case EXEC_CART_SA1:
      return 1;
    case EXEC_CART_CX4:
      return !(bank & 0x40) && address >= 0x6000 && address <= 0x7FFF;
    case EXEC_CART_DSP1:
    case EXEC_CART_DSP1_HIROM:
      return cart_dsp1_register(cart, bank, address) >= 0;
    case EXEC_CART_SDD1:
      /* The chip's bank map and its CPU stream answer these banks. */
      return bank >= 0xC0;
    default:
      return 0;
  }
}

static inline void count_io(uint16_t address) {
  g_io_access_count += 256;
  if (is_apu_port(address)) g_apu_port_access_count += 256;
}

static inline void note_access(Cart* cart, uint8_t bank, uint16_t address) {
  if (cart) cart_note_access(cart, bank, address);
}

static inline uint8_t rom_byte(CpuState* cpu, uint8_t bank, uint16_t address) {
  const uint8_t* p = guest_rom_ptr((uint32_t)bank << 16 | address);
  return p ? *p : cpu->open_bus;
}

/* ---- reads ---- */

uint8_t bus_read8(CpuState* cpu, uint8_t bank, uint16_t address) {
  Cart* cart = g_snes ? exec_link_cart() : NULL;
  note_access(cart, bank, address);
  uint8_t v;
  if (bank == 0x7E) {
    v = g_ram[address];
  } else if (bank == 0x7F) {
    v = g_ram[0x10000u + address];
  } else if (address <= 0x1FFF && !(bank & 0x40)) {
    v = g_ram[address];
  } else if (io_window(bank, address)) {
    count_io(address);
    v = mmio_read(address, cpu->open_bus);
  } else if (!cart) {
    int32_t so = sram_offset(bank, address);
    v = so >= 0 ? g_sram[so] : rom_byte(cpu, bank, address);
  } else {
    int kind = exec_link_cart_kind(cart);
    int32_t so;
    if (coproc_window(cart, kind, bank, address)) {
      v = cart_read(cart, bank, address);
    } else if ((so = sram_offset(bank, address)) >= 0) {
      v = g_sram[so];
    } else if ((kind == EXEC_CART_LOROM || kind == EXEC_CART_DSP1) && !(bank & 0x40) && address >= 0x6000 &&
               address <= 0x7FFF) {
      return cpu->open_bus;
    } else {
      v = rom_byte(cpu, bank, address);
    }
  }
  cpu->open_bus = v;
  return v;
}

uint16_t bus_read16(CpuState* cpu, uint8_t bank, uint16_t address) {
  uint16_t next = (uint16_t)(address + 1);
  Cart* cart = g_snes ? exec_link_cart() : NULL;
  uint8_t lo, hi;
  if (bank == 0x7E || bank == 0x7F) {
    note_access(cart, bank, address);
    uint32_t base = bank == 0x7F ? 0x10000u : 0;
    lo = g_ram[base + address];
    hi = g_ram[base + next];
  } else if (address <= 0x1FFF && !(bank & 0x40)) {
    note_access(cart, bank, address);
    lo = g_ram[address];
    if (address == 0x1FFF) {
      cpu->open_bus = lo;
      hi = bus_read8(cpu, bank, next);
    } else {
      hi = g_ram[next];
    }
  } else if (io_window(bank, address)) {
    if (is_apu_port(address)) {
      note_access(cart, bank, address);
      count_io(address);
      uint16_t w = mmio_read16(address);
      cpu->open_bus = (uint8_t)(w >> 8);
      return w;
    }
    lo = bus_read8(cpu, bank, address);
    hi = bus_read8(cpu, bank, next);
  } else if (!cart) {
    note_access(cart, bank, address);
    int32_t so = sram_offset(bank, address);
    if (so >= 0) {
      lo = g_sram[so];
      int32_t so2 = sram_offset(bank, next);
      cpu->open_bus = lo;
      hi = so2 >= 0 ? g_sram[so2] : bus_read8(cpu, bank, next);
    } else {
      lo = rom_byte(cpu, bank, address);
      cpu->open_bus = lo;
      hi = address == 0xFFFF ? bus_read8(cpu, bank, next) : rom_byte(cpu, bank, next);
    }
  } else {
    int kind = exec_link_cart_kind(cart);
    int32_t so;
    if (coproc_window(cart, kind, bank, address)) {
      note_access(cart, bank, address);
      lo = cart_read(cart, bank, address);
      cpu->open_bus = lo;
      if (address != 0xFFFF && coproc_window(cart, kind, bank, next)) {
        note_access(cart, bank, next);
        hi = cart_read(cart, bank, next);
      } else {
        hi = bus_read8(cpu, bank, next);
      }
    } else if ((so = sram_offset(bank, address)) >= 0) {
      note_access(cart, bank, address);
      lo = g_sram[so];
      cpu->open_bus = lo;
      int32_t so2 = address != 0xFFFF ? sram_offset(bank, next) : -1;
      hi = so2 >= 0 ? g_sram[so2] : bus_read8(cpu, bank, next);
    } else if ((kind == EXEC_CART_LOROM || kind == EXEC_CART_DSP1) && !(bank & 0x40) && address >= 0x6000 &&
               address <= 0x7FFF) {
      lo = bus_read8(cpu, bank, address);
      hi = bus_read8(cpu, bank, next);
      return (uint16_t)(lo | hi << 8);
    } else {
      note_access(cart, bank, address);
      /* Two consecutive bytes of the mapped ROM; at offset $FFFF the second
       * byte is $xx:0000, as for every other 16-bit access. */
      const uint8_t* p = guest_rom_ptr((uint32_t)bank << 16 | address);
      if (!p) {
        lo = hi = cpu->open_bus;
      } else if (address == 0xFFFF) {
        lo = p[0];
        cpu->open_bus = lo;
        hi = bus_read8(cpu, bank, next);
      } else {
        lo = p[0];
        hi = p[1];
      }
    }
  }
  cpu->open_bus = hi;
  return (uint16_t)(lo | hi << 8);
}

/* ---- write logs ---- */

static struct {
  int read;
  FILE* file;
  int max_calls;
  int count;
  int armed;
  int header_written;
  uint16_t a, x, y;
  uint8_t m, xf, db, pb;
  char name[80];
} g_wlog = {.max_calls = 3};

static struct {
  int read;
  int on;
  uint16_t low, high;
  FILE* file;
  unsigned long long cap;
  unsigned long long lines;
  int state;
  long halt; /* offset or -1 */
  uint32_t halt_threshold;
} g_wlog_addr = {.low = 0xFFFF, .high = 0, .cap = 2000000ull, .halt = -1};

static int g_pacelog = -1;

static void refresh_write_slow(void) {
  g_bus_hot.write_slow = (uint8_t)(!g_wlog_addr.read || g_wlog_addr.on || g_wlog.armed ||
                                   g_filter || g_watch);
}

static void wlog_read_config(void) {
  g_wlog.read = 1;
  const char* path = getenv("QUILLON_WLOG");
  if (path && *path) g_wlog.file = fopen(path, "w");
  const char* mc = getenv("QUILLON_WLOG_MAXCALLS");
  if (mc && *mc) g_wlog.max_calls = atoi(mc);
}

int wlog_enabled(void) {
  if (!g_wlog.read) wlog_read_config();
  return g_wlog.file && g_wlog.count < g_wlog.max_calls;
}

void wlog_begin(const char* name) {
  if (!g_wlog.read) wlog_read_config();
  if (!g_wlog.file) return;
  if (g_wlog.count >= g_wlog.max_calls) {
    g_wlog.armed = 0;
    refresh_write_slow();
    return;
  }
  const CpuState* c = &g_cpu;
  g_wlog.a = c->a;
  g_wlog.x = c->x;
  g_wlog.y = c->y;
  g_wlog.m = c->flag_m;
  g_wlog.xf = c->flag_x;
  g_wlog.db = c->db;
  g_wlog.pb = c->pb;
  snprintf(g_wlog.name, sizeof g_wlog.name, "%s", name ? name : "");
  g_wlog.header_written = 0;
  g_wlog.armed = 1;
  refresh_write_slow();
}

void wlog_end(void) {
  g_wlog.armed = 0;
  refresh_write_slow();
  if (g_wlog.header_written && g_wlog.file) {
    const CpuState* c = &g_cpu;
    fprintf(g_wlog.file, "# EXIT %d A=%04X X=%04X Y=%04X M=%d Xf=%d DB=%02X\n", g_wlog.count, c->a,
            c->x, c->y, c->flag_m, c->flag_x, c->db);
    g_wlog.count++;
    fflush(g_wlog.file);
  }
  g_wlog.header_written = 0;
}

static void call_log(uint8_t bank, uint16_t address, uint32_t value, int width) {
  if (!g_wlog.armed || !g_wlog.file) return;
  if (!g_wlog.header_written) {
    fprintf(g_wlog.file, "# CALL %d %s A=%04X X=%04X Y=%04X M=%d Xf=%d DB=%02X PB=%02X\n",
            g_wlog.count, g_wlog.name, g_wlog.a, g_wlog.x, g_wlog.y, g_wlog.m, g_wlog.xf,
            g_wlog.db, g_wlog.pb);
    g_wlog.header_written = 1;
  }
  fprintf(g_wlog.file, "%02X:%04X=%0*X w%d\n", bank, address, width * 2, value, width);
}

static void wlog_addr_read_config(void) {
  g_wlog_addr.read = 1;
  const char* v = getenv("QUILLON_WLOG_ADDR");
  unsigned lo, hi;
  char path[512];
  if (v && sscanf(v, "%x:%x:%511[^\n]", &lo, &hi, path) == 3) {
    FILE* f = fopen(path, "w");
    if (f) {
      setvbuf(f, NULL, _IONBF, 0);
      g_wlog_addr.file = f;
      g_wlog_addr.low = (uint16_t)lo;
      g_wlog_addr.high = (uint16_t)hi;
      g_wlog_addr.on = 1;
    }
  }
  const char* cap = getenv("QUILLON_WLOG_ADDR_CAP");
  if (cap && *cap) g_wlog_addr.cap = strtoull(cap, NULL, 0);
  if (getenv("QUILLON_WLOG_STATE")) g_wlog_addr.state = 1;
  const char* halt = getenv("QUILLON_WLOG_ADDR_HALT");
  unsigned ha, ht;
  if (halt && sscanf(halt, "%x:%x", &ha, &ht) == 2) {
    g_wlog_addr.halt = (long)ha;
    g_wlog_addr.halt_threshold = ht;
  }
  refresh_write_slow();
}

static void watched_log(uint8_t bank, uint16_t address, uint32_t value, int width, const char* via) {
  if (address < g_wlog_addr.low || address > g_wlog_addr.high) return;
  const char* func = recomp_current_func ? recomp_current_func : "?";
  int32_t frame = runtime_frame_number();
  if (g_wlog_addr.lines < g_wlog_addr.cap) {
    FILE* f = g_wlog_addr.file;
    uint32_t mask = width == 2 ? 0xFFFFu : 0xFFu;
    fprintf(f, "f%-6d %02X:%04X=%0*X w%d %s%s%s", frame, bank, address, 2 * width, value & mask,
            width, func, via ? " via=" : "", via ? via : "");
    if (g_wlog_addr.state) {
      const CpuState* c = &g_cpu;
      const uint8_t* r = g_ram;
#define W(o) ((unsigned)(r[o] | r[(o) + 1] << 8))
      fprintf(f,
              " A=%04X X=%04X Y=%04X S=%04X D=%04X DB=%02X M=%u Xf=%u IPC=%06X p34=%02X%04X "
              "p38=%04X p3C=%04X p3E=%04X p42=%02X p46=%02X p4A=%02X p4E=%02X p52=%02X p53=%02X "
              "p54=%04X p56=%02X p57=%02X",
              c->a, c->x, c->y, c->s, c->d, c->db, c->flag_m, c->flag_x, interp_insn_pc & 0xFFFFFFu,
              r[0x36], W(0x34), W(0x38), W(0x3C), W(0x3E), r[0x42], r[0x46], r[0x4A], r[0x4E],
              r[0x52], r[0x53], W(0x54), r[0x56], r[0x57]);
#undef W
    }
    fputc('\n', f);
    g_wlog_addr.lines++;
  }
  if (g_wlog_addr.halt < 0) return;
  long offset;
  if (bank == 0x7E) offset = address;
  else if (bank == 0x7F) offset = 0x10000L + address;
  else if (!(bank & 0x40) && address <= 0x1FFF) offset = address;
  else return;
  int hit = 0;
  uint32_t byte = 0;
  if (offset == g_wlog_addr.halt) {
    hit = 1;
    byte = value & 0xFF;
  } else if (width == 2 && offset + 1 == g_wlog_addr.halt) {
    hit = 1;
    byte = (value >> 8) & 0xFF;
  }
  if (!hit || byte < g_wlog_addr.halt_threshold) return;
  fprintf(stderr,
          "[wlog_addr] HALT: write of %02X to g_ram[%04lX] at frame=%d func=%s IPC=%06X -- exiting "
          "for post-mortem\n",
          byte, g_wlog_addr.halt, frame, func, interp_insn_pc & 0xFFFFFFu);
  if (post_mortem_hook) post_mortem_hook(512, stderr);
  fflush(NULL);
  exit(42);
}

static inline void write_logs(uint8_t bank, uint16_t address, uint32_t value, int width) {
  call_log(bank, address, value, width);
  if (!g_wlog_addr.read) wlog_addr_read_config();
  if (g_wlog_addr.on) watched_log(bank, address, value, width, NULL);
}

void wlog_addr_wram_hook(uint32_t offset, uint8_t value, const char* tag) {
  if (!g_wlog_addr.read) wlog_addr_read_config();
  if (!g_wlog_addr.on) return;
  offset &= 0x1FFFFu;
  watched_log((uint8_t)(0x7E + (offset >> 16)), (uint16_t)offset, value, 1, tag);
}

void wram_write_filter_set(int32_t offset, WramWriteFilter fn) {
  g_filter = fn;
  g_filter_offset = fn ? offset : -1;
  refresh_write_slow();
}

void wram_watch_set(WramWatchFn fn) {
  g_watch = fn;
  refresh_write_slow();
}

/* ---- writes ---- */

static inline void wram_store8(uint32_t offset, uint8_t value) {
  if (g_filter && (int32_t)offset == g_filter_offset) value = g_filter(offset, value);
  uint8_t old = g_ram[offset];
  g_ram[offset] = value;
  if (g_watch && offset >= 0x1E72 && offset <= 0x1E79)
    g_watch(offset, interp_insn_pc, offset - 0x1E72);
  game_hook_wram_write8(offset, old, value);
}

/* The decode of one byte store, after the logs. */
static void write8_core(CpuState* cpu, Cart* cart, uint8_t bank, uint16_t address, uint8_t value) {
  note_access(cart, bank, address);
  cpu->open_bus = value;
  if (bank == 0x7E) {
    wram_store8(address, value);
  } else if (bank == 0x7F) {
    wram_store8(0x10000u + address, value);
  } else if (address <= 0x1FFF && !(bank & 0x40)) {
    wram_store8(address, value);
  } else if (io_window(bank, address)) {
    count_io(address);
    mmio_write(address, value);
  } else if (cart && coproc_window(cart, exec_link_cart_kind(cart), bank, address)) {
    cart_write(cart, bank, address, value);
  } else {
    int32_t so = sram_offset(bank, address);
    if (so >= 0) g_sram[so] = value;
  }
}

void bus_write8(CpuState* cpu, uint8_t bank, uint16_t address, uint8_t value) {
  write_logs(bank, address, value, 1);
  write8_core(cpu, g_snes ? exec_link_cart() : NULL, bank, address, value);
}

void bus_write16(CpuState* cpu, uint8_t bank, uint16_t address, uint16_t value) {
  write_logs(bank, address, value, 2);
  Cart* cart = g_snes ? exec_link_cart() : NULL;
  uint16_t next = (uint16_t)(address + 1);
  uint8_t lo = (uint8_t)value, hi = (uint8_t)(value >> 8);
  int wram_bank = bank == 0x7E || bank == 0x7F;
  if ((wram_bank && address != 0xFFFF) || (!(bank & 0x40) && address < 0x1FFF)) {
    note_access(cart, bank, address);
    uint32_t off = (bank == 0x7F ? 0x10000u : 0) + address;
    uint16_t old = (uint16_t)(g_ram[off] | g_ram[off + 1] << 8);
    uint8_t l = lo, h = hi;
    if (g_filter && (int32_t)off == g_filter_offset) l = g_filter(off, l);
    if (g_filter && (int32_t)(off + 1) == g_filter_offset) h = g_filter(off + 1, h);
    g_ram[off] = l;
    g_ram[off + 1] = h;
    if (g_watch) {
      if (off >= 0x1E72 && off <= 0x1E79) g_watch(off, interp_insn_pc, off - 0x1E72);
      if (off + 1 >= 0x1E72 && off + 1 <= 0x1E79) g_watch(off + 1, interp_insn_pc, off + 1 - 0x1E72);
    }
    game_hook_wram_write16(off, old, (uint16_t)(l | h << 8));
    cpu->open_bus = hi;
    return;
  }
  if (wram_bank || (!(bank & 0x40) && address == 0x1FFF)) {
    write8_core(cpu, cart, bank, address, lo);
    write8_core(cpu, cart, bank, next, hi);
    return;
  }
  if (io_window(bank, address) && io_window(bank, next)) {
    note_access(cart, bank, address);
    count_io(address);
    cpu->open_bus = hi;
    mmio_write16(address, value);
    return;
  }
  if (cart && address != 0xFFFF) {
    int kind = exec_link_cart_kind(cart);
    if (coproc_window(cart, kind, bank, address)) {
      write8_core(cpu, cart, bank, address, lo);
      write8_core(cpu, cart, bank, next, hi);
      return;
    }
  }
  /* SRAM, ROM and unmapped space: byte by byte (the second byte lands where
   * it maps, $xx:0000 after $xx:FFFF). */
  write8_core(cpu, cart, bank, address, lo);
  write8_core(cpu, cart, bank, next, hi);
}

/* ---- timed accessors ---- */

static BusAccessObserver g_observer;
static void* g_observer_user;

static int pacelog_on(void) {
  if (g_pacelog < 0) {
    g_pacelog = getenv("QUILLON_PACELOG") ? 1 : 0;
    g_bus_hot.pacelog = (uint8_t)(g_pacelog || g_observer);
  }
  return g_pacelog;
}

void bus_set_access_observer(BusAccessObserver fn, void* user) {
  pacelog_on();
  g_observer = fn;
  g_observer_user = fn ? user : NULL;
  g_bus_hot.pacelog = (uint8_t)(g_pacelog || fn);
}

static inline void observe(uint8_t bank, uint16_t address, uint8_t value, int is_write) {
  if (__builtin_expect(g_observer != NULL, 0))
    g_observer(g_observer_user, (uint32_t)bank << 16 | address, value, is_write);
}

static inline void observe16(uint8_t bank, uint16_t address, uint16_t value, int is_write) {
  if (__builtin_expect(g_observer != NULL, 0)) {
    g_observer(g_observer_user, (uint32_t)bank << 16 | address, (uint8_t)value, is_write);
    g_observer(g_observer_user, (uint32_t)bank << 16 | (uint16_t)(address + 1),
               (uint8_t)(value >> 8), is_write);
  }
}

static inline void pace(const char* kind, uint8_t bank, uint16_t address, uint32_t clocks) {
  if (pacelog_on())
    fprintf(stderr, "[pace] f=%d %s b=$%02X a=$%04X sp=%u\n", runtime_frame_number(), kind, bank,
            address, clocks);
}

static inline uint32_t clocks16(uint8_t bank, uint16_t address) {
  uint32_t b = (uint32_t)bank << 16;
  return access_cycles(b | address) + access_cycles(b | (uint16_t)(address + 1));
}

uint8_t bus_read8_timed(CpuState* cpu, uint8_t bank, uint16_t address) {
  uint32_t clocks = access_cycles((uint32_t)bank << 16 | address);
  master_advance(cpu, clocks);
  pace("r8", bank, address, clocks);
  if (io_window(bank, address)) {
    uint8_t* flag = exec_link_timed_access();
    uint8_t prev = flag ? *flag : 0;
    if (flag) *flag = 1;
    uint8_t v = bus_read8(cpu, bank, address);
    if (flag) *flag = prev;
    observe(bank, address, v, 0);
    return v;
  }
  uint8_t v = bus_read8(cpu, bank, address);
  observe(bank, address, v, 0);
  return v;
}

uint16_t bus_read16_timed(CpuState* cpu, uint8_t bank, uint16_t address) {
  uint32_t clocks = clocks16(bank, address);
  master_advance(cpu, clocks);
  pace("r16", bank, address, clocks);
  if (io_window(bank, address)) {
    uint8_t* flag = exec_link_timed_access();
    uint8_t prev = flag ? *flag : 0;
    if (flag) *flag = 1;
    uint16_t v = bus_read16(cpu, bank, address);
    if (flag) *flag = prev;
    observe16(bank, address, v, 0);
    return v;
  }
  uint16_t v = bus_read16(cpu, bank, address);
  observe16(bank, address, v, 0);
  return v;
}

void bus_write8_timed(CpuState* cpu, uint8_t bank, uint16_t address, uint8_t value) {
  uint32_t clocks = access_cycles((uint32_t)bank << 16 | address);
  master_advance(cpu, clocks);
  pace("w8", bank, address, clocks);
  bus_write8(cpu, bank, address, value);
  observe(bank, address, value, 1);
}

void bus_write16_timed(CpuState* cpu, uint8_t bank, uint16_t address, uint16_t value) {
  uint32_t clocks = clocks16(bank, address);
  master_advance(cpu, clocks);
  pace("w16", bank, address, clocks);
  bus_write16(cpu, bank, address, value);
  observe16(bank, address, value, 1);
}

/* ---- ROM fast path for the interpreter ---- */

int bus_rom_read_fast(CpuState* cpu, uint8_t bank, uint16_t address, uint8_t* out) {
  if (bank == 0x7E || bank == 0x7F || !g_snes) return 0;
  Cart* cart = exec_link_cart();
  if (!cart) return 0;
  int kind = exec_link_cart_kind(cart);
  /* The DSP-1's boards too: the chip never touches ROM. */
  if (kind != EXEC_CART_LOROM && kind != EXEC_CART_HIROM && kind != EXEC_CART_DSP1 &&
      kind != EXEC_CART_DSP1_HIROM)
    return 0;
  if (!(address >= 0x8000 || ((bank & 0x40) && sram_offset(bank, address) < 0))) return 0;
  const uint8_t* p = cart_map(cart, bank, address);
  if (!p) return 0;
  cart_note_access(cart, bank, address);
  *out = *p;
  cpu->open_bus = *p;
  return 1;
}
