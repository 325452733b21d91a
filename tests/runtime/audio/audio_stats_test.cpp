// Audio statistics: drop runs, port bookkeeping and the event ring. The
// counters are process-wide, so each test works on differences.
#include <gtest/gtest.h>

#include <vector>

#include "runtime/audio/audio_stats.h"

namespace {

AudioStats snap() {
  AudioStats s;
  audio_stats_snapshot(&s);
  return s;
}

// Each audio_stats_produce call gives left, right, whether the sample was dropped, and the
// occupancy. Three drops in a row count as one run.
TEST(AudioStats, DropRunsOpenOnTheFirstDropAndCloseOnASample) {
  AudioStats a = snap();
  // A kept sample comes first to close a run that an earlier test may have left open; otherwise
  // the next drop would not raise drop_runs.
  audio_stats_produce(10, 10, false, 100);
  audio_stats_produce(300, 0, true, 8192);
  audio_stats_produce(5, -5, true, 8192);
  audio_stats_produce(0, -257, true, 8192);
  AudioStats b = snap();
  EXPECT_EQ(b.produced - a.produced, 4u);
  EXPECT_EQ(b.dropped - a.dropped, 3u);
  EXPECT_EQ(b.drop_runs - a.drop_runs, 1u);
  // (300, 0) and (0, -257) count, so one loud channel is enough; (5, -5) is dropped without being
  // counted as audible.
  EXPECT_EQ(b.dropped_audible - a.dropped_audible, 2u);
  EXPECT_EQ(b.occupancy_last, 8192u);
  // The high mark is process-wide and may come from an earlier test, so only a lower bound holds.
  EXPECT_GE(b.occupancy_high, 8192u);
  audio_stats_produce(0, 0, false, 8000);
  audio_stats_produce(0, 0, true, 8192);
  AudioStats c = snap();
  EXPECT_EQ(c.drop_runs - b.drop_runs, 1u);
  // A register write also ends a run.
  audio_stats_dsp_write(0x4C, 0x01);
  audio_stats_dsp_write(0x4C, 0x00);
  audio_stats_produce(0, 0, true, 8192);
  AudioStats d = snap();
  EXPECT_EQ(d.drop_runs - c.drop_runs, 1u);
  // Both writes to 0x4C count as DSP writes, but only the one with a voice bit set (0x01) counts
  // as a key-on.
  EXPECT_EQ(d.dsp_writes - c.dsp_writes, 2u);
  EXPECT_EQ(d.key_on_writes - c.key_on_writes, 1u);
}

TEST(AudioStats, ProducerAttributesSamples) {
  AudioStats a = snap();
  audio_stats_set_producer(1);
  audio_stats_produce(0, 0, false, 1);
  audio_stats_set_producer(2);
  audio_stats_produce(0, 0, false, 1);
  audio_stats_produce(0, 0, false, 1);
  // Producer 0 adds to neither share, only to the total: 1 + 2 + 1 = 4. It also leaves later tests
  // without attribution.
  audio_stats_set_producer(0);
  audio_stats_produce(0, 0, false, 1);
  AudioStats b = snap();
  EXPECT_EQ(b.produced_cpu - a.produced_cpu, 1u);
  EXPECT_EQ(b.produced_audio - a.produced_audio, 2u);
  EXPECT_EQ(b.produced - a.produced, 4u);
}

TEST(AudioStats, OverwritesCountOnlyUnreadNonZeroLatches) {
  audio_stats_spc_port_read(0, 0);  // start from a read port
  AudioStats a = snap();
  audio_stats_port_latched(0, 0x11);
  // This latch replaces an unread 0x11 and is the one overwrite counted, although the value is the
  // same.
  audio_stats_port_latched(0, 0x11);
  AudioStats b = snap();
  EXPECT_EQ(b.overwrites[0] - a.overwrites[0], 1u);
  audio_stats_spc_port_read(0, 0x11);
  // The 0x11 has been read, so replacing it costs nothing; the next call replaces an unread 0,
  // which is not counted either.
  audio_stats_port_latched(0, 0);
  audio_stats_port_latched(0, 0);
  AudioStats c = snap();
  EXPECT_EQ(c.overwrites[0] - b.overwrites[0], 0u);
  // A read after a latch is a new value even when the byte is the same.
  audio_stats_spc_port_read(0, 0);
  audio_stats_spc_port_read(0, 0);
  AudioStats d = snap();
  EXPECT_EQ(d.spc_port_reads - c.spc_port_reads, 2u);
  EXPECT_EQ(d.spc_port_reads_new - c.spc_port_reads_new, 1u);
}

TEST(AudioStats, EventReaderGetsWhatTheRingRetains) {
  uint64_t oldest = 0, total = 0;
  // With a count of 0 and no buffer the call only reports the oldest retained event number and the
  // total.
  audio_stats_events(0, 0, nullptr, &oldest, &total);
  // Bring the ring past 70,000 events, the last 65,536 of them known.
  uint64_t need = total < 70000 ? 70000 - total : 0;
  // The loop must refill the whole ring, or retained events could predate it: a total of 69,000
  // would otherwise add just 1,000.
  if (need < AUDIO_EVENT_RING_SIZE) need = AUDIO_EVENT_RING_SIZE;
  uint64_t first_known = total;
  for (uint64_t k = 0; k < need; ++k) audio_stats_cpu_port_write((uint8_t)(k & 3), (uint8_t)(k * 13));
  std::vector<AudioEvent> buf(100);
  // Event 0 has been overwritten by now, so the reader starts at the oldest one retained instead
  // of refusing.
  uint32_t n = audio_stats_events(0, 100, buf.data(), &oldest, &total);
  EXPECT_EQ(total, first_known + need);
  EXPECT_EQ(oldest, total - AUDIO_EVENT_RING_SIZE);
  ASSERT_EQ(n, 100u);
  for (uint32_t k = 0; k < n; ++k) {
    // Turns the event's number back into the loop's k. From an empty ring, oldest is 70,000 -
    // 65,536 = 4,464, and so is the first k.
    uint64_t number = oldest + k - first_known;
    EXPECT_EQ(buf[k].kind, AUDIO_EVENT_CPU_PORT_WRITE);
    EXPECT_EQ(buf[k].port, (uint8_t)(number & 3));
    EXPECT_EQ(buf[k].value, (uint8_t)(number * 13));
  }
  // Asking near the end copies only up to the total.
  n = audio_stats_events(total - 3, 100, buf.data(), &oldest, &total);
  EXPECT_EQ(n, 3u);
}

// The beam callback takes no context argument, so the test hands it the frame through this
// variable.
uint32_t g_frame = 0;
void beam(uint32_t* frame, int16_t* line, uint16_t* dot) {
  *frame = g_frame;
  *line = 225;
  *dot = 17;
}

TEST(AudioStats, EventsCarryTheBeamPosition) {
  g_frame = 321;
  audio_stats_set_beam_source(beam);
  audio_stats_cpu_port_write(2, 0x99);
  // Unhooked at once, so events recorded by later tests do not call beam.
  audio_stats_set_beam_source(nullptr);
  uint64_t oldest, total;
  AudioEvent e;
  audio_stats_events(0, 0, nullptr, &oldest, &total);
  ASSERT_EQ(audio_stats_events(total - 1, 1, &e, &oldest, &total), 1u);
  EXPECT_EQ(e.frame, 321u);
  EXPECT_EQ(e.line, 225);
  EXPECT_EQ(e.dot, 17);
  EXPECT_EQ(e.port, 2);
  EXPECT_EQ(e.value, 0x99);
}

}  // namespace

TEST(AudioStats, SampleHistoryReturnsWhatWasProducedAndRefusesOverwrittenSpans) {
  uint64_t oldest = 0, produced = 0;
  audio_stats_produced(0, 0, nullptr, &oldest, &produced);
  const uint64_t start = produced;
  // 70,000 frames, one dropped among them: dropped frames keep their index.
  for (uint32_t i = 0; i < 70000; ++i)
    audio_stats_produce((int16_t)i, (int16_t)~i, i == 69990, 100);
  std::vector<int16_t> buf(2 * 16, 0x5555);
  // Frames 69,985 to 69,999 are left, 15 of the 16 asked for; the dropped frame 69,990 is among
  // them.
  uint32_t n = audio_stats_produced(start + 69985, 16, buf.data(), &oldest, &produced);
  EXPECT_EQ(produced, start + 70000);
  EXPECT_EQ(oldest, produced - AUDIO_SAMPLE_HISTORY_FRAMES);
  ASSERT_EQ(n, 15u);  // only up to the produced count
  for (uint32_t k = 0; k < n; ++k) {
    // The cast wraps as it did when producing: 69,985 becomes 4,449.
    EXPECT_EQ(buf[2 * k], (int16_t)(69985 + k));
    EXPECT_EQ(buf[2 * k + 1], (int16_t)~(69985 + k));
  }
  EXPECT_EQ(audio_stats_produced(oldest, 1, buf.data(), nullptr, nullptr), 1u);
  EXPECT_EQ(buf[0], (int16_t)(oldest - start));
  // Unlike the event reader, this one does not move a start that is too old: one overwritten frame
  // refuses the whole span.
  EXPECT_EQ(audio_stats_produced(oldest - 1, 4, buf.data(), nullptr, nullptr), 0u);
  EXPECT_EQ(audio_stats_produced(start, 4, buf.data(), nullptr, nullptr), 0u);
  EXPECT_EQ(audio_stats_produced(produced, 4, buf.data(), nullptr, nullptr), 0u);
}

TEST(AudioStats, UnreferencedReaders) {
  EXPECT_EQ(audio_stats_unused_query(), -1);
  EXPECT_EQ(audio_stats_reserved(), 0u);
  EXPECT_GE(audio_stats_largest_consume(), 534u);
  audio_stats_consume(0, 2000, 10);
  // An exact match relies on no earlier consume in this process having been larger than 2,000.
  EXPECT_EQ(audio_stats_largest_consume(), 2000u);
  uint64_t p = 0, c = 0;
  audio_stats_produced_consumed(&p, &c);
  AudioStats s;
  audio_stats_snapshot(&s);
  EXPECT_EQ(p, s.produced);
  EXPECT_EQ(c, s.consumed);
  EXPECT_EQ(audio_stats_event_count(), s.event_count);
}
