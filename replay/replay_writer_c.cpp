/*
 * Turns each C call into a post on the wrapped ReplayWriter and folds failures into one error text
 * kept in the handle. A posting call checks the handle, then any arguments it validates, then
 * posts; the result goes through replay_writer_note, which records the first refusal. Once an
 * error is set, posting calls return 0 without reaching the writer. Exceptions thrown while
 * posting become an error text too, so they do not cross into C callers.
 */
#include "replay/replay_writer_c.h"

#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "replay/replay_writer.h"

using recomp::diagnostics::ReplayWriter;

struct ReplayWriterHandle {
  std::unique_ptr<ReplayWriter> writer;
  // Set once: posting calls stop at usable() when it is non-null, so a later failure cannot
  // replace the first. The literals stored here outlive the handle, so one can still be returned
  // after the delete.
  const char* error = nullptr;
};

namespace {

// Applies to sidecars and inline texts separately: 64 of each pass, a 65th of either refuses the
// begin.
constexpr size_t kMaxBeginEntries = 64;
constexpr const char* kFellBehind = "replay disk writer fell behind; bounded queue full";
constexpr const char* kAllocationFailed = "replay writer allocation failed";

bool usable(const ReplayWriterHandle* h) { return h && !h->error; }

// Overwrites whatever error is there, so call it only after usable() has passed.
int refuse(ReplayWriterHandle* h, const char* text) {
  h->error = text;
  return 0;
}

// Reads the text right after the refusal, because the writer's "would not fit" status clears once
// enough of the ring has drained. If the text is already null, kFellBehind stands in, so a refused
// post still leaves an error.
int replay_writer_note(ReplayWriterHandle* h, int result) {
  if (result != 1 && !h->error) {
    const char* text = h->writer->status_text();
    h->error = text ? text : kFellBehind;
  }
  return result;
}

// Runs one posting operation, turning an exception into the allocation text.
template <typename Fn>
int guarded(ReplayWriterHandle* h, Fn&& fn) {
  try {
    return replay_writer_note(h, fn());
  } catch (...) {
    return refuse(h, kAllocationFailed);
  }
}

// The flag decides what config means: a path to copy from, or the content itself. The manifest is
// a path and mod_text is content either way. For path "run" the destinations are run.config.ini,
// run.mods.toml and run.mods.txt.
int begin_config(ReplayWriterHandle* h, const char* path, const char* initial, const char* config,
                 const char* manifest, const char* mod_text, bool config_is_file) {
  if (!usable(h)) return 0;
  if (!path || !initial || !config || !manifest || !mod_text) return refuse(h, "invalid replay begin");
  // The strings are built inside the guard because their allocation can throw as well as the post.
  return guarded(h, [&] {
    std::string p = path;
    ReplayWriter::CopyList copies;
    ReplayWriter::WriteList writes;
    if (config_is_file) {
      copies.emplace_back(config, p + ".config.ini");
      copies.emplace_back(manifest, p + ".mods.toml");
      writes.emplace_back(mod_text, p + ".mods.txt");
    } else {
      copies.emplace_back(manifest, p + ".mods.toml");
      writes.emplace_back(config, p + ".config.ini");
      writes.emplace_back(mod_text, p + ".mods.txt");
    }
    return h->writer->begin(p, initial, copies, writes);
  });
}

}  // namespace

extern "C" {

ReplayWriterHandle* replay_writer_open(int format, uint64_t capacity) {
  // Checked before the cast, so that only the three declared Format values reach the writer.
  if (format < 0 || format > 2) return nullptr;
  try {
    auto writer = ReplayWriter::create_with_capacity(static_cast<ReplayWriter::Format>(format),
                                                     static_cast<unsigned long>(capacity));
    if (!writer) return nullptr;
    // If this allocation throws, the local unique_ptr still owns the writer and destroys it.
    auto* h = new ReplayWriterHandle;
    h->writer = std::move(writer);
    return h;
  } catch (...) {
    return nullptr;
  }
}

ReplayWriterHandle* replay_writer_open_default(void) {
  return replay_writer_open(static_cast<int>(ReplayWriter::Format::rotating), 0);
}

int replay_writer_begin(ReplayWriterHandle* h, const char* path, const char* initial_text,
                        const ReplaySidecar* sidecars, size_t sidecar_count, const ReplayInlineText* texts,
                        size_t text_count) {
  if (!usable(h)) return 0;
  if (!path || !initial_text || sidecar_count > kMaxBeginEntries || text_count > kMaxBeginEntries ||
      (sidecar_count > 0 && !sidecars) || (text_count > 0 && !texts))
    return refuse(h, "invalid replay begin");
  try {
    ReplayWriter::CopyList copies;
    ReplayWriter::WriteList writes;
    for (size_t i = 0; i < sidecar_count; ++i) {
      // One bad entry refuses the whole begin; nothing has been posted yet, since the post comes
      // after both loops.
      if (!sidecars[i].source || !sidecars[i].destination) return refuse(h, "invalid replay sidecar");
      copies.emplace_back(sidecars[i].source, sidecars[i].destination);
    }
    for (size_t i = 0; i < text_count; ++i) {
      if (!texts[i].content || !texts[i].destination) return refuse(h, "invalid replay inline text");
      writes.emplace_back(texts[i].content, texts[i].destination);
    }
    return replay_writer_note(h, h->writer->begin(path, initial_text, copies, writes));
  } catch (...) {
    return refuse(h, kAllocationFailed);
  }
}

int replay_writer_begin_config_text(ReplayWriterHandle* h, const char* path, const char* initial_text,
                                    const char* config_text, const char* mod_manifest_path,
                                    const char* mod_text) {
  return begin_config(h, path, initial_text, config_text, mod_manifest_path, mod_text, false);
}

int replay_writer_begin_config_file(ReplayWriterHandle* h, const char* path, const char* initial_text,
                                    const char* config_path, const char* mod_manifest_path,
                                    const char* mod_text) {
  return begin_config(h, path, initial_text, config_path, mod_manifest_path, mod_text, true);
}

int replay_writer_chunk(ReplayWriterHandle* h, const void* data, size_t size) {
  if (!usable(h)) return 0;
  // Chunks from this interface all carry the tag 'K'.
  return guarded(h, [&] { return h->writer->write_chunk(data, size, 'K'); });
}

int replay_writer_raw(ReplayWriterHandle* h, const void* data, size_t size) {
  if (!usable(h)) return 0;
  return guarded(h, [&] { return h->writer->append_raw(data, size); });
}

int replay_writer_frame(ReplayWriterHandle* h, uint64_t frame, const ReplayFramePart* parts, size_t count) {
  if (!usable(h)) return 0;
  // Must come before the copy below, whose array holds 12 parts; a count of 13 would run past it.
  if (count > recomp::diagnostics::kReplayMaxFrameParts || (count > 0 && !parts))
    return refuse(h, "invalid replay frame parts");
  return guarded(h, [&] {
    ReplayWriter::FramePart copy[recomp::diagnostics::kReplayMaxFrameParts];
    for (size_t i = 0; i < count; ++i) copy[i] = {parts[i].data, parts[i].size, parts[i].reuse};
    return h->writer->write_frame(frame, copy, count);
  });
}

int replay_writer_line(ReplayWriterHandle* h, const char* text) {
  if (!usable(h)) return 0;
  if (!text) return refuse(h, "invalid replay line");
  return guarded(h, [&] { return h->writer->write_text(text); });
}

int replay_writer_hashes(ReplayWriterHandle* h, uint32_t frame, const uint32_t* hashes) {
  if (!usable(h)) return 0;
  if (!hashes) return refuse(h, "invalid replay hashes");
  return guarded(h, [&] {
    // The longest line is 49 characters (2 for "H ", 10 for the frame, 36 for the hashes, 1
    // newline), so it is not truncated. Frame 7 with hashes 1, 2, 3, 255 gives "H 7 00000001
    // 00000002 00000003 000000ff".
    char line[80];
    int n = std::snprintf(line, sizeof line, "H %u %08x %08x %08x %08x\n", frame, hashes[0], hashes[1],
                          hashes[2], hashes[3]);
    return h->writer->write_text(std::string_view(line, static_cast<size_t>(n)));
  });
}

int replay_writer_remove(ReplayWriterHandle* h, const char* path) {
  if (!usable(h)) return 0;
  if (!path) return refuse(h, "invalid replay path");
  return guarded(h, [&] { return h->writer->remove_file(path); });
}

int replay_writer_end(ReplayWriterHandle* h) {
  if (!usable(h)) return 0;
  return guarded(h, [&] { return h->writer->end(); });
}

const char* replay_writer_error(const ReplayWriterHandle* h) {
  if (!h) return nullptr;
  if (h->error) return h->error;
  // Live status, not stored in the handle: it can show a failure on the writer thread after a post
  // was accepted, while usable() still passes.
  return h->writer->status_text();
}

const char* replay_writer_close(ReplayWriterHandle* h) {
  if (!h) return nullptr;
  // Runs even when an error is kept, so records accepted before the failure are still drained. The
  // kept error takes priority over the closing text, and the handle is invalid afterwards.
  const char* closed = h->writer->close();
  const char* result = h->error ? h->error : closed;
  delete h;
  return result;
}

}  // extern "C"
