// The state the recorder and the player share (one per process).
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "host/base/host_paths.h"
#include "replay/replay_session.h"
#include "replay/replay_writer_c.h"

namespace replay_session {

constexpr uint32_t kSegmentFrames = 600;
constexpr uint32_t kMaxSegments = 360;
constexpr uint64_t kSegmentCheckpointLimit = 16ull << 20;
constexpr uint64_t kDefaultCheckpointBytes = 8ull << 20;
constexpr size_t kSegmentPathSize = 1280;
constexpr size_t kLineSize = 512;

enum class EnvRecord { Unread, Off, On, Undecided };

// Where the session's folder would be: DIR (absolute; empty when it does not
// fit), else "logs" beside the executable, else the temporary folder's base.
struct SessionPlan {
  bool planned = false;
  bool dir_given = false;
  char dir[1024] = "";
  char exe_logs[1024] = "";
  char temp_base[1024] = "";
};

struct State {
  const ReplayDescriptor* descriptor = nullptr;
  EnvRecord env_record = EnvRecord::Unread;
  bool feature_on = false;
  const char* feature_registered = nullptr;
  SessionPlan plan;
  char session_base[1200] = "";
  bool session_prepared = false;
  bool session_refused = false;
  char config_path[HOST_PATH_MAX] = "config.ini";
  uint32_t rom_hash = 0;
  uint32_t state_loads = 0;
  ReplayWriterHandle* channel = nullptr;
  const char* channel_refusal = nullptr;
  bool recording_last = false, segment_open = false, frame_pending = false, render_pending = false;
  bool failed = false, suspended_printed = false;
  uint32_t segment = 0, oldest = 1;
  uint32_t segment_frames = 0;
  uint64_t segment_checkpoint_bytes = 0, kept_checkpoint_bytes = 0;
  uint64_t segment_bytes[kMaxSegments] = {};
  uint32_t next_frame = 0;
  uint64_t last_epoch = 0;
  uint32_t last_state_loads = 0;
  std::vector<uint8_t> checkpoint;
  char segment_path[kSegmentPathSize] = "";
  // Playback.
  bool playback = false, header_verified = false, passed = false, render_missing = false;
  uint32_t executions = 0;
  uint32_t input = 0;
  FILE* file = nullptr;
  FILE* sav = nullptr;
};

State& state();
const char* system_word();
// FNV-1a 32 over bytes.
uint32_t fnv32(const void* data, size_t size);
// The header this build writes; false when it needs more than 511 bytes.
bool format_header(char* out, size_t size);
// "[<system>-replay] <path>: <text>", the failed flag, the files closed.
void fail(const char* text);
void close_segment();
// The folder candidates, formed once; nothing is made.
void plan_session_folder();
// The session folder made and its base path formed, once per run, at the
// first segment; false when refused.
bool prepare_session();
// The RECORD variable says off.
bool record_env_off();
void close_playback_files();
void play_frame(uint32_t* input, int* result);
void verify_frame();
void play_render();

}  // namespace replay_session
