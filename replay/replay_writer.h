// Replay file output off the emulation thread. One producer posts command
// records into a bounded byte ring and never waits; one writer thread drains
// it and does every file operation (segment data file, text index, side
// files). A post that does not fit is refused at once; the first failure
// stays the writer's status.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace recomp::diagnostics {

enum class ReplayCommandKind : uint32_t {
  begin = 1,
  chunk = 2,
  text = 3,
  frame = 4,
  remove = 5,
  end = 6,
  raw = 7,
  flush = 8,
};

constexpr size_t kReplayMaxFrameParts = 12;

// One record's header in the ring; its payload follows. Fields a kind does
// not use are zero.
struct ReplayCommandHeader {
  uint32_t kind;
  uint32_t part_count;
  uint64_t payload_size;
  uint64_t frame;
  char tag;
  uint64_t part_sizes[kReplayMaxFrameParts];
  uint32_t reuse_mask;
};
static_assert(sizeof(ReplayCommandHeader) == 136, "every record header takes 136 ring bytes");

struct ReplayWriterState;

class ReplayWriter {
 public:
  enum class Format : uint32_t { tagged = 0, rotating = 1, fnv32 = 2 };

  struct FramePart {
    const void* data;
    uint64_t size;
    uint8_t reuse;  // repeat the hash last computed for this part index
  };
  using CopyList = std::vector<std::pair<std::string, std::string>>;   // (source, destination)
  using WriteList = std::vector<std::pair<std::string, std::string>>;  // (content, destination)

  static constexpr uint64_t kMinCapacity = 137;
  static constexpr uint64_t kMaxCapacity = 33554432;

  // Null for a capacity (other than 0, the format's default) outside
  // 137..33,554,432 or when the thread cannot start.
  static std::unique_ptr<ReplayWriter> create_with_capacity(Format format, unsigned long capacity);
  static std::unique_ptr<ReplayWriter> create(Format format);
  ~ReplayWriter();
  ReplayWriter(const ReplayWriter&) = delete;
  ReplayWriter& operator=(const ReplayWriter&) = delete;

  // Posting: 1 accepted, 0 refused; never blocks. Producer thread only.
  int begin(std::string_view path, std::string_view initial_text, const CopyList& copies,
            const WriteList& writes);
  int write_chunk(const void* data, size_t size, char tag);
  int append_raw(const void* data, size_t size);
  int write_text(std::string_view text);
  int write_frame(uint64_t frame, const FramePart* parts, size_t count);
  int remove_file(std::string_view path);
  int end();
  // Runs the callback on the writer thread after both files are flushed.
  // Only a reserve of 0 is accepted.
  int flush_then(std::function<void()> callback, size_t reserve);

  // 2 or 3 when a failure is kept, else 1 while the last refused post still
  // would not fit, else 0.
  uint32_t status() const;
  const char* status_text() const;
  uint64_t free_bytes() const;
  void wait_until_drained() const;
  // Stops the thread after it has written everything queued; the text of
  // status 2 or 3, or null.
  const char* close();

 private:
  explicit ReplayWriter(std::unique_ptr<ReplayWriterState> state);
  std::unique_ptr<ReplayWriterState> state_;
};

}  // namespace recomp::diagnostics
