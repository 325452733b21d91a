// The netplay hand-off: a match negotiated before the game started is
// handed straight back to the host, without a window. The ".status" reply
// beside the record tells the negotiating program how it went.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "launcher/netplay/netplay_service.h"
#include "launcher/shell/entry.h"
#include "mods/contract/mod_provider.h"

namespace {

// The size limit is checked before read_record allocates, so it bounds the buffer. A record of
// exactly 4,194,304 bytes is still taken, one byte more is refused.
constexpr long kMaxRecordBytes = 4L * 1024 * 1024;
constexpr size_t kReasonSize = 512;
// A record path of up to 1,093 characters leaves room for the 7 of ".status". Every path that
// launcher_netplay_handoff accepts (1,024 at most) therefore fits.
constexpr size_t kStatusPathMax = 1100;

// A null reason means success. A reply that cannot be opened is dropped silently, and the caller's
// result code does not depend on it.
void write_status(const char* record_path, const char* reason) {
  char path[kStatusPathMax + 1];
  const int n = std::snprintf(path, sizeof path, "%s.status", record_path);
  if (n < 0 || (size_t)n > kStatusPathMax) return;
  FILE* f = std::fopen(path, "wb");
  if (!f) return;
  if (!reason) {
    std::fputs("{\"ok\":true}\n", f);
  } else {
    std::fputs("{\"ok\":false,\"why\":\"", f);
    // Quotes and backslashes are escaped and control bytes become blanks, so a reason with a line
    // break cannot end the string or the line early. The bytes are read as unsigned because a
    // signed char above 127 would be negative and pass for a control byte.
    for (const unsigned char* p = (const unsigned char*)reason; *p; ++p) {
      if (*p == '"' || *p == '\\') std::fputc('\\', f);
      std::fputc(*p < 32 ? ' ' : *p, f);
    }
    std::fputs("\"}\n", f);
  }
  std::fclose(f);
}

// The whole record with a terminating zero, or false with the reason.
bool read_record(const char* path, std::vector<char>* text, char* reason) {
  FILE* f = std::fopen(path, "rb");
  if (!f) {
    std::snprintf(reason, kReasonSize, "cannot read the launch record %s", path);
    return false;
  }
  // Stays -1 when the seek fails, and ftell also answers -1 on failure, so both cases end in the
  // refusal below together with an empty file.
  long size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  if (size < 1 || size > kMaxRecordBytes) {
    std::fclose(f);
    std::snprintf(reason, kReasonSize, "the launch record %s is empty or too large", path);
    return false;
  }
  std::rewind(f);
  // The extra byte stays zero because the read fills only size bytes; the parser receives no
  // length, only the text.
  text->assign((size_t)size + 1, 0);
  const size_t got = std::fread(text->data(), 1, (size_t)size, f);
  std::fclose(f);
  // A file that shrank after it was measured ends here instead of being parsed with a tail of
  // zeros.
  if (got != (size_t)size) {
    std::snprintf(reason, kReasonSize, "cannot read the launch record %s", path);
    return false;
  }
  return true;
}

// Runs parse, match, mods and begin in that order, each only if the one before succeeded. Settings
// and output are written after the last step that can fail, so a refused hand-off leaves both as
// they were; match may already be filled by then.
bool hand_off(const char* path, LauncherSettings* settings, const LauncherHostConfig* host, const char* image,
              char* output, size_t output_size, char* reason, NetplayMatchRecord* match) {
  const NetplayService* svc = host ? host->netplay_service : nullptr;
  if (!svc || !svc->parse_launch_record || !svc->get_match) {
    std::snprintf(reason, kReasonSize,
                  "this build of the game cannot start a match it did not negotiate itself; update the game");
    return false;
  }
  std::vector<char> text;
  if (!read_record(path, &text, reason)) return false;
  if (svc->parse_launch_record(svc->user, text.data(), reason, kReasonSize) != 0) {
    // The caller passes reason in empty, so text found here came from the parser and is kept.
    if (!reason[0]) std::snprintf(reason, kReasonSize, "the game refused the launch record");
    return false;
  }
  reason[0] = 0;
  *match = NetplayMatchRecord{};
  // A call that succeeds but yields an inactive match is refused too.
  if (svc->get_match(svc->user, match) == 0 || match->active == 0) {
    const char* why = svc->last_error ? svc->last_error(svc->user) : nullptr;
    const bool has = why && why[0];
    std::snprintf(reason, kReasonSize, "the game could not settle the match%s%s", has ? ": " : "", has ? why : "");
    return false;
  }
  const RecompLauncherCModProvider* mods = host->mod_provider;
  // The host cannot be null here, since the service came from it. A missing provider or callback
  // counts as nothing to commit; only an answer of 0 stops the hand-off, and it does so before the
  // match is begun.
  if (mods && mods->commit_staged && mods->commit_staged(mods->context, image ? image : "") == 0) {
    std::snprintf(reason, kReasonSize, "the game's mods could not be cleared for the match");
    return false;
  }
  if (svc->begin_match) svc->begin_match(svc->user);
  if (settings) settings->netplay_match = *match;
  if (output && output_size) std::snprintf(output, output_size, "%s", image ? image : "");
  return true;
}

}  // namespace

int launcher_netplay_handoff(const char* record_path, LauncherSettings* settings, const LauncherHostConfig* host,
                             const char* game_image_path, char* output, size_t output_size) {
  const char* path = record_path ? record_path : "";
  char reason[kReasonSize] = "";
  NetplayMatchRecord match{};
  // A path beyond the launcher's 1,024 characters is refused, not cut: a
  // cut path would read another file.
  const bool fits = std::strlen(path) <= 1024;
  if (!fits)
    std::snprintf(reason, sizeof reason, "cannot read the launch record: its path is longer than 1024 bytes");
  // Testing fits first keeps the reason for an overlong path and never opens the file.
  if (fits && hand_off(path, settings, host, game_image_path, output, output_size, reason, &match)) {
    std::fprintf(stderr, "netplay handoff: %s -> session %u, slot %d\n", path, match.session, match.local_seat);
    write_status(path, nullptr);
    return 0;
  }
  std::fprintf(stderr, "netplay handoff: %s\n", reason);
  write_status(path, reason);
  return 1;
}
