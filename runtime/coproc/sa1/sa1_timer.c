/* The SA-1's H/V timer in closed form: an advance by n master clocks moves
 * the counters with one division for the lines crossed, and raises the
 * timer flag when the next compare point is at most n ticks away. */
#include "runtime/coproc/sa1/sa1_bus.h"

static uint16_t reg16(const Sa1* s, unsigned at) { return (uint16_t)sa1_field(s, at, 2); }

/* V after the first line wrap: past the frame height (after a mode switch)
 * it returns to 0 like the last line does. */
static uint64_t next_line(uint64_t v, uint64_t frame) { return v + 1 >= frame ? 0 : v + 1; }

/* Ticks from position (h, v) until H = hp on line vc, counting whole lines
 * after the first wrap; h < line. */
static uint64_t ticks_to_line(uint64_t h, uint64_t v, uint64_t hp, uint64_t vc, uint64_t line,
                              uint64_t frame) {
  const uint64_t lines = 1 + (vc + frame - next_line(v, frame)) % frame;
  return lines * line - h + hp;
}

void sa1_timer_advance(Sa1* s, uint64_t n) {
  if (!s || !n) return;
  const bool linear = s->reg[SA1_R_TIMER_LINEAR] != 0;
  const uint64_t line = linear ? 2048 : 1364, frame = linear ? 512 : 262;
  /* At or past the line length the next tick wraps, as from the last dot. */
  const uint64_t h = s->h >= line ? line - 1 : s->h;
  const uint64_t v = s->v;
  const bool h_en = s->reg[SA1_R_H_CMP_EN] != 0, v_en = s->reg[SA1_R_V_CMP_EN] != 0;
  const uint64_t hp = (uint64_t)reg16(s, SA1_R_H_CMP) * 4, vc = reg16(s, SA1_R_V_CMP);

  uint64_t distance = 0; /* 0: never */
  if (h_en && hp < line && !v_en) {
    distance = hp > h ? hp - h : hp + line - h;
  } else if (h_en && hp < line && vc < frame) {
    distance = hp > h && v == vc ? hp - h : ticks_to_line(h, v, hp, vc, line, frame);
  } else if (!h_en && v_en && vc < frame) {
    distance = ticks_to_line(h, v, 0, vc, line, frame);
  }
  if (distance && distance <= n) s->reg[SA1_R_TIMER_IRQ_FLAG] = 1;

  const uint64_t total = h + n, crossed = total / line;
  s->h = (uint32_t)(total % line);
  if (crossed) s->v = (uint16_t)((next_line(v, frame) + (crossed - 1) % frame) % frame);
}
