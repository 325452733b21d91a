/*
 * Turns a patch and a source image, both in memory, into a new heap image. The runtime and the
 * launcher applier share the byte readers, the growing Image and the loop over BPS actions, but
 * each does its own checks around them. For IPS, the runtime side tests every record against the
 * caller's limit while writing, whereas the launcher side walks the records once to measure the
 * result and again to write it. For BPS, both check sizes and checksums before the actions run and
 * the result's checksum afterwards. Nothing is kept between calls, and a failed call frees what it
 * built.
 */
#include "replay/patch.h"

#include <stdlib.h>
#include <string.h>

#include "runtime/checksum/checksum.h"

/* ---- shared readers ---- */

static uint32_t be(const uint8_t* p, int n) {
  /* Reads n bytes, highest first: 00 01 2C with n = 3 gives 300. The result has 32 bits, so n may
     be 4 at most. */
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | p[i];
  return v;
}

/* Checksums in a BPS footer are stored lowest byte first. Each byte is widened before its shift,
   because p[3] << 24 on a plain int could overflow into the sign. */
static uint32_t le32(const uint8_t* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

/* A BPS number from *pos, not reaching end. max_bytes 0: no byte limit, but
 * a value that leaves 64 bits fails. 1 on success. */
static int bps_number(const uint8_t* p, size_t end, size_t* pos, int max_bytes, uint64_t* out) {
  /* Each byte carries seven bits, lowest group first, and a set high bit marks the last one. After
     a byte that is not the last, the new weight is added as well, so a longer encoding starts
     where the shorter ones end: 7F 80 is 127 + 128 + 0 = 255, and 00 81 is 0 + 128 + 128 = 256. */
  uint64_t value = 0, weight = 1;
  for (int count = 1;; ++count) {
    if (*pos >= end) return 0;
    if (max_bytes && count > max_bytes) return 0;
    const uint8_t b = p[(*pos)++];
    const uint64_t part = (uint64_t)(b & 0x7F);
    /* Dividing tests whether part * weight still fits on top of value without computing a product
       that could wrap. */
    if (weight && part > (UINT64_MAX - value) / weight) return 0;
    value += part * weight;
    if (b & 0x80) break;
    if (weight > UINT64_MAX / 128) return 0;
    weight *= 128;
    if (value > UINT64_MAX - weight) return 0;
    value += weight;
  }
  *out = value;
  return 1;
}

/* A growing image: doubling from a start size, zero-filled, at most limit
 * bytes (0: none). */
typedef struct Image {
  /* length is the part in use and capacity the part allocated. Bytes between the two stay zero,
     which is why a record written past the end leaves zeros in the gap. */
  uint8_t* bytes;
  size_t length, capacity, limit;
} Image;

static int image_reserve(Image* im, size_t need, size_t start) {
  if (need <= im->capacity) return 1;
  size_t cap = im->capacity ? im->capacity : start;
  while (cap < need) cap = cap > SIZE_MAX / 2 ? SIZE_MAX : cap * 2;
  /* The limit only trims the doubling; need wins over it, so callers check the limit themselves.
     From 32768, a need of 100000 doubles to 131072, and a limit of 120000 cuts that to 120000. */
  if (im->limit && cap > im->limit) cap = im->limit;
  if (cap < need) cap = need;
  /* The result goes into its own variable because a failed realloc leaves the old block allocated,
     and the caller still has to free it through im->bytes. */
  uint8_t* grown = realloc(im->bytes, cap);
  if (!grown) return 0;
  memset(grown + im->capacity, 0, cap - im->capacity);
  im->bytes = grown;
  im->capacity = cap;
  return 1;
}

/* Copies the bytes at offset, growing the image (zeros in any gap). */
static int image_put(Image* im, uint64_t offset, const uint8_t* data, uint8_t fill, uint64_t n, size_t start) {
  /* Offsets here come from at most four bytes and sizes from two, so this 64-bit sum cannot wrap;
     the test against SIZE_MAX matters where size_t is narrower. */
  const uint64_t end = offset + n;
  if (end > SIZE_MAX || !image_reserve(im, (size_t)end, start)) return 0;
  /* A null data pointer selects a run of the fill byte. */
  if (data)
    memcpy(im->bytes + offset, data, (size_t)n);
  else
    memset(im->bytes + offset, fill, (size_t)n);
  /* A record that lies inside the image leaves its length alone. */
  if (end > im->length) im->length = (size_t)end;
  return 1;
}

static int finish(Image* im, uint8_t** out, size_t* out_length) {
  /* Ownership passes to the caller here. An image without a buffer gets one byte, so that success
     comes with a non-null pointer even at length 0. */
  if (!im->bytes) {
    im->bytes = malloc(1);
    if (!im->bytes) return 0;
  }
  *out = im->bytes;
  *out_length = im->length;
  return 1;
}

/* ---- the runtime applier ---- */

int rom_patch_kind(const uint8_t* patch, size_t length) {
  if (!patch) return 0;
  /* The minimum lengths carry the appliers' arithmetic: 8 covers "PATCH" and "EOF", 16 covers
     "BPS1" and the 12-byte footer, so len - 5, len - 4 and len - 12 cannot wrap below zero. */
  if (length >= 8 && memcmp(patch, "PATCH", 5) == 0) return 1;
  if (length >= 16 && memcmp(patch, "BPS1", 4) == 0) return 2;
  return 0;
}

const char* rom_patch_result_name(int code) {
  switch (code) {
    case ROM_PATCH_OK: return "ok";
    case ROM_PATCH_INVALID: return "patch is not a valid IPS or BPS file";
    case ROM_PATCH_WRONG_SOURCE: return "patch was made for a different source ROM";
    case ROM_PATCH_BAD_RESULT: return "patched result failed its own checksum";
    case ROM_PATCH_TOO_LARGE: return "patched result exceeds the size limit";
    case ROM_PATCH_NO_MEMORY: return "out of memory";
    default: return "unknown patch error";
  }
}

enum { kRuntimeStart = 32768 };

static RomPatchResult runtime_ips(const uint8_t* src, size_t src_len, const uint8_t* p, size_t len, size_t limit,
                                  Image* im) {
  if (src_len > limit) return ROM_PATCH_TOO_LARGE;
  /* An empty source still reserves one byte, so im->bytes is set from here on. */
  if (!image_reserve(im, src_len ? src_len : 1, kRuntimeStart)) return ROM_PATCH_NO_MEMORY;
  if (src_len) memcpy(im->bytes, src, src_len);
  im->length = src_len;
  size_t pos = 5;
  /* pos never passes len, because each step forward is preceded by a check of the bytes left; the
     subtraction relies on that. */
  while (len - pos >= 3) {
    /* The marker is looked for before an offset is read, so a record at offset 0x454F46, whose
       bytes spell "EOF", is taken as the end. */
    if (memcmp(p + pos, "EOF", 3) == 0) {
      const size_t rest = len - pos - 3;
      /* Three bytes after the marker are a final length. It can shorten the image but not extend
         it; any other number of trailing bytes makes the patch invalid. */
      if (rest == 3) {
        const uint32_t cut = be(p + pos + 3, 3);
        if (cut < im->length) im->length = cut;
        return ROM_PATCH_OK;
      }
      return rest == 0 ? ROM_PATCH_OK : ROM_PATCH_INVALID;
    }
    if (len - pos < 5) return ROM_PATCH_INVALID;
    const uint64_t offset = be(p + pos, 3);
    const uint32_t n = be(p + pos + 3, 2);
    pos += 5;
    /* A nonzero size is followed by that many literal bytes. Size 0 introduces a run: a two-byte
       count and one fill byte. */
    if (n > 0) {
      if (len - pos < n) return ROM_PATCH_INVALID;
      /* The limit has to be tested before image_put, which would grow past it if the record needed
         that. */
      if (offset + n > limit) return ROM_PATCH_TOO_LARGE;
      if (!image_put(im, offset, p + pos, 0, n, kRuntimeStart)) return ROM_PATCH_NO_MEMORY;
      pos += n;
    } else {
      if (len - pos < 3) return ROM_PATCH_INVALID;
      const uint32_t run = be(p + pos, 2);
      const uint8_t fill = p[pos + 2];
      pos += 3;
      if (run == 0) return ROM_PATCH_INVALID;
      if (offset + run > limit) return ROM_PATCH_TOO_LARGE;
      if (!image_put(im, offset, NULL, fill, run, kRuntimeStart)) return ROM_PATCH_NO_MEMORY;
    }
  }
  return ROM_PATCH_INVALID; /* no "EOF" */
}

/* The actions of a BPS patch from pos up to the footer, into out of
 * target_size bytes. Shared by both appliers: the runtime one stops at the
 * footer, the launcher one when the output is full. 1 when they stayed in
 * bounds; *out_pos and *patch_pos tell where they ended. */
static int bps_actions(const uint8_t* src, size_t src_len, const uint8_t* p, size_t footer, size_t* patch_pos,
                       uint8_t* out, uint64_t target_size, int max_bytes, int until_full, uint64_t* out_pos) {
  /* Each action number holds the kind in its low two bits and the length minus one above them: 29
     is kind 1 with length 7 + 1 = 8, so eight bytes come straight from the patch. The two cursors
     live across actions, since kinds 2 and 3 give their positions relative to where the last such
     copy ended. */
  size_t pos = *patch_pos;
  uint64_t o = 0;
  int64_t src_cur = 0, tgt_cur = 0;
  while (until_full ? o < target_size : pos < footer) {
    uint64_t x;
    if (!bps_number(p, footer, &pos, max_bytes, &x)) return 0;
    const uint64_t n = (x >> 2) + 1;
    /* o never exceeds target_size, so the subtraction holds, and the copies below need no further
       check on the output side. */
    if (n == 0 || n > target_size - o) return 0;
    switch (x & 3) {
      /* Kind 0 copies from the source at the same position as the output, so it leaves both
         cursors untouched. */
      case 0:
        if (o + n > src_len) return 0;
        memcpy(out + o, src + o, (size_t)n);
        break;
      case 1:
        if (n > footer - pos) return 0;
        memcpy(out + o, p + pos, (size_t)n);
        pos += (size_t)n;
        break;
      default: {
        uint64_t d;
        if (!bps_number(p, footer, &pos, max_bytes, &d)) return 0;
        /* The low bit of the number is the sign and the rest is the distance: 7 moves the cursor
           back by 3, and 6 moves it forward by 3. */
        const uint64_t step = d >> 1;
        if (step > (uint64_t)INT64_MAX) return 0;
        int64_t* cur = (x & 3) == 2 ? &src_cur : &tgt_cur;
        if (d & 1) {
          if ((int64_t)step > *cur) return 0; /* below 0 */
          *cur -= (int64_t)step;
        } else {
          if ((int64_t)step > INT64_MAX - *cur) return 0;
          *cur += (int64_t)step;
        }
        if ((x & 3) == 2) {
          if ((uint64_t)*cur > src_len || n > src_len - (uint64_t)*cur) return 0;
          memcpy(out + o, src + *cur, (size_t)n);
        } else {
          /* A copy from the output may start only at a byte already written. */
          if ((uint64_t)*cur >= o) return 0;
          /* The copy runs byte by byte because the ranges may overlap: with the cursor at o - 1
             and n = 5, the last byte is repeated five times. memcpy has no defined result there. */
          for (uint64_t i = 0; i < n; ++i) out[o + i] = out[(uint64_t)*cur + i];
        }
        if ((int64_t)n > INT64_MAX - *cur) return 0;
        *cur += (int64_t)n;
      }
    }
    o += n;
  }
  *patch_pos = pos;
  *out_pos = o;
  return 1;
}

static RomPatchResult runtime_bps(const uint8_t* src, size_t src_len, const uint8_t* p, size_t len, size_t limit,
                                  Image* im) {
  /* The last four bytes are the checksum of everything before them. Testing it first rejects a
     damaged patch before its numbers are read. */
  if (crc32_buffer(p, len - 4) != le32(p + len - 4)) return ROM_PATCH_INVALID;
  /* The 12-byte footer holds three checksums: source, result, then the patch itself. */
  const size_t footer = len - 12;
  size_t pos = 4;
  uint64_t source_size, target_size, meta;
  if (!bps_number(p, footer, &pos, 9, &source_size) || !bps_number(p, footer, &pos, 9, &target_size) ||
      !bps_number(p, footer, &pos, 9, &meta) || meta > footer - pos)
    return ROM_PATCH_INVALID;
  pos += (size_t)meta;
  /* The size comparison comes first, so a source of the wrong length is refused without a checksum
     pass over it. */
  if (source_size != src_len || crc32_buffer(src, src_len) != le32(p + footer)) return ROM_PATCH_WRONG_SOURCE;
  if (target_size > limit) return ROM_PATCH_TOO_LARGE;
  /* One byte is requested for an empty result, because calloc(0) may return null and would look
     like a lack of memory. */
  im->bytes = calloc(target_size ? (size_t)target_size : 1, 1);
  if (!im->bytes) return ROM_PATCH_NO_MEMORY;
  im->capacity = im->length = (size_t)target_size;
  uint64_t o = 0;
  /* This loop ends at the footer, so actions that stay in bounds can still leave the output short;
     o shows whether it was filled. */
  if (!bps_actions(src, src_len, p, footer, &pos, im->bytes, target_size, 9, 0, &o) || o != target_size)
    return ROM_PATCH_INVALID;
  if (crc32_buffer(im->bytes, im->length) != le32(p + footer + 4)) return ROM_PATCH_BAD_RESULT;
  return ROM_PATCH_OK;
}

RomPatchResult rom_patch_apply(const uint8_t* source, size_t source_length, const uint8_t* patch,
                               size_t patch_length, size_t size_limit, uint8_t** out_image, size_t* out_length) {
  /* Both outputs are cleared before the arguments are judged, so a caller that passes them finds
     null and 0 after every failure. */
  if (out_image) *out_image = NULL;
  if (out_length) *out_length = 0;
  if (!out_length || !source || !patch || !out_image || size_limit == 0) return ROM_PATCH_INVALID;
  Image im = {NULL, 0, 0, size_limit};
  RomPatchResult r;
  switch (rom_patch_kind(patch, patch_length)) {
    case 1: r = runtime_ips(source, source_length, patch, patch_length, size_limit, &im); break;
    case 2: r = runtime_bps(source, source_length, patch, patch_length, size_limit, &im); break;
    default: r = ROM_PATCH_INVALID;
  }
  if (r == ROM_PATCH_OK && !finish(&im, out_image, out_length)) r = ROM_PATCH_NO_MEMORY;
  /* The helpers return without cleaning up, and a partly built image is released here for each
     kind of failure. */
  if (r != ROM_PATCH_OK) free(im.bytes);
  return r;
}

/* ---- the launcher applier ---- */

int patch_kind(const uint8_t* patch, size_t length) {
  if (!patch || length < 4) return 0;
  if (length >= 5 && memcmp(patch, "PATCH", 5) == 0) return 1;
  if (length >= 5 && memcmp(patch, "IPS32", 5) == 0) return 2;
  if (memcmp(patch, "BPS1", 4) == 0) return 3;
  return 0;
}

static bool launcher_args_ok(const uint8_t* source, size_t source_length, uint8_t** out, size_t* out_length) {
  /* A null source is accepted when its length is 0; the runtime applier refuses it. */
  return out && out_length && (source || source_length == 0);
}

/* Walks the records of an IPS or IPS32 patch (kind 1 or 2) from offset 5:
 * with an image, writes them; without, only finds where the furthest one
 * ends (*furthest, at least its start value). 1 when every record is whole. */
static int ips_walk(const uint8_t* p, size_t len, int kind, Image* im, size_t start, uint64_t* furthest) {
  /* The two formats differ in the width of the offset and in the marker, which is as wide as the
     offset field. IPS32 uses four bytes and "EEOF". */
  const size_t field = kind == 1 ? 3 : 4;
  const char* marker = kind == 1 ? "EOF" : "EEOF";
  size_t pos = 5;
  /* The walk also ends with success when fewer bytes than one field remain, so the marker is not
     required here as it is in runtime_ips. */
  while (len - pos >= field && memcmp(p + pos, marker, field) != 0) {
    const uint64_t offset = be(p + pos, (int)field);
    pos += field;
    if (len - pos < 2) return 0;
    const uint32_t n = be(p + pos, 2);
    pos += 2;
    uint64_t size = n;
    if (n > 0) {
      if (len - pos < n || (im && !image_put(im, offset, p + pos, 0, n, start))) return 0;
      pos += n;
    } else {
      if (len - pos < 3) return 0;
      size = be(p + pos, 2);
      const uint8_t fill = p[pos + 2];
      pos += 3;
      /* A run of length 0 is passed over and does not count towards the furthest end, whereas the
         runtime applier calls such a patch invalid. */
      if (size > 0 && im && !image_put(im, offset, NULL, fill, size, start)) return 0;
    }
    if (size > 0 && offset + size > *furthest) *furthest = offset + size;
  }
  return 1;
}

static int bps_sizes(const uint8_t* p, size_t len, uint64_t* source_size, uint64_t* target_size, size_t* pos) {
  /* 19 bytes are the least a patch can have: 4 of magic, three numbers of one byte each and the
     12-byte footer. */
  if (!p || len < 19 || memcmp(p, "BPS1", 4) != 0) return 0;
  *pos = 4;
  return bps_number(p, len - 12, pos, 0, source_size) && bps_number(p, len - 12, pos, 0, target_size);
}

bool patch_target_length(size_t source_length, const uint8_t* patch, size_t patch_length, uint64_t* length) {
  if (!length) return false;
  *length = 0;
  const int kind = patch_kind(patch, patch_length);
  if (kind == 3) {
    uint64_t source_size;
    size_t pos;
    return bps_sizes(patch, patch_length, &source_size, length, &pos);
  }
  /* The least lengths are the five bytes of magic plus a marker, three bytes for IPS and four for
     IPS32. They keep len - pos in ips_walk from wrapping. */
  if (kind == 0 || patch_length < (kind == 1 ? 8u : 9u)) return false;
  *length = source_length;
  /* The walk starts from the source length and can only raise it. A source of 1000 bytes with a
     record ending at 1200 gives 1200; one ending at 900 gives 1000. */
  return ips_walk(patch, patch_length, kind, NULL, 0, length);
}

bool apply_ips_patch(const uint8_t* source, size_t source_length, const uint8_t* p, size_t len, uint8_t** out,
                     size_t* out_length) {
  if (!launcher_args_ok(source, source_length, out, out_length)) return false;
  const int kind = patch_kind(p, len);
  if (kind != 1 && kind != 2) return false;
  /* The whole result's size is known before anything is made, so a patch
   * that reaches past any cartridge costs nothing. */
  uint64_t target;
  if (!patch_target_length(source_length, p, len, &target) || target > PATCH_TARGET_LIMIT) return false;
  const size_t start = source_length ? source_length : 4096;
  /* The limit becomes the measured size, or 1 for an empty result so that it is not read as "no
     limit". */
  Image im = {NULL, 0, 0, target ? (size_t)target : 1};
  /* Reserving the measured size in one step leaves image_put nothing to grow during the second
     walk. */
  if (!image_reserve(&im, (size_t)im.limit, start)) return false;
  if (source_length) memcpy(im.bytes, source, source_length);
  im.length = source_length;
  /* ips_walk needs somewhere to report the furthest end; the length was measured above, so this
     value is not used. */
  uint64_t furthest = 0;
  if (ips_walk(p, len, kind, &im, start, &furthest) && finish(&im, out, out_length)) return true;
  free(im.bytes);
  return false;
}

bool apply_bps_patch(const uint8_t* source, size_t source_length, const uint8_t* p, size_t len, uint8_t** out,
                     size_t* out_length) {
  if (!launcher_args_ok(source, source_length, out, out_length)) return false;
  uint64_t source_size, target_size;
  size_t pos;
  /* An oversized result is refused from the declared size, ahead of the checksums and the
     allocation. */
  if (!bps_sizes(p, len, &source_size, &target_size, &pos) || target_size > PATCH_TARGET_LIMIT) return false;
  if (launcher_crc32(p, len - 4) != le32(p + len - 4)) return false;
  const size_t footer = len - 12;
  if (launcher_crc32(source, source_length) != le32(p + footer)) return false;
  uint64_t meta;
  if (!bps_number(p, footer, &pos, 0, &meta)) return false;
  if (source_size != source_length || meta > footer - pos) return false;
  pos += (size_t)meta;
  uint8_t* image = calloc(target_size ? (size_t)target_size : 1, 1);
  if (!image) return false;
  uint64_t o = 0;
  /* Here the loop stops when the output is full, so pos must also have reached the footer;
     otherwise actions left over in the patch would go unnoticed. */
  if (!bps_actions(source, source_length, p, footer, &pos, image, target_size, 0, 1, &o) || pos != footer ||
      launcher_crc32(image, (size_t)target_size) != le32(p + footer + 4)) {
    free(image);
    return false;
  }
  *out = image;
  *out_length = (size_t)target_size;
  return true;
}

bool apply_patch(const uint8_t* source, size_t source_length, const uint8_t* patch, size_t patch_length,
                 uint8_t** out_image, size_t* out_length) {
  /* Everything that is not BPS goes to the IPS applier, which turns away kinds it does not know. */
  if (patch_kind(patch, patch_length) == 3)
    return apply_bps_patch(source, source_length, patch, patch_length, out_image, out_length);
  return apply_ips_patch(source, source_length, patch, patch_length, out_image, out_length);
}
