// MSU-1: pack discovery, the registers, track files with and without the
// header, looping and the 44,100 Hz resampling into the host output.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/audio/out/audio_out.h"
#include "runtime/audio/out/msu.h"

namespace {

// Each test gets its own scratch directory, writes small track files there whose samples give away
// their frame number, and points QUILLON_MSU1 at it before calling msu_init. From then on the
// tests drive the MSU-1 through register writes and msu_mix, and judge it by the status register
// and the mixed samples. The MSU-1 state belongs to the process and not to the fixture, so
// TearDown unsets the variable and initialises again before it deletes the files.
class MsuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/msu_test_XXXXXX";
    // mkdtemp replaces the X characters in place, so tmpl has to be a writable array. On failure
    // dir stays empty, which TearDown checks before it removes anything.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    // The host rate equals the track rate here, so one mixed frame is one track frame unless a
    // test changes the rate.
    audio_set_output_rate(44100);
  }
  void TearDown() override {
    unsetenv("QUILLON_MSU1");
    msu_init();
    if (dir.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    EXPECT_FALSE(ec) << dir << ": " << ec.message();
  }
  void write_file(const std::string& name, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // An empty vector may have a null data pointer, so the write is skipped. The file itself
    // exists by then, which is enough for the pack detection test.
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  // Frame i is (i * 10, -i * 10); with a header when loop >= 0.
  void write_track(const std::string& name, int frames, long loop) {
    std::vector<uint8_t> b;
    if (loop >= 0) {
      // The header is the magic and the loop frame, low byte first: loop 90 gives 5A 00 00 00. A
      // negative loop writes bare samples.
      b = {'M', 'S', 'U', '1', (uint8_t)loop, (uint8_t)(loop >> 8), (uint8_t)(loop >> 16),
           (uint8_t)(loop >> 24)};
    }
    for (int i = 0; i < frames; ++i) {
      int16_t l = (int16_t)(i * 10), r = (int16_t)(-i * 10);
      b.push_back((uint8_t)l);
      b.push_back((uint8_t)(l >> 8));
      b.push_back((uint8_t)r);
      b.push_back((uint8_t)(r >> 8));
    }
    write_file(name, b);
  }
  // The variable must be set before msu_init, which reads it. The return value is what msu_init
  // printed.
  std::string init_with(const std::string& value) {
    setenv("QUILLON_MSU1", value.c_str(), 1);
    testing::internal::CaptureStdout();
    msu_init();
    return testing::internal::GetCapturedStdout();
  }
  // Control goes last because it starts playback with the track and full volume already set. Bit 0
  // is play and bit 1 is repeat, so 3 means both.
  void play_track(uint16_t n, uint8_t control) {
    msu_write(0x2004, (uint8_t)n);
    msu_write(0x2005, (uint8_t)(n >> 8));
    msu_write(0x2006, 255);
    msu_write(0x2007, control);
  }
  std::string dir;
};

TEST_F(MsuTest, PackDetectionPicksThePrefixWithMostTracks) {
  // Prefix "a" has two tracks and "b" one. The last three names do not form a prefix, a dash and a
  // number, and must not add to the count.
  for (const char* n : {"a-1.pcm", "a-2.pcm", "b-1.pcm", "notes.txt", "c1.pcm", "-1.pcm"})
    write_file(n, {});
  std::string out = init_with(dir + "/");
  EXPECT_EQ(std::string(msu_base()), dir + "/a");
  EXPECT_TRUE(msu_active());
  EXPECT_EQ(out, "[MSU-1] pack base auto-detected: " + dir + "/a (2 tracks)\n" +
                     "[MSU-1] enabled: base='" + dir + "/a'\n");
}

TEST_F(MsuTest, RomPathModeTakesTheBaseFromTheImagePath) {
  struct {
    const char* path;
    const char* base;
  } cases[] = {{"dir/game.sfc", "dir/game"},
               {"dir.v2/game", "dir.v2/game"},
               {"c:\\roms\\game.smc", "c:\\roms\\game"}};
  // The extension is cut from the file name, but the dot in "dir.v2" belongs to a directory and
  // stays. Initialising inside the loop drops the path taken by the previous case.
  for (auto& c : cases) {
    std::string out = init_with("AUTO");
    EXPECT_EQ(out, "[MSU-1] enabled: base='(awaiting ROM path)'\n");
    EXPECT_FALSE(msu_active());
    EXPECT_EQ(msu_read(0x2002), 0);  // inactive
    msu_set_rom_path(c.path);
    EXPECT_TRUE(msu_active());
    EXPECT_EQ(std::string(msu_base()), c.base);
    msu_set_rom_path("other/x.sfc");  // the first one stays
    EXPECT_EQ(std::string(msu_base()), c.base);
  }
  unsetenv("QUILLON_MSU1");
  msu_init();
  EXPECT_FALSE(msu_active());
}

TEST_F(MsuTest, RegistersDataFileAndMissingTrack) {
  std::vector<uint8_t> data(300);
  for (int i = 0; i < 300; ++i) data[i] = (uint8_t)(i * 7);
  write_file("pack.msu", data);
  init_with(dir + "/pack.msu");
  ASSERT_TRUE(msu_active());
  EXPECT_EQ(std::string(msu_base()), dir + "/pack");
  const char id[] = "S-MSU1";
  for (int i = 0; i < 6; ++i) EXPECT_EQ(msu_read((uint16_t)(0x2002 + i)), (uint8_t)id[i]);
  EXPECT_EQ(msu_read(0x2000), 0x01);
  // Each read of this register moves the data position on by one, so the second read gives the
  // next byte.
  EXPECT_EQ(msu_read(0x2001), data[0]);
  EXPECT_EQ(msu_read(0x2001), data[1]);
  msu_write(0x2000, 0x2C);  // seek to 0x012C = 300 - 0: end of file
  msu_write(0x2001, 0x01);
  msu_write(0x2002, 0x00);
  msu_write(0x2003, 0x00);
  EXPECT_EQ(msu_read(0x2001), 0);
  // Register 0x2002 is not written again: its 0 from the seek above still counts, and the write to
  // 0x2003 completes the offset.
  msu_write(0x2000, 0x05);
  msu_write(0x2001, 0x01);  // 0x0105 = 261
  msu_write(0x2003, 0x00);
  EXPECT_EQ(msu_read(0x2001), data[261]);
  // Track 7 does not exist: error bit, and play+repeat stays stopped.
  play_track(7, 3);
  EXPECT_EQ(msu_read(0x2000), 0x01 | 0x08 | 0x20);
  // A track with a header but not one whole frame is an error too.
  write_file("pack-8.pcm", {'M', 'S', 'U', '1', 0, 0, 0, 0, 1, 2});
  play_track(8, 1);
  EXPECT_EQ(msu_read(0x2000), 0x01 | 0x08);
  write_track("pack-9.pcm", 10, -1);
  play_track(9, 1);
  EXPECT_EQ(msu_read(0x2000), 0x01 | 0x10);
  msu_write(0x2007, 0);
  EXPECT_EQ(msu_read(0x2000), 0x01);
}

TEST_F(MsuTest, TrackWithoutHeaderLoopsToFrameZero) {
  write_track("t-1.pcm", 100, -1);
  init_with(dir + "/t");
  play_track(1, 3);
  // The buffer starts at zero because msu_mix adds to what is there. Output frame 100 is track
  // frame 0 again, and frame 149 is track frame 49, or 490.
  std::vector<int16_t> out(2 * 150, 0);
  msu_mix(out.data(), 150);
  for (int i = 0; i < 150; ++i) {
    ASSERT_EQ(out[2 * i], (i % 100) * 10) << i;
    ASSERT_EQ(out[2 * i + 1], -(i % 100) * 10) << i;
  }
  EXPECT_EQ(msu_read(0x2000) & 0x10, 0x10);
}

TEST_F(MsuTest, ShortLoopRegionStopsAtTheSecondEndWithinAPull) {
  write_track("t-2.pcm", 100, 90);  // loop point at frame 90
  init_with(dir + "/t");
  play_track(2, 3);
  std::vector<int16_t> out(2 * 150, 0);
  msu_mix(out.data(), 150);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(out[2 * i], i * 10) << i;
  // The loop region is frames 90 to 99, so output frames 100 to 109 repeat 900 to 990 before the
  // voice stops.
  for (int i = 100; i < 110; ++i) ASSERT_EQ(out[2 * i], (i - 10) * 10) << i;
  for (int i = 110; i < 150; ++i) ASSERT_EQ(out[2 * i], 0) << i;
  EXPECT_EQ(msu_read(0x2000) & 0x10, 0);  // stopped
}

TEST_F(MsuTest, ResamplesFrom44100AndScalesByVolume) {
  write_track("t-3.pcm", 3000, -1);
  init_with(dir + "/t");
  play_track(3, 1);
  audio_set_output_rate(48000);
  std::vector<int16_t> out(2 * 800, 0);
  msu_mix(out.data(), 800);
  // 800 host frames at 44100/48000 = 0.91875 track frames each use up 735 frames.
  EXPECT_EQ(msu_frames_played(), 735u);
  // Frame 400 sits at input position 367.5: halfway between 3670 and 3680.
  EXPECT_EQ(out[2 * 400], 3675);
  // Volume 128 of 255; output saturates at 16 bits.
  msu_write(0x2006, 128);
  // Playback is at frame 735, sample 7350, and 128 * 7350 / 255 = 3689. Left would be 35689 and
  // clips to 32767; right is 32000 - 3689 = 28311.
  std::vector<int16_t> loud(2 * 10, 32000);
  msu_mix(loud.data(), 10);
  EXPECT_EQ(loud[0], 32000 + 128 * 7350 / 255 > 32767 ? 32767 : 32000 + 128 * 7350 / 255);
  EXPECT_EQ(loud[1], 32000 - 128 * 7350 / 255);
}

TEST_F(MsuTest, PlaybackRecordSeekAndWrap) {
  write_track("t-4.pcm", 100, 40);  // loop point at frame 40
  init_with(dir + "/t");
  play_track(4, 3);
  std::vector<int16_t> out(2 * 10, 0);
  msu_mix(out.data(), 10);
  MsuPlaybackRecord rec;
  msu_record_save(&rec);
  EXPECT_TRUE(msu_record_valid(&rec));
  EXPECT_EQ(rec.flags, 1 | 2 | 4);
  EXPECT_EQ(rec.track, 4);
  EXPECT_EQ(rec.frames_played, 10u);
  // Seeking plays on from the new frame.
  ASSERT_TRUE(msu_seek(70));
  std::fill(out.begin(), out.end(), 0);
  msu_mix(out.data(), 2);
  EXPECT_EQ(out[0], 700);
  EXPECT_EQ(out[2], 710);
  // Past the end a repeating track wraps into its loop region:
  // (130 - 100) mod (100 - 40) + 40 = 70.
  ASSERT_TRUE(msu_seek(130));
  EXPECT_EQ(msu_frames_played(), 70u);
  EXPECT_EQ(msu_read(0x2000) & 0x10, 0x10);
  // Without repeat it stops at the end.
  msu_write(0x2007, 1);
  ASSERT_TRUE(msu_seek(130));
  EXPECT_EQ(msu_frames_played(), 100u);
  EXPECT_EQ(msu_read(0x2000) & 0x10, 0);
  // Records that do not hold together are refused.
  struct {
    const char* what;
    void (*spoil)(MsuPlaybackRecord&);
  } bad[] = {
      {"magic", [](MsuPlaybackRecord& r) { r.magic[0] = 'X'; }},
      {"version", [](MsuPlaybackRecord& r) { r.version = 2; }},
      {"flags", [](MsuPlaybackRecord& r) { r.flags = 16; }},
      {"zero bytes", [](MsuPlaybackRecord& r) { r.zero[5] = 1; }},
      {"playing with error", [](MsuPlaybackRecord& r) { r.flags = 1 | 2 | 8; }},
      {"error without track", [](MsuPlaybackRecord& r) { r.flags = 8; }},
      {"fraction", [](MsuPlaybackRecord& r) { r.fraction = 1.0; }},
  };
  for (auto& b : bad) {
    // Every case spoils a fresh copy of the good record, so a refusal comes from that one change.
    MsuPlaybackRecord r = rec;
    b.spoil(r);
    EXPECT_FALSE(msu_record_valid(&r)) << b.what;
    EXPECT_FALSE(msu_record_load(&r)) << b.what;
  }
}

bool provide(void* user, uint16_t track, char* out, size_t size) {
  const std::string* d = static_cast<const std::string*>(user);
  if (track == 9) return false;  // declines
  snprintf(out, size, "%s/custom-%u.pcm", d->c_str(), (unsigned)track);
  return true;
}

TEST_F(MsuTest, TrackPathProvider) {
  // The file is not named after the base "t", so track 5 can be found only through the provider.
  write_track("custom-5.pcm", 10, -1);
  init_with(dir + "/t");
  msu_set_track_path_provider(provide, &dir);
  play_track(5, 1);
  EXPECT_EQ(msu_read(0x2000), 0x01 | 0x10);
  play_track(9, 1);
  EXPECT_EQ(msu_read(0x2000), 0x01 | 0x08);
  // The provider outlives the test otherwise, and its user pointer refers to this fixture's dir.
  msu_set_track_path_provider(nullptr, nullptr);
}

}  // namespace
