/* Save-state body, load validation, in-memory snapshots and the runtime
 * record. */
#include "runtime/console/savestate/savestate.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "runtime/file/regular_file.h"
#include "runtime/console/apu_sync.h"
#include "runtime/checksum/checksum.h"
#include "runtime/console/cart.h"
#include "runtime/console/console_cpu.h"
#include "runtime/console/dma/dma.h"
#include "runtime/console/input.h"
#include "runtime/console/ppu/ppu.h"
#include "runtime/console/savestate/saves.h"
#include "runtime/console/savestate/save_owner.h"
#include "runtime/console/savestate/savestate_audio.h"
#include "runtime/console/savestate/savestate_seams.h"
#include "runtime/console/savestate/state_identity.h"
#include "runtime/audio/global_lock.h"
#include "runtime/console/snes.h"

// Turns the running console into a byte image and back. One routine, snes_state, walks the machine
// in a fixed order, and the mode of its StateStream decides whether that walk counts, writes,
// validates or loads. A state file puts a cartridge identity block ahead of the body. A snapshot
// adds chip stamps, the title's data and an RBRS record of runtime state outside the body. A load
// checks container and header, dry-runs the core, keeps an undo image and only then touches the
// live machine, all of that from the dry run on under the global lock.
_Static_assert(sizeof(SnesCpuRegs) == 24, "register record image is 24 bytes");
// rbrs_capture copies this image byte for byte to a fixed offset in the record, so a change in its
// size has to stop the build before it changes the stored layout.
_Static_assert(sizeof(PpuLatchState) == 956, "PPU latch image is 956 bytes");

/* Snapshot layout around the body: container head and trailer, header,
 * core, the frame driver's "BFS1", RBRS and "PJR2" blocks, the extra length
 * and the record. Only the core is counted; the rest is fixed. */
#define SNAPSHOT_FIXED_OVERHEAD (52u + 8u + 16u + 921720u + 4u + RBRS_RECORD_SIZE)
// The end of a snapshot has a fixed size: the 32-bit extra length, then the record. The restore
// therefore finds both by counting back from the end of the buffer.
#define RBRS_BLOCK_TAIL (4u + RBRS_RECORD_SIZE)
/* A snapshot keeps the Cx4's and the DSP-1's clock stamps ahead of the
 * title's extra data (counted in the extra length): a restored chip state
 * with the live stamp would count the replayed time wrongly. */
#define SNAPSHOT_STAMPS 16u

// Optional source of further bytes for savestate_size_bound; null adds nothing.
static SaveStateSizeHook g_size_hook;
// Set only while savestate_snapshot serializes the body, so code called from there can tell a
// snapshot from a file save.
static int g_snapshot_busy;
static int g_keep_audio;          /* a snapshot restore is loading */
static uint64_t g_extra_room;     /* while a snapshot's extra data is written */

// Going through memcpy lets a field sit at an odd offset, such as the button words at 3 and 5 in
// snes_state, without an unaligned access. Values keep the host's byte order, and the offset is
// not checked against the buffer.
static void put16(uint8_t* b, uint32_t o, uint16_t v) { memcpy(b + o, &v, 2); }
static void put32(uint8_t* b, uint32_t o, uint32_t v) { memcpy(b + o, &v, 4); }
static void put64(uint8_t* b, uint32_t o, uint64_t v) { memcpy(b + o, &v, 8); }
static void putf64(uint8_t* b, uint32_t o, double v) { memcpy(b + o, &v, 8); }
static uint16_t get16(const uint8_t* b, uint32_t o) {
  uint16_t v;
  memcpy(&v, b + o, 2);
  return v;
}
static uint32_t get32(const uint8_t* b, uint32_t o) {
  uint32_t v;
  memcpy(&v, b + o, 4);
  return v;
}
static uint64_t get64(const uint8_t* b, uint32_t o) {
  uint64_t v;
  memcpy(&v, b + o, 8);
  return v;
}
static double getf64(const uint8_t* b, uint32_t o) {
  double v;
  memcpy(&v, b + o, 8);
  return v;
}

static const GameOps* ops(void) { return g_game_ops; }

// The board kind counts even when the chip pointer is null, so the body magic and the size of the
// RBRS block depend on the board and not on whether its chip could be created.
static bool cart_has_dsp1(const Cart* c) {
  return c && (c->dsp1 || c->kind == CART_DSP1 || c->kind == CART_DSP1_HIROM);
}
static bool cart_has_cx4(const Cart* c) { return c && (c->cx4 || c->kind == CART_CX4); }

// Four bytes, copied and compared without the terminator. Writer and loader both ask here, so a
// body written with a DSP-1 board is refused on a machine without one, and the reverse.
static const char* body_magic(void) {
  return g_snes && cart_has_dsp1(g_snes->cart) ? "SHP1" : "SLTR";
}

/* ---- core state ---- */

static void beam_pack(const Snes* s, uint8_t* b) {
  // The block has gaps, such as bytes 4 to 7 and 60 to 79. Clearing them first keeps stray stack
  // bytes out of the state and makes equal machines give equal images.
  memset(b, 0, SAVESTATE_BEAM_BLOCK_SIZE);
  put16(b, 0, s->hpos);
  put16(b, 2, s->vpos);
  putf64(b, 8, s->pendingApuCycles);
  b[16] = s->hIrqEnable;
  b[17] = s->vIrqEnable;
  b[18] = s->nmiEnable;
  put16(b, 20, s->htime);
  put16(b, 22, s->vtime);
  b[24] = s->nmiLatch;
  b[25] = s->irqFlag;
  put32(b, 28, s->irqPointsReached);
  put32(b, 32, s->idleIrqFrames);
  put16(b, 36, s->idleIrqVtime);
  b[38] = s->irqFiredThisFrame;
  put32(b, 40, s->missedIrqCount);
  put32(b, 44, s->missedIrqPoint);
  put16(b, 48, s->missedIrqLine);
  put16(b, 50, (uint16_t)s->missedIrqLateness);
  put32(b, 52, s->vtimeBehindCount);
  put16(b, 56, s->vtimeBehindValue);
  put16(b, 58, s->vtimeBehindLine);
  b[80] = s->inVblank;
  b[81] = s->hdmaOff;
  b[82] = s->autoJoypadEnable;
  put16(b, 84, s->autoJoypadBusy);
  b[86] = s->wrioBit7;
  b[87] = s->wrmpya;
  put16(b, 88, s->rdmpy);
  put16(b, 90, s->wrdiv);
  put16(b, 92, s->rddiv);
}

// Reads the same offsets beam_pack fills, so a field added or moved in one must change in the
// other, and existing offsets must stay put for stored states to load.
static void beam_unpack(Snes* s, const uint8_t* b) {
  s->hpos = get16(b, 0);
  s->vpos = get16(b, 2);
  s->pendingApuCycles = getf64(b, 8);
  s->hIrqEnable = b[16];
  s->vIrqEnable = b[17];
  s->nmiEnable = b[18];
  s->htime = get16(b, 20);
  s->vtime = get16(b, 22);
  s->nmiLatch = b[24];
  s->irqFlag = b[25];
  s->irqPointsReached = get32(b, 28);
  s->idleIrqFrames = get32(b, 32);
  s->idleIrqVtime = get16(b, 36);
  s->irqFiredThisFrame = b[38];
  s->missedIrqCount = get32(b, 40);
  s->missedIrqPoint = get32(b, 44);
  s->missedIrqLine = get16(b, 48);
  s->missedIrqLateness = get16(b, 50);
  s->vtimeBehindCount = get32(b, 52);
  s->vtimeBehindValue = get16(b, 56);
  s->vtimeBehindLine = get16(b, 58);
  s->inVblank = b[80];
  s->hdmaOff = b[81];
  s->autoJoypadEnable = b[82];
  s->autoJoypadBusy = get16(b, 84);
  s->wrioBit7 = b[86];
  s->wrmpya = b[87];
  s->rdmpy = get16(b, 88);
  s->wrdiv = get16(b, 90);
  s->rddiv = get16(b, 92);
}

/* Moves a block packed from the record; a real load unpacks it. */
static bool loads(const StateStream* s) { return state_stream_loads(s); }

// The order of transfers here is the format itself: dry_run repeats its first three steps to find
// the PPU block, and savestate_core_layout measures with it. Moving, adding or resizing a step
// changes what older states mean.
void snes_state(Snes* snes, StateStream* s) {
  apu_sync_flush();
  state_transfer(s, snes->cpuRegs, sizeof *snes->cpuRegs);
  savestate_apu_state(snes->apu, s);
  dma_serialize(snes->dma, s);
  ppu_state(snes->ppu, s);
  cart_state(snes->cart, s);

  uint8_t beam[SAVESTATE_BEAM_BLOCK_SIZE];
  // The block is packed even when loading; the transfer then replaces its bytes, and only a real
  // load copies them back into the machine. Counting, writing and validating thus leave these
  // fields alone. The pad bytes below work the same way.
  beam_pack(snes, beam);
  state_transfer(s, beam, sizeof beam);
  if (loads(s)) beam_unpack(snes, beam);

  state_transfer(s, snes->wram, SNES_WRAM_SIZE);
  // Passing through a 32-bit local keeps this at four bytes in the stream whatever width the field
  // has.
  uint32_t wram_address = snes->wramAddress;
  state_transfer(s, &wram_address, 4);
  if (loads(s)) snes->wramAddress = wram_address;

  // Three single bytes, then two 16-bit button words at offsets 3 and 5: 3 + 2 + 2 = 7 bytes
  // without padding.
  uint8_t pads[7] = {snes->joypadStrobe, snes->serialCount[0], snes->serialCount[1]};
  put16(pads, 3, snes->latchedButtons[0]);
  put16(pads, 5, snes->latchedButtons[1]);
  state_transfer(s, pads, sizeof pads);
  if (loads(s)) {
    snes->joypadStrobe = pads[0];
    snes->serialCount[0] = pads[1];
    snes->serialCount[1] = pads[2];
    snes->latchedButtons[0] = get16(pads, 3);
    snes->latchedButtons[1] = get16(pads, 5);
  }
  input_state(s);
  state_transfer(s, &snes->nmiFlag, 1);
  state_transfer(s, &snes->oddField, 1);
  // This happens on every pass, counting and validating included. That is why capture_machine and
  // savestate_core_layout save and put back e around the call, and why dry_run hands in a copy of
  // the registers.
  snes->cpuRegs->e = 0;
}

/* ---- writing ---- */

static const char* state_tag(void) {
  return ops() && ops()->state_tag ? ops()->state_tag() : NULL;
}

// Without a gate everything is allowed. The pointer is either a state buffer with its size or a
// file path with size 0, so a gate has to cope with both.
static bool gate_allows(const void* what, uint64_t size) {
  return !(ops() && ops()->state_gate && !ops()->state_gate(what, size));
}

// With a null buffer this only counts and returns the size a real call needs, container included.
// Otherwise it writes the body behind room left for the container head, and guard_wrap completes
// the container around it. Zero means failure in both uses.
uint64_t savestate_serialize(uint8_t* buffer, uint64_t capacity) {
  apu_sync_flush();
  if (!g_snes || !gate_allows(buffer, capacity)) return 0;
  const char* tag = state_tag();
  uint64_t start = 0;
  if (tag) {
    if (!guard_tag_valid(tag)) return 0;
    // Has to come before capacity - start below: the subtraction is unsigned, and a start beyond
    // the capacity would wrap to an enormous room.
    if (buffer && capacity <= 47) return 0;
    start = GUARD_HEADER_SIZE;
  }
  StateStream s;
  if (buffer) state_stream_memory(&s, buffer + start, capacity - start, true);
  else state_stream_memory(&s, NULL, 0, true);
  SaveStateHeader h;
  memcpy(h.magic, body_magic(), 4);
  h.version = SAVESTATE_VERSION;
  state_transfer(&s, &h, sizeof h);
  // Held across the machine and the title's extra part together, so that both describe the same
  // moment.
  global_lock();
  snes_state(g_snes, &s);
  if (ops() && ops()->state_write_extra) ops()->state_write_extra(&s);
  global_unlock();
  if (s.failed) return 0;
  if (!tag) return s.position;
  if (!buffer) return s.position + GUARD_OVERHEAD;
  return guard_wrap(buffer, capacity, s.position, tag);
}

bool savestate_save_file(const char* path) {
  if (!path || !*path || !gate_allows(path, 0)) return false;
  // A second copy never writes the folder the first one holds.
  if (save_folder_write_refused(path)) return false;
  /* A FIFO, device or folder in the slot's place is the user's, never
   * replaced by a state. */
  uint64_t old_size = 0;
  // Only these two results stop the save. Any other one goes on to the write, which reports its
  // own error.
  const RegularFileStatus slot = regular_file_size(path, &old_size);
  if (slot == REGULAR_FILE_DIRECTORY || slot == REGULAR_FILE_NOT_REGULAR) {
    saves_tell("Unable to save state to %s: %s", path, regular_file_status_text(slot, 0));
    return false;
  }
  /* The state is built in memory and published through a temporary file, so
   * that a crash mid-write never destroys the state already in the slot. */
  uint64_t size = savestate_serialize(NULL, 0);
  /* Zeroed once: the journal's chunk reads its bytes before it writes
   * them, so that a buffer used again is only written where it changed. */
  uint8_t* buf = size ? (uint8_t*)calloc(1, size + STATE_IDENTITY_SIZE) : NULL;
  // Serialized behind the space for the identity block, so the file comes out as identity first,
  // state second, without a second copy.
  uint64_t written = buf ? savestate_serialize(buf + STATE_IDENTITY_SIZE, size) : 0;
  if (!written) {
    printf("Save write error: %s\n", path);
    free(buf);
    return false;
  }
  // Reading g_snes->cart needs no check here: a non-zero result from savestate_serialize means
  // there is a machine.
  state_identity_write(g_snes->cart, buf);
  bool ok = file_replace_atomic(path, buf, written + STATE_IDENTITY_SIZE);
  if (!ok) {
    /* A save folder that could not be made is the cause, not the missing
     * file, as the battery save says it. */
    const int err = errno;
    // errno was copied first because these calls may change it. The folder's message replaces the
    // system's only for ENOENT or ENOTDIR and when there is one, so a full disk, for example, is
    // still reported as such.
    const char* folder = save_folders_problem();
    saves_tell("Unable to save state to %s: %s", path,
               folder[0] && (err == ENOENT || err == ENOTDIR) ? folder : strerror(err));
  }
  free(buf);
  return ok;
}

/* ---- loading ---- */

/* Every check on shallow copies of the machine: the copies share the real
 * APU (whose S-DSP block the validating stream recognises by address), PPU,
 * cartridge and work RAM, and a validating stream writes nothing. */
static bool dry_run(const uint8_t* core, uint64_t length) {
  Snes copy = *g_snes;
  SnesCpuRegs regs = *g_snes->cpuRegs;
  Dma dma = *g_snes->dma;
  // snes_state clears e through this pointer even while validating; without the local registers a
  // refused state would still have changed the live CPU.
  copy.cpuRegs = &regs;
  copy.dma = &dma;
  const void* dsp_block = savestate_dsp_block(g_snes->apu);

  StateStream v;
  state_stream_validate(&v, core, length, dsp_block);
  // This first pass repeats the start of snes_state (registers, APU, DMA) just to arrive at the
  // PPU block. The next eight bytes must then be the tag "PPU0" and the expected payload length,
  // which catches a shifted or foreign layout early.
  state_transfer(&v, copy.cpuRegs, sizeof regs);
  savestate_apu_state(copy.apu, &v);
  dma_serialize(copy.dma, &v);
  uint8_t next[8];
  if (v.failed || !state_peek(&v, 0, next, sizeof next)) return false;
  if (memcmp(next, "PPU0", 4) != 0 || get32(next, 4) != PPU_STATE_PAYLOAD) return false;

  /* The output ring's counts are only bounds-checked by the stream; a ring
   * claiming more frames than it holds would be read past its end. */
  uint64_t main_length = 0, main_at = UINT64_MAX;
  // Starts again from the first byte, this time through the whole core. The watch makes the stream
  // note where the DSP's main block lies, so its ring counts can be read straight from the
  // incoming bytes. UINT64_MAX stands for "not met", and a null watch skips that test.
  state_stream_validate(&v, core, length, dsp_block);
  v.watch = savestate_dsp_main_block(g_snes->apu, &main_length);
  v.watch_length = main_length;
  v.watch_position = &main_at;
  snes_state(&copy, &v);
  if (v.failed) return false;
  return !v.watch || (main_at != UINT64_MAX && savestate_dsp_ring_counts_sane(core + main_at));
}

/* The machine and the title's extra part as a plain body, for putting it
 * back; called under the global lock. */
static uint8_t* capture_machine(uint64_t* length) {
  // One pass counts and a second writes into a buffer of exactly that size; the lock the caller
  // holds keeps the size from changing between them. The caller frees the result, and null means
  // nothing was captured.
  StateStream count;
  state_stream_memory(&count, NULL, 0, true);
  const uint8_t e = g_snes->cpuRegs->e;
  snes_state(g_snes, &count);
  if (ops() && ops()->state_write_extra) ops()->state_write_extra(&count);
  g_snes->cpuRegs->e = e;
  if (count.failed || count.position == 0) return NULL;
  uint8_t* bytes = (uint8_t*)calloc(1, (size_t)count.position); /* zeroed: see savestate_save_file */
  if (!bytes) return NULL;
  StateStream s;
  state_stream_memory(&s, bytes, count.position, true);
  snes_state(g_snes, &s);
  if (ops() && ops()->state_write_extra) ops()->state_write_extra(&s);
  g_snes->cpuRegs->e = e;
  if (s.failed) {
    free(bytes);
    return NULL;
  }
  *length = s.position;
  return bytes;
}

// Reads an image from capture_machine, which has no header or container, so none is checked. The
// extra part is read only if bytes remain after the core.
static void apply_machine(uint8_t* bytes, uint64_t length) {
  StateStream s;
  state_stream_memory(&s, bytes, length, false);
  snes_state(g_snes, &s);
  if (ops() && ops()->state_read_extra && !s.failed && state_stream_remaining(&s) > 0)
    ops()->state_read_extra(&s, SAVESTATE_VERSION);
}

/* Why a state was refused, as the player is told it. */
static const char k_refused_not_a_state[] = "not a save state";
static const char k_refused_damaged[] = "cut short or damaged";
static const char k_refused_version[] = "made by another version of the program";
static const char k_refused_layout[] = "made for a cartridge with another SRAM size or board";
static const char k_refused_other[] = "not a state this build and game can load";

static bool refuse(const char** why, const char* reason) {
  if (why) *why = reason;
  return false;
}

// Checks run from cheap to costly, and the live machine is not loaded into until the dry run has
// passed and an undo image exists. On refusal, why (which may be null) receives a fixed string
// that needs no freeing.
static bool restore_body(const uint8_t* buffer, uint64_t length, bool snapshot, const char** why) {
  apu_sync_flush();
  if (!buffer || length > SAVESTATE_MAX_SIZE || !g_snes) return refuse(why, k_refused_other);
  if (!gate_allows(buffer, length)) return refuse(why, k_refused_other);
  const uint8_t* body;
  uint64_t body_length;
  // When the container does not unwrap, guard_opens separates the two messages: data that at least
  // begins like a container is called damaged, anything else is not a save state.
  if (!guard_unwrap(buffer, length, state_tag(), &body, &body_length))
    return refuse(why, guard_opens(buffer, length) ? k_refused_damaged : k_refused_not_a_state);
  // Guards the reads of magic and version just below, and keeps the unsigned core_length from
  // wrapping.
  if (body_length < sizeof(SaveStateHeader)) return refuse(why, k_refused_damaged);
  if (memcmp(body, body_magic(), 4) != 0 || get32(body, 4) != SAVESTATE_VERSION) return refuse(why, k_refused_version);
  if (ops() && ops()->min_state_version > SAVESTATE_VERSION) return refuse(why, k_refused_version);
  /* The title's check measures the body against this machine's layout: a
   * cartridge with other memory fails it. */
  if (ops() && ops()->state_validate &&
      !ops()->state_validate(body, body_length, SAVESTATE_VERSION))
    return refuse(why, k_refused_layout);

  const uint8_t* core = body + sizeof(SaveStateHeader);
  const uint64_t core_length = body_length - sizeof(SaveStateHeader);
  global_lock();
  bool ok = dry_run(core, core_length);
  if (!ok) {
    global_unlock();
    return refuse(why, k_refused_layout);
  }
  /* The title's extra part can only be checked by reading it, which
   * applies it: the machine as it is now is kept to be put back. */
  uint64_t undo_length = 0;
  uint8_t* undo = capture_machine(&undo_length);
  if (!undo) {
    global_unlock();
    return refuse(why, k_refused_other);
  }
  // A snapshot restore leaves the audio output ring as it was: kept here and put back once the
  // load, or its rollback, is done. A successful file load resets the resampler instead.
  if (snapshot) savestate_ring_keep(g_snes->apu);
  g_keep_audio = snapshot;
  StateStream s;
  state_stream_memory(&s, (uint8_t*)core, core_length, false);
  snes_state(g_snes, &s);
  if (ops() && ops()->state_read_extra && !s.failed && state_stream_remaining(&s) > 0)
    ops()->state_read_extra(&s, SAVESTATE_VERSION);
  g_keep_audio = 0;
  // By now the machine may be half overwritten. Putting the undo image back before the lock is
  // released means no other holder of the lock sees the mixed state.
  if (s.failed) apply_machine(undo, undo_length);
  free(undo);
  if (snapshot) savestate_ring_put_back(g_snes->apu);
  else if (!s.failed) audio_resample_reset();
  global_unlock();
  if (s.failed) return refuse(why, k_refused_other);

  // The body holds no beam clock, so the beam is set level with the CPU's master clock. For a
  // snapshot, rbrs_restore later replaces both with the recorded pair.
  g_snes->beamClock = g_cpu.master;
  if (!snapshot) pcm_voice_reset_all();
  if (g_snes->ppu) ppu_reset_sprite_tracking(g_snes->ppu);
  replay_note_state_load();
  if (ops() && ops()->state_loaded) ops()->state_loaded(SAVESTATE_VERSION);
  // Marks the machine as a different one from before the load. savestate_snapshot_restore sets the
  // old number back afterwards.
  machine_epoch_set(machine_epoch() + 1);
  return true;
}

bool savestate_restore(const uint8_t* buffer, uint64_t length) {
  return restore_body(buffer, length, false, NULL);
}

static char g_load_file_error[160];

// Empty after a successful load; the text stays until the next savestate_load_file call, which
// overwrites it.
const char* savestate_load_file_error(void) { return g_load_file_error; }

bool savestate_load_file(const char* path) {
  g_load_file_error[0] = 0;
  if (!path || !*path || !gate_allows(path, 0)) {
    snprintf(g_load_file_error, sizeof g_load_file_error, "refused");
    return false;
  }
  uint8_t* buf = NULL;
  uint64_t size = 0;
  // The limit includes the identity block, so a state of the largest allowed size still fits with
  // its identity in front.
  const RegularFileStatus status =
      regular_file_read(path, SAVESTATE_MAX_SIZE + STATE_IDENTITY_SIZE, &buf, &size);
  if (status != REGULAR_FILE_OK) {
    const int err = errno;
    if (status == REGULAR_FILE_TOO_LARGE)
      snprintf(g_load_file_error, sizeof g_load_file_error, "%llu bytes, more than a state holds",
               (unsigned long long)size);
    else
      snprintf(g_load_file_error, sizeof g_load_file_error, "%s", regular_file_status_text(status, err));
    return false;
  }
  // Stays the reason only when the file has no bytes, since the block below is then skipped;
  // otherwise a refusal replaces it.
  const char* why = "empty file";
  uint64_t state_at = 0;
  bool ok = false;
  if (size >= 1) {
    /* A state of another image would run this image's program on its
     * memory, and its SRAM would become this image's battery save. */
    const StateIdentity identity = state_identity_check(g_snes ? g_snes->cart : NULL, buf, size, &state_at);
    if (identity == STATE_IDENTITY_OTHER)
      why = "a state of another game image";
    else if (identity == STATE_IDENTITY_CUT)
      why = k_refused_damaged;
    else
      ok = restore_body(buf + state_at, size - state_at, false, &why);
  }
  free(buf);
  if (!ok) snprintf(g_load_file_error, sizeof g_load_file_error, "%s", why);
  return ok;
}

/* ---- sizes ---- */

uint64_t savestate_core_layout(uint32_t* out_version, uint64_t* out_wram_offset) {
  // Both outputs are set before anything can fail, so a caller gets the version, and an offset of
  // 0, even when the function returns 0.
  if (out_version) *out_version = SAVESTATE_VERSION;
  if (out_wram_offset) *out_wram_offset = 0;
  if (!g_snes) return 0;
  StateStream s;
  uint64_t at = 0;
  state_stream_memory(&s, NULL, 0, true);
  // The counting stream notes where the work RAM passes by. An offset of 0 can safely mean "not
  // met" here, because the CPU registers come ahead of it in the core.
  s.watch = g_snes->wram;
  s.watch_length = SNES_WRAM_SIZE;
  s.watch_position = &at;
  global_lock();
  const uint8_t e = g_snes->cpuRegs->e;
  snes_state(g_snes, &s);
  g_snes->cpuRegs->e = e;
  global_unlock();
  if (s.failed || at == 0) return 0;
  if (out_wram_offset) *out_wram_offset = at;
  return s.position;
}

uint64_t savestate_core_size(uint32_t* out_version) {
  return savestate_core_layout(out_version, NULL);
}

void savestate_set_size_hook(SaveStateSizeHook hook) { g_size_hook = hook; }

// Tests before adding, as the sum itself would wrap. With a sum of UINT64_MAX - 3, adding 3 passes
// and adding 4 is refused, leaving the sum unchanged.
static bool add_ok(uint64_t* sum, uint64_t v) {
  if (*sum > UINT64_MAX - v) return false;
  *sum += v;
  return true;
}

/* Counted from the layout rather than by a counting pass over the whole
 * state, which the title's extra data may refuse (the journal does during a
 * replay). */
uint64_t savestate_size_bound(void) {
  // UINT64_MAX means that no bound is known, or that the sum overflowed, and must not be used as a
  // size to allocate. The record is counted twice on purpose: the fixed overhead covers the one at
  // the snapshot's end, rbrs_block_size the one in the title's extra data.
  uint64_t core = savestate_core_size(NULL);
  if (!core) return UINT64_MAX;
  uint64_t sum = core;
  if (!add_ok(&sum, SNAPSHOT_FIXED_OVERHEAD) || !add_ok(&sum, rbrs_block_size()) ||
      !add_ok(&sum, SNAPSHOT_STAMPS))
    return UINT64_MAX;
  if (ops() && ops()->extra_size && !add_ok(&sum, ops()->extra_size())) return UINT64_MAX;
  if (g_size_hook && !add_ok(&sum, g_size_hook())) return UINT64_MAX;
  return sum;
}

/* ---- coprocessor clock stamps ---- */

/* One chip's 8-byte stamp through its own clock transfer; a board whose
 * chip could not be created still keeps the block's size with zeros. */
static void write_stamp(StateStream* s, const Cart* c, int dsp1) {
  if (dsp1 && c->dsp1) {
    dsp1_serialize_clock(c->dsp1, s);
  } else if (!dsp1 && c->cx4) {
    cx4_serialize_clock(c->cx4, s);
  } else {
    uint8_t zero[8] = {0};
    state_transfer(s, zero, 8);
  }
}

/* Hands a staged stamp to its chip through the same transfer. */
static void apply_stamp(const uint8_t stamp[8], Cart* c, int dsp1) {
  // The caller must have checked that the chip exists. The cast drops const only to suit the
  // stream, which is opened for loading and so reads from the stamp.
  StateStream in;
  state_stream_memory(&in, (uint8_t*)stamp, 8, false);
  if (dsp1) dsp1_serialize_clock(c->dsp1, &in);
  else cx4_serialize_clock(c->cx4, &in);
}

// Fixed places: Cx4 in bytes 0 to 7, DSP-1 in 8 to 15, zeros for a chip that is absent. The RBRS
// block differs, holding a stamp only for a chip the board has.
static void stamps_image(uint8_t out[16]) {
  memset(out, 0, 16);
  Cart* c = g_snes ? g_snes->cart : NULL;
  if (!c) return;
  StateStream s;
  state_stream_memory(&s, out, 8, true);
  if (c->cx4) cx4_serialize_clock(c->cx4, &s);
  state_stream_memory(&s, out + 8, 8, true);
  if (c->dsp1) dsp1_serialize_clock(c->dsp1, &s);
}

static void write_stamps(uint8_t* at) {
  uint8_t image[16];
  global_lock();
  stamps_image(image);
  global_unlock();
  memcpy(at, image, 16);
}

static void read_stamps(const uint8_t* at) {
  Cart* c = g_snes ? g_snes->cart : NULL;
  if (!c) return;
  if (c->cx4) apply_stamp(at, c, 0);
  if (c->dsp1) apply_stamp(at + 8, c, 1);
}

/* ---- snapshots ---- */

uint64_t savestate_snapshot(uint8_t* buffer, uint64_t capacity) {
  apu_sync_flush();
  if (!g_snes || !buffer || capacity <= RBRS_BLOCK_TAIL) return 0;
  // Layout: body, 16 stamp bytes, title data, 32-bit length, record. With a body of 1000 bytes and
  // 200 of title data, the stamps start at 1000, the data at 1016, the length (16 + 200 = 216) at
  // 1216 and the record at 1220.
  const uint64_t room = capacity - RBRS_BLOCK_TAIL;
  g_snapshot_busy = 1;
  uint64_t body = savestate_serialize(buffer, room);
  g_snapshot_busy = 0;
  if (!body || room - body < SNAPSHOT_STAMPS) return 0;
  write_stamps(buffer + body);
  const uint64_t at = body + SNAPSHOT_STAMPS;
  uint64_t extra = 0;
  if (ops() && ops()->extra_write) {
    g_extra_room = room - at;
    extra = ops()->extra_write(buffer + at, room - at);
    g_extra_room = 0;
    // Zero from extra_write counts as failure. The last test leaves room for the 16 stamp bytes,
    // so the stored length still fits in 32 bits.
    if (!extra || extra > room - at || extra > UINT32_MAX - SNAPSHOT_STAMPS) return 0;
  }
  extra += SNAPSHOT_STAMPS;
  // The position is added to the pointer because put32 takes only a 32-bit offset.
  put32(buffer + body + extra, 0, (uint32_t)extra);
  RbrsRecord record;
  global_lock();
  rbrs_capture(&record);
  global_unlock();
  memcpy(buffer + body + extra + 4, record.bytes, RBRS_RECORD_SIZE);
  return body + extra + RBRS_BLOCK_TAIL;
}

bool savestate_snapshot_restore(const uint8_t* buffer, uint64_t length) {
  // The smallest input is the fixed tail plus one byte of body; anything shorter would make the
  // reads from the end start ahead of the buffer.
  if (!buffer || length < RBRS_BLOCK_TAIL + 1) return false;
  const uint8_t* rec = buffer + length - RBRS_RECORD_SIZE;
  if (memcmp(rec, "RBRS", 4) != 0 || get32(rec, 4) != RBRS_VERSION) return false;
  const uint64_t stored = get32(buffer + length - RBRS_BLOCK_TAIL, 0);
  // Both limits keep the unsigned subtractions below from wrapping. In the example of
  // savestate_snapshot, a stored 216 gives back a body of 1000 and 200 bytes of title data.
  if (stored < SNAPSHOT_STAMPS || stored > length - RBRS_BLOCK_TAIL) return false;
  const uint64_t body = length - RBRS_BLOCK_TAIL - stored;
  const uint8_t* stamps = buffer + body;
  const uint64_t extra = stored - SNAPSHOT_STAMPS;
  // restore_body raises the epoch for every load. Putting it back means going to a snapshot does
  // not count as a new machine.
  const uint64_t epoch = machine_epoch();
  bool ok = restore_body(buffer, body, true, NULL);
  machine_epoch_set(epoch);
  if (!ok) return false;
  if (extra && !(ops() && ops()->extra_read && ops()->extra_read(stamps + SNAPSHOT_STAMPS, extra)))
    return false;
  RbrsRecord record;
  memcpy(record.bytes, rec, RBRS_RECORD_SIZE);
  // The record must follow restore_body, which set the beam clock from the live CPU. Stamps go in
  // after the record, the same order as in rbrs_block_commit.
  global_lock();
  rbrs_restore(&record);
  read_stamps(stamps);
  global_unlock();
  return true;
}

bool savestate_snapshot_busy(void) { return g_snapshot_busy != 0; }

uint64_t savestate_snapshot_extra_room(void) { return g_extra_room; }

bool savestate_keep_audio(void) { return g_keep_audio != 0; }

uint64_t savestate_snapshot_quiet(uint8_t* buffer, uint64_t capacity) {
  if (!g_snes) return 0;
  // savestate_snapshot takes this lock again inside, so it has to be one the same thread can hold
  // twice. The ring is silenced only for the copy and put back whether or not the snapshot
  // succeeded.
  global_lock();
  savestate_ring_silence(g_snes->apu);
  uint64_t n = savestate_snapshot(buffer, capacity);
  savestate_ring_put_back(g_snes->apu);
  global_unlock();
  return n;
}

bool savestate_save_file_quiet(const char* path) {
  if (!g_snes) return false;
  // The lock stays held through the file write as well, so other users of it wait for the disk.
  global_lock();
  savestate_ring_silence(g_snes->apu);
  bool ok = savestate_save_file(path);
  savestate_ring_put_back(g_snes->apu);
  global_unlock();
  return ok;
}

/* ---- runtime record ---- */

void rbrs_capture(RbrsRecord* r) {
  apu_sync_flush();
  uint8_t* b = r->bytes;
  // Parts without a source, such as the queue when there is no APU, stay zero instead of holding
  // leftover bytes.
  memset(b, 0, RBRS_RECORD_SIZE);
  memcpy(b, "RBRS", 4);
  put32(b, 4, RBRS_VERSION);
  // A raw copy, which includes the host address of the work RAM. rbrs_restore keeps the live
  // pointer instead, and rbrs_block_write blanks it before it is stored.
  memcpy(b + RBRS_OFF_CPU, &g_cpu, CPU_STATE_IMAGE_SIZE);
  if (g_snes && g_snes->apu) savestate_queue_save(g_snes->apu, b + RBRS_OFF_QUEUE);
  put64(b, RBRS_OFF_BEAM_CLOCK, g_snes ? g_snes->beamClock : 0);
  put64(b, RBRS_OFF_PORT_COUNT, g_apu_port_access_count);
  uint64_t count, clock;
  apu_touch_state_get(&count, &clock);
  put64(b, RBRS_OFF_TOUCH_COUNT, count);
  put64(b, RBRS_OFF_TOUCH_CLOCK, clock);
  bool anchored;
  frame_start_get(&clock, &anchored);
  put64(b, RBRS_OFF_FRAME_START, clock);
  put64(b, RBRS_OFF_IO_COUNT, g_io_access_count);
  put32(b, RBRS_OFF_FRAME, (uint32_t)runtime_frame_number());
  b[RBRS_OFF_ANCHORED] = anchored ? 1 : 0;
  interp_bridge_state_save((struct InterpBridgeState*)(b + RBRS_OFF_BRIDGE));
  b[RBRS_OFF_FASTROM] = g_fastrom & 1;
  b[RBRS_OFF_HDMAEN] = snes_last_hdmaen;
  b[RBRS_OFF_BRIDGE_RUNNING] = interp_in_bridge_run() ? 1 : 0;
  uint64_t acc, seen;
  dram_refresh_state_get(&acc, &seen);
  put64(b, RBRS_OFF_REFRESH, acc);
  put64(b, RBRS_OFF_REFRESH + 8, seen);
  if (g_snes && g_snes->dma) b[RBRS_OFF_HDMA_INIT] = dma_get_init_pending(g_snes->dma);
  if (g_snes && g_snes->ppu) {
    PpuLatchState latch;
    ppu_save_latches(g_snes->ppu, &latch);
    memcpy(b + RBRS_OFF_PPU_LATCH, latch.bytes, sizeof latch.bytes);
  }
  uint64_t paced[4];
  apu_paced_state_get(paced);
  for (int i = 0; i < 4; ++i) put64(b, RBRS_OFF_PACED + 8u * i, paced[i]);
}

void rbrs_restore(const RbrsRecord* r) {
  apu_sync_flush();
  const uint8_t* b = r->bytes;
  // The recorded address belongs to the process that captured it; using it after a load from
  // another run would send CPU accesses to unrelated memory.
  uint8_t* wram = g_cpu.wram;
  memcpy(&g_cpu, b + RBRS_OFF_CPU, CPU_STATE_IMAGE_SIZE);
  g_cpu.wram = wram;
  if (g_snes && g_snes->apu) savestate_queue_load(g_snes->apu, b + RBRS_OFF_QUEUE);
  if (g_snes) g_snes->beamClock = get64(b, RBRS_OFF_BEAM_CLOCK);
  g_apu_port_access_count = get64(b, RBRS_OFF_PORT_COUNT);
  apu_touch_state_set(get64(b, RBRS_OFF_TOUCH_COUNT), get64(b, RBRS_OFF_TOUCH_CLOCK));
  frame_start_set(get64(b, RBRS_OFF_FRAME_START), b[RBRS_OFF_ANCHORED] != 0);
  g_io_access_count = get64(b, RBRS_OFF_IO_COUNT);
  runtime_frame_number_set((int32_t)get32(b, RBRS_OFF_FRAME));
  interp_bridge_state_load((const struct InterpBridgeState*)(b + RBRS_OFF_BRIDGE));
  g_fastrom = b[RBRS_OFF_FASTROM] & 1;
  snes_last_hdmaen = b[RBRS_OFF_HDMAEN];
  interp_bridge_running_set(b[RBRS_OFF_BRIDGE_RUNNING] != 0);
  dram_refresh_state_set(get64(b, RBRS_OFF_REFRESH), get64(b, RBRS_OFF_REFRESH + 8));
  if (g_snes && g_snes->dma) dma_set_init_pending(g_snes->dma, b[RBRS_OFF_HDMA_INIT]);
  if (g_snes && g_snes->ppu) {
    PpuLatchState latch;
    memcpy(latch.bytes, b + RBRS_OFF_PPU_LATCH, sizeof latch.bytes);
    ppu_load_latches(g_snes->ppu, &latch);
  }
  uint64_t paced[4];
  for (int i = 0; i < 4; ++i) paced[i] = get64(b, RBRS_OFF_PACED + 8u * i);
  apu_paced_state_set(paced);
}

/* ---- the RBRS block of the title's extra data ---- */

static RbrsRecord g_staged;
// True only between a read that accepted the record and the commit that applies it.
static bool g_staged_valid;

uint32_t rbrs_block_size(void) {
  const Cart* c = g_snes ? g_snes->cart : NULL;
  return 4u + RBRS_RECORD_SIZE + (cart_has_cx4(c) ? 8u : 0u) + (cart_has_dsp1(c) ? 8u : 0u);
}

static bool flag(uint8_t v) { return v <= 1; }

/* Sixteen fields of master clocks. */
#define RBRS_MAX_BEAM_GAP (16ull * 357368ull)

// Checks a block without applying any of it, and accepts only the current length and version,
// while rbrs_block_read also takes the V6 form.
bool rbrs_block_validate(const uint8_t* block, uint64_t size) {
  if (!block || size != rbrs_block_size()) return false;
  if (get32(block, 0) != RBRS_RECORD_SIZE) return false;
  const uint8_t* r = block + 4;
  if (memcmp(r, "RBRS", 4) != 0 || get32(r, 4) != RBRS_VERSION) return false;
  const uint8_t* cpu = r + RBRS_OFF_CPU;
  // The place of the work-RAM pointer, which rbrs_block_write sets to zero.
  for (int i = 24; i < 32; ++i)
    if (cpu[i]) return false;
  if (cpu[12] != ENTRY_DISPATCH && cpu[12] != ENTRY_JSR && cpu[12] != ENTRY_JSL) return false;
  for (int i = 14; i <= 22; ++i) /* M X E N V Z C I D */
    if (!flag(cpu[i])) return false;
  const uint8_t* q = r + RBRS_OFF_QUEUE;
  // The subtraction is meant to wrap in 32 bits, so counters that have rolled over still compare:
  // 5 - 4294967290 gives 11. A second counter behind the first gives a huge value and is refused.
  if (get32(q, 16388) - get32(q, 16384) > 1024u) return false;
  if (!flag(q[16432]) || !flag(r[RBRS_OFF_ANCHORED]) || !flag(r[RBRS_OFF_FASTROM]) ||
      !flag(r[RBRS_OFF_BRIDGE_RUNNING]))
    return false;
  const uint8_t* l = r + RBRS_OFF_PPU_LATCH;
  // Offsets in the latch image whose bytes must be 0 or 1.
  static const uint8_t flags[] = {4, 8, 28, 29, 30, 31, 32, 33, 34, 35, 37, 38};
  for (unsigned i = 0; i < sizeof flags; ++i)
    if (!flag(l[flags[i]])) return false;
  if (l[5] > 3 || (l[6] != 1 && l[6] != 32 && l[6] != 128)) return false;
  /* The beam trails the CPU by at most a field or so (a long DMA included);
   * catching up a damaged gap of years would hang the next field. */
  const uint64_t master = get64(cpu, 40), beam = get64(r, RBRS_OFF_BEAM_CLOCK);
  // Takes the smaller from the larger, since an unsigned difference the wrong way round would look
  // enormous. The limit is 16 * 357368 = 5717888 clocks in either direction.
  if ((master > beam ? master - beam : beam - master) > RBRS_MAX_BEAM_GAP) return false;
  return interp_bridge_state_valid((const struct InterpBridgeState*)(r + RBRS_OFF_BRIDGE),
                                   SAVESTATE_BRIDGE_BLOCK_SIZE) != 0;
}

void rbrs_block_write(StateStream* s) {
  // Being static, this buffer is shared by all calls, so two of them must not overlap.
  static RbrsRecord record;
  rbrs_capture(&record);
  memset(record.bytes + RBRS_OFF_CPU + 24, 0, 8); /* the work-RAM pointer */
  uint32_t length = RBRS_RECORD_SIZE;
  state_transfer(s, &length, 4);
  state_transfer(s, record.bytes, RBRS_RECORD_SIZE);
  const Cart* c = g_snes ? g_snes->cart : NULL;
  // The stamp order, Cx4 and then DSP-1, and the board tests must match rbrs_block_read and
  // rbrs_block_size, or a block would be read out of step.
  if (cart_has_cx4(c)) write_stamp(s, c, 0);
  if (cart_has_dsp1(c)) write_stamp(s, c, 1);
}

/* The stamps are staged with the record and applied by the commit, so a
 * refused or dry-run load changes no chip. */
static uint8_t g_staged_stamps[16];

void rbrs_block_read(StateStream* s) {
  uint32_t length = 0;
  state_transfer(s, &length, 4);
  if (s->failed) return;
  // An unknown length fails the whole stream, as the position of whatever follows would be lost.
  if (length != RBRS_RECORD_SIZE && length != RBRS_RECORD_SIZE_V6) {
    state_stream_fail(s);
    return;
  }
  // Cleared first so that bytes a record of the V6 length does not supply read as zero.
  memset(&g_staged, 0, sizeof g_staged);
  memset(g_staged_stamps, 0, sizeof g_staged_stamps);
  g_staged_valid = false;
  state_transfer(s, g_staged.bytes, length);
  const Cart* c = g_snes ? g_snes->cart : NULL;
  if (cart_has_cx4(c)) state_transfer(s, g_staged_stamps, 8);
  if (cart_has_dsp1(c)) state_transfer(s, g_staged_stamps + 8, 8);
  // A wrong magic or a version that does not fit its length does not fail the stream: the bytes
  // are consumed, nothing is staged as valid, and the commit leaves the machine alone.
  if (s->failed || memcmp(g_staged.bytes, "RBRS", 4) != 0) return;
  const uint32_t version = get32(g_staged.bytes, 4);
  g_staged_valid = (length == RBRS_RECORD_SIZE && version == RBRS_VERSION) ||
                   (length == RBRS_RECORD_SIZE_V6 && version == 6);
}

// Applies the staged record once and then clears it, so a second commit, or one without an
// accepted read, changes nothing in the machine.
void rbrs_block_commit(void) {
  if (g_staged_valid) {
    rbrs_restore(&g_staged);
    read_stamps(g_staged_stamps);
  }
  memset(&g_staged, 0, sizeof g_staged);
  memset(g_staged_stamps, 0, sizeof g_staged_stamps);
  g_staged_valid = false;
}
