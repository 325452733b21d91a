/* Downloading a disc's cover picture into the game folder: curl found on
 * PATH and run by its full path, the serial and URL-template rules, the
 * picture check, one download run over a list of serials, and the single
 * background job the cover row starts and polls. */
#ifndef QUILLON_LAUNCHER_CONTENT_COVER_FETCH_H
#define QUILLON_LAUNCHER_CONTENT_COVER_FETCH_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Status codes of a cover run (results of fetch_cover, values of
 * cover_fetch_poll). */
enum {
  COVER_FETCH_NONE = 0,
  COVER_FETCH_RUNNING = 1,
  COVER_FETCH_SAVED = 2,
  COVER_FETCH_NOT_FOUND = 3,
  COVER_FETCH_FAILED = 4,
  COVER_FETCH_NOT_A_PICTURE = 5,
  COVER_FETCH_NO_SERIAL = 6,
  COVER_FETCH_NO_CURL = 7,
  COVER_FETCH_UNSAVABLE = 8,
  COVER_FETCH_NO_TEMPLATE = 9
};

/* Results of one download. */
enum { COVER_DOWNLOAD_OK = 0, COVER_DOWNLOAD_NOT_FOUND = 1, COVER_DOWNLOAD_FAILED = 2, COVER_DOWNLOAD_NO_CURL = 3 };

/* Four upper-case letters, "-", five digits, and the NUL. */
#define COVER_SERIAL_SIZE 11
/* Templates must be shorter than this. */
#define COVER_TEMPLATE_SIZE 400
#define COVER_URL_SIZE 448
#define COVER_DESTINATION_MAX 1024
#define COVER_MAX_SERIALS 4

/* Downloads url into output_path; returns a COVER_DOWNLOAD_* result. */
typedef int32_t (*CoverFetchFn)(void* user, const char* url, const char* output_path);

/* 1 with the full path of an executable regular "curl" in an absolute PATH
 * folder written into buffer; relative and empty entries are skipped. */
int32_t find_curl_on_path(char* buffer, size_t size);
int32_t curl_available(void);
/* One HTTPS download through curl (user is ignored). */
int32_t curl_fetch(void* user, const char* url, const char* output_path);

/* "slus_012.34", "SLUS01234" and "SLUS-01234" all give "SLUS-01234"; out
 * receives COVER_SERIAL_SIZE bytes on success. */
int32_t normalize_disc_serial(const char* text, char* out);
int32_t cover_url_template_valid(const char* url_template);
/* 0 with out emptied when the template or serial is unusable or the URL
 * does not fit. */
int32_t expand_cover_url(const char* url_template, const char* serial, char* out, size_t out_size);
int32_t cover_fetch_enabled(const char* url_template, int32_t busy);

/* 1 for a PNG or JPEG file of 1 KiB..8 MiB whose header gives 64..4096
 * pixels a side; the sizes are 0 unless usable. A header walk only: no
 * pixel data is decoded. */
int32_t probe_cover_picture(const char* path, int32_t* width, int32_t* height);

/* One run: each usable serial in order until a picture is saved at
 * destination (through destination + ".part"). fetch null means curl;
 * serial_out (COVER_SERIAL_SIZE bytes or more) gets the saved serial. */
int32_t fetch_cover(const char* url_template, const char* const* serials, int32_t count, const char* destination,
                    CoverFetchFn fetch, void* user, char* serial_out);

/* The background job: 1 when a worker started; 0 while one runs. */
int32_t cover_fetch_start(const char* url_template, const char* const* serials, int32_t count,
                          const char* destination, CoverFetchFn fetch, void* user);
/* 0 idle, 1 running, else the finished run's status code; serial_out
 * (16 bytes, may be null) gets the saved serial. */
int32_t cover_fetch_poll(char* serial_out);
/* 1 once after each finished run. */
int32_t cover_fetch_take_done(void);
const char* cover_fetch_status_text(int32_t code);

#ifdef __cplusplus
}
#endif

#endif
