// Committing a resolved plan before a game starts: the game image is checked
// against the opened target, the plan resolved once more and refused with
// issues, the active mod identity taken, the state saved, and only then the
// plan and its identity published. The identity stream's fields and content
// records are shared with the guest patch claims.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "modcore/rmod/rmod_context.h"

namespace modcore::rmod {

// Refusal of a linked, odd, unreadable or oversized content record.
inline constexpr const char* kContentRefused =
    "Active mod contents are linked, unsupported, unreadable or exceed package limits";

// `error` receives `last_error` on failure. Until the state is written,
// a failure leaves the active plan and its identity as they were.
bool commit_mod_plan(ModCoreContext& context, const std::string& image_path, std::string& error);
// On the calling thread's current context.
bool commit_mod_plan(const std::string& image_path, std::string& error);

// One field: its length as an unsigned 64-bit little-endian number, then
// its bytes.
void append_identity_field(std::string& stream, std::string_view bytes);
// A regular file as "file" and its digest; a directory as "directory", its
// file count and each file's relative path and digest in byte order of the
// paths. Links, anything outside the directory, the file-system root and
// walks past the entry, depth or size limits are refused.
bool append_content_identity(const std::filesystem::path& path, std::string& stream, std::string& error);
// The whole identity stream of what the context's selections make active
// (target, every active package's files, enabled features' option values
// and resources). False with the content record's message.
bool build_active_identity(ModCoreContext& context, std::string& stream, std::string& error);

}  // namespace modcore::rmod
