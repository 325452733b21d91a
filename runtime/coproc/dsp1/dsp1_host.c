/* The DSP-1's host protocol at the command level: SR, and DR by phase
 * (command byte, parameter bytes low first, result bytes low first, the
 * raster command's read-only loop), the access aging, the host trace and
 * the stop. At the instruction level DR is the firmware's (upd77c25_host.c). */
#include <stdio.h>
#include <string.h>

#include "runtime/coproc/dsp1/dsp1.h"
#include "runtime/coproc/dsp1/upd77c25.h"

/* Carries a command from its first byte to its last result as the host reads and writes DR.
   dsp1_write and dsp1_read age the busy time, trace the access and then act on hle.phase:
   command_byte sets the word counts, parameter_byte fills hle.input, finish computes hle.output,
   and result_byte hands it out until word_sent goes idle or starts the next raster line. These
   steps share flag and hle, with RQM low while hle.busy is running down. finish raises RQM, so
   busy has to follow it, but must not be called once stop has run. */
uint16_t dsp1_status(const Dsp1* d) {
  if (!d) return 0;
  const uint8_t* f = d->flag;
  uint16_t sr = (uint16_t)(f[DSP1_RQM] << 15 | f[DSP1_USF1] << 14 | f[DSP1_USF0] << 13 |
                           f[DSP1_DMA] << 11 | f[DSP1_DRC] << 10 | f[DSP1_SOC] << 9 |
                           f[DSP1_SIC] << 8 | f[DSP1_EI] << 7 | f[DSP1_P1] << 1 | f[DSP1_P0]);
  /* While DRC is 1 the bit reads 0 even if the DRS flag itself is set. */
  if (!f[DSP1_DRC]) sr |= (uint16_t)(f[DSP1_DRS] << 12);
  return sr;
}

/* The bits sit where SR's high byte has them, so RQM and DRC alone give 84. Unlike dsp1_status,
   this shows DRS whatever DRC is. */
static uint8_t trace_status(const Dsp1* d) {
  return (uint8_t)(d->flag[DSP1_RQM] << 7 | d->flag[DSP1_DRS] << 4 | d->flag[DSP1_DRC] << 2);
}

/* Records the access as it finds the chip; a read fills in its byte once
 * known. */
static Dsp1HostRecord* trace_access(Dsp1* d, int write, uint8_t value) {
  /* count only grows and the modulo picks the slot, so the newest access overwrites the oldest
     once the ring is full. */
  Dsp1HostRecord* r = &d->host.record[d->host.count % DSP1_HOST_TRACE_RECORDS];
  d->host.count++;
  r->master = d->stamp;
  r->value = value;
  r->write = (uint8_t)write;
  r->status = trace_status(d);
  r->phase = d->hle.phase;
  r->command = d->hle.command;
  r->inputByte = d->hle.inputIndex;
  r->outputByte = d->hle.outputIndex;
  r->zero = 0;
  return r;
}

static void print_trace(const Dsp1* d) {
  const uint64_t n = d->host.count < DSP1_HOST_TRACE_RECORDS ? d->host.count
                                                             : DSP1_HOST_TRACE_RECORDS;
  /* Oldest first: on a full ring, count - n is the slot that the next access would overwrite. */
  for (uint64_t i = d->host.count - n; i < d->host.count; i++) {
    const Dsp1HostRecord* r = &d->host.record[i % DSP1_HOST_TRACE_RECORDS];
    fprintf(stderr,
            "[dsp1-host] master=%llu %c=%02x sr=%02x phase=%u command=%02x input_byte=%u "
            "output_byte=%u\n",
            (unsigned long long)r->master, r->write ? 'W' : 'R', r->value, r->status, r->phase,
            r->command, r->inputByte, r->outputByte);
  }
}

/* Stays stopped until reset: RQM low for good, so no busy time may raise it
 * again. */
static void stop(Dsp1* d) {
  Dsp1HleState* h = &d->hle;
  h->phase = DSP1_STOPPED;
  h->stoppedCommand = h->command;
  h->busy = 0;
  d->flag[DSP1_DRC] = 1;
  d->flag[DSP1_DRS] = 0;
  d->flag[DSP1_RQM] = 0;
  print_trace(d);
  fprintf(stderr,
          "[dsp1] HLE stopped on unsupported or invalid command %02x: the command level does not compute it "
          "and this program runs no DSP-1 firmware; the chip stays stopped until a reset\n",
          h->stoppedCommand);
}

/* Leaves RQM alone; word_sent follows with busy, which lowers it. */
static void go_idle(Dsp1* d) {
  Dsp1HleState* h = &d->hle;
  h->phase = DSP1_IDLE;
  h->command = 0;
  h->inputCount = h->outputCount = 0;
  h->inputIndex = h->outputIndex = 0;
  h->writtenDuringOutput = 0;
  d->flag[DSP1_DRC] = 1;
  d->flag[DSP1_DRS] = 0;
}

/* The caller sets the busy time (and RQM = 0) unless this stopped. */
static int finish(Dsp1* d) {
  Dsp1HleState* h = &d->hle;
  /* input is cleared by the next command byte, but busy_0x06 still needs words 0 and 5 of the last
     0x02. */
  if (h->command == 0x02) memcpy(h->saved02, h->input, sizeof h->saved02);
  int n = 0;
  if (!dsp1_hle_execute(&h->projection, h->command, h->input, h->inputCount, h->output, 4, &n)) {
    stop(d);
    return 0;
  }
  h->outputCount = (uint8_t)n;
  h->outputIndex = 0;
  h->writtenDuringOutput = 0;
  if (n) {
    h->phase = DSP1_SENDING;
    d->flag[DSP1_DRC] = 0;
    d->flag[DSP1_DRS] = 0;
  } else {
    h->phase = DSP1_IDLE;
    h->command = 0;
    h->inputCount = h->outputCount = 0;
    h->inputIndex = 0;
    d->flag[DSP1_DRC] = 1;
    d->flag[DSP1_DRS] = 0;
  }
  d->flag[DSP1_RQM] = 1;
  return 1;
}

static void busy(Dsp1* d, uint32_t cycles) {
  d->hle.busy = cycles;
  d->flag[DSP1_RQM] = 0;
}

/* Depends on the last 0x02 as well as on this command's own words. With saved words 0x0EE0 and
   0x00C0, x = 0x0E60 and y = 0x0B90, bit 7 of y is set and the result is 351. Combinations not
   listed take 338. */
static uint32_t busy_0x06(const Dsp1HleState* h) {
  const uint16_t s0 = (uint16_t)h->saved02[0], s5 = (uint16_t)h->saved02[5];
  const uint16_t x = (uint16_t)h->input[0], y = (uint16_t)h->input[1];
  if (s0 == 0x0800) return y < 0x0B10 ? 336 : 334;
  if (s0 != 0x0EE0) return 338;
  if (x <= 0x0430) return s5 == 0x00C0 ? 327 : (s5 == 0x8000 ? 339 : 334);
  if (x == 0x0E60) {
    if (s5 == 0x00C0) return (y & 0x80) ? 351 : 353;
    return s5 == 0x8000 ? 353 : 356;
  }
  if (x == 0x0EE0) {
    if (s5 == 0x00C0) return (y == 0x0B10 || y == 0x0BD0) ? 346 : (y == 0x0A50 ? 342 : 344);
    if (s5 == 0x8000) return 321;
    return y == 0x0BD0 ? 298 : 338;
  }
  return 338;
}

/* The firmware's running time after the last parameter byte. */
static uint32_t busy_after_inputs(const Dsp1HleState* h) {
  const uint16_t w0 = (uint16_t)h->input[0], w5 = (uint16_t)h->input[5];
  switch (h->command) {
    case 0x00: case 0x04: case 0x0C: case 0x20: return 4;
    case 0x08: case 0x18: return 6;
    case 0x10: return 40;
    case 0x28: return 65;
    case 0x0A: return 130;
    case 0x02:
      if (w0 == 0x0880) return 529;
      if (w0 == 0x0800) return 483;
      if (w0 == 0x0EE0) return w5 == 0x8000 ? 505 : (w5 == 0x00C0 ? 517 : 521);
      return 503;
    case 0x06: return busy_0x06(h);
    default: return 2;
  }
}

/* Host accesses with no run in between cost the firmware time as well. */
static void age(Dsp1* d) {
  Dsp1HleState* h = &d->hle;
  /* The busy test also protects a stopped chip: its busy is 0, and without the test the branch
     below would raise RQM again. */
  if (h->accessStampValid && h->accessStamp == d->stamp && h->busy) {
    /* Each access at an unchanged stamp takes off 6 cycles. From 65, ten accesses leave 5, and the
       eleventh clears it and already finds RQM high. */
    if (h->busy <= 6) {
      h->busy = 0;
      d->flag[DSP1_RQM] = 1;
    } else {
      h->busy -= 6;
    }
  }
  h->accessStamp = d->stamp;
  h->accessStampValid = 1;
}

static void command_byte(Dsp1* d, uint8_t v) {
  Dsp1HleState* h = &d->hle;
  d->commandCount[v]++;
  h->command = v;
  int in, out;
  if (!dsp1_command_sizes(v, &in, &out)) {
    stop(d);
    return;
  }
  h->inputCount = (uint8_t)in;
  h->outputCount = (uint8_t)out;
  h->inputIndex = h->outputIndex = 0;
  h->writtenDuringOutput = 0;
  /* Words left from the previous command must not show through, since parameter_byte merges each
     byte into what the word already holds. */
  memset(h->input, 0, sizeof h->input);
  if (in) {
    h->phase = DSP1_RECEIVING;
    d->flag[DSP1_DRC] = 0;
    d->flag[DSP1_DRS] = 0;
    /* RQM drops until the chip is ready for the first parameter; a command without parameters is
       computed at once instead. */
    busy(d, 2);
  } else if (finish(d)) {
    busy(d, 2);
  }
}

static void parameter_byte(Dsp1* d, uint8_t v) {
  Dsp1HleState* h = &d->hle;
  if (h->inputIndex >= 2 * h->inputCount) return; /* only a damaged state gets here */
  uint16_t* w = (uint16_t*)&h->input[h->inputIndex >> 1];
  /* An even index is the low byte: 34 then 12 build 0x1234. The low byte costs no busy time, so
     RQM stays as it is and DRS marks the half-filled word. */
  if (!(h->inputIndex & 1)) {
    *w = (uint16_t)((*w & 0xFF00) | v);
    h->inputIndex++;
    d->flag[DSP1_DRS] = 1;
    return;
  }
  *w = (uint16_t)((*w & 0x00FF) | v << 8);
  h->inputIndex++;
  d->flag[DSP1_DRS] = 0;
  if (h->inputIndex >= 2 * h->inputCount) {
    if (finish(d)) busy(d, busy_after_inputs(h));
  } else {
    busy(d, 2);
  }
}

/* After the high byte of a result word: the next word, the raster loop, or
 * back to idle. */
static void word_sent(Dsp1* d, int raster) {
  Dsp1HleState* h = &d->hle;
  /* finish may have changed outputCount to the number of words really produced, and that count
     decides when the results end. */
  if (h->outputIndex < 2 * h->outputCount) {
    busy(d, 2);
  } else if (raster && h->command == 0x0A && !h->writtenDuringOutput) {
    /* The raster command repeats without new parameters: its first word goes up by one and finish
       refills output and resets outputIndex. A write during the results sets writtenDuringOutput,
       which ends the loop after the current set of words. */
    h->input[0] = (int16_t)(h->input[0] + 1);
    if (finish(d)) busy(d, 121);
  } else {
    go_idle(d);
    busy(d, 3);
  }
}

static uint8_t result_byte(Dsp1* d) {
  Dsp1HleState* h = &d->hle;
  /* A read while RQM is low returns 0 and does not advance, so the byte is still there for a later
     read. */
  if (!d->flag[DSP1_RQM] || h->outputIndex >= 2 * h->outputCount) return 0;
  /* Fetched before word_sent runs, because that may overwrite output with the next raster line. */
  const uint16_t w = (uint16_t)h->output[h->outputIndex >> 1];
  const int high = h->outputIndex & 1;
  h->outputIndex++;
  d->flag[DSP1_DRS] = (uint8_t)!high;
  if (high) word_sent(d, 1);
  return (uint8_t)(high ? w >> 8 : w);
}

/* The written value is dropped, but the write uses up a result byte just as a read would. Passing
   raster as 0 lets a write that completes the last word end the command. */
static void write_while_sending(Dsp1* d) {
  Dsp1HleState* h = &d->hle;
  h->writtenDuringOutput = 1;
  h->outputIndex++;
  d->flag[DSP1_DRS] = h->outputIndex & 1;
  if (!(h->outputIndex & 1)) word_sent(d, 0);
}

uint8_t dsp1_read(Dsp1* d, int select) {
  if (!d) return 0;
  d->reads++;
  /* Status reads return before age and trace_access, so polling SR neither shortens the busy time
     nor fills the trace. */
  if (select) return (uint8_t)(dsp1_status(d) >> 8);
  if (!d->hleMode) return upd77c25_read_dr(d);
  age(d);
  Dsp1HostRecord* r = trace_access(d, 0, 0);
  const uint8_t v = d->hle.phase == DSP1_SENDING ? result_byte(d) : 0;
  /* The record was made before the byte was known; if this read stops the chip, the printed trace
     shows its value as 00. */
  r->value = v;
  return v;
}

void dsp1_write(Dsp1* d, int select, uint8_t v) {
  if (!d || select) return;
  d->writes++;
  if (!d->hleMode) {
    upd77c25_write_dr(d, v);
    return;
  }
  /* Aging comes first, so an access that uses up the busy time is traced and handled with RQM
     already high. */
  age(d);
  trace_access(d, 1, v);
  switch (d->hle.phase) {
    case DSP1_IDLE: command_byte(d, v); break;
    case DSP1_RECEIVING: parameter_byte(d, v); break;
    case DSP1_SENDING: write_while_sending(d); break;
    default: break; /* stopped: only traced */
  }
}
