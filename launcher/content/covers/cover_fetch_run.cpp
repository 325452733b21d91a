// One cover run: every usable serial in turn until a download passes the
// picture check. Downloads land in destination + ".part" and only a checked
// picture is renamed onto the destination, so the destination never holds
// a partial or foreign file.
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "launcher/content/covers/cover_fetch.h"

namespace {

constexpr size_t kTempPathSize = COVER_DESTINATION_MAX + sizeof ".part";

bool destination_usable(const char* destination) {
  return destination && destination[0] && std::strlen(destination) <= COVER_DESTINATION_MAX;
}

// True when an earlier entry of the list normalizes to the same serial.
bool repeats_earlier(const char* const* serials, int32_t index, const char* normal) {
  for (int32_t i = 0; i < index; ++i) {
    char earlier[COVER_SERIAL_SIZE];
    if (serials[i] && normalize_disc_serial(serials[i], earlier) && std::strcmp(earlier, normal) == 0) return true;
  }
  return false;
}

// Renames the checked picture into place. A file in the way is removed
// once (unlink: a folder of that name is never deleted).
bool move_into_place(const char* temp, const char* destination) {
  if (std::rename(temp, destination) == 0) return true;
  ::unlink(destination);
  return std::rename(temp, destination) == 0;
}

}  // namespace

int32_t fetch_cover(const char* url_template, const char* const* serials, int32_t count, const char* destination,
                    CoverFetchFn fetch, void* user, char* serial_out) {
  if (serial_out) serial_out[0] = 0;
  if (!destination_usable(destination)) return COVER_FETCH_UNSAVABLE;
  if (!cover_url_template_valid(url_template)) return COVER_FETCH_NO_TEMPLATE;
  if (!fetch) fetch = curl_fetch;
  char temp[kTempPathSize];
  std::snprintf(temp, sizeof temp, "%s.part", destination);
  if (!serials || count <= 0) return COVER_FETCH_NO_SERIAL;

  int attempts = 0;
  bool bad_download = false, failure = false, curl_missing = false;
  for (int32_t i = 0; i < count && !curl_missing; ++i) {
    char normal[COVER_SERIAL_SIZE];
    if (!serials[i] || !normalize_disc_serial(serials[i], normal) || repeats_earlier(serials, i, normal)) continue;
    char url[COVER_URL_SIZE];
    if (!expand_cover_url(url_template, normal, url, sizeof url)) continue;
    ::unlink(temp);
    const int32_t result = fetch(user, url, temp);
    ++attempts;
    if (result == COVER_DOWNLOAD_OK) {
      if (probe_cover_picture(temp, nullptr, nullptr)) {
        if (!move_into_place(temp, destination)) {
          ::unlink(temp);
          return COVER_FETCH_UNSAVABLE;
        }
        if (serial_out) std::memcpy(serial_out, normal, sizeof normal);
        return COVER_FETCH_SAVED;
      }
      bad_download = true;
    } else if (result == COVER_DOWNLOAD_NO_CURL) {
      curl_missing = true;
    } else if (result != COVER_DOWNLOAD_NOT_FOUND) {
      failure = true;
    }
    ::unlink(temp);
  }
  if (attempts == 0) return COVER_FETCH_NO_SERIAL;
  if (bad_download) return COVER_FETCH_NOT_A_PICTURE;
  if (failure) return COVER_FETCH_FAILED;
  if (curl_missing) return COVER_FETCH_NO_CURL;
  return COVER_FETCH_NOT_FOUND;
}
