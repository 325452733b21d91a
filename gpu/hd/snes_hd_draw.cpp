// The core HD draw: pack a finished line history into the nine planes
// (uploading only VRAM snapshots and tilemap stores the caches lack), then
// run the coordinate and picture passes into the bound draw framebuffer.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gpu/presenter/gl_objects.h"
#include "gpu/hd/snes_hd_internal.h"

namespace {

// Replaces the buffer with a zeroed one and does not carry the old contents over; on failure the
// old buffer stays in place. A count of 0 still asks for one element, since calloc may return null
// for none and that would look like a failure.
template <typename T>
bool grow(T** buffer, uint64_t count) {
  T* fresh = (T*)calloc(count ? count : 1, sizeof(T));
  if (!fresh) return false;
  free(*buffer);
  *buffer = fresh;
  return true;
}

// All five line buffers and the affine rows anew, or none.
bool allocate_lines(SnesHdGpu* hd, uint32_t width, uint32_t lines, uint32_t rows) {
  // The object rows take four 16-bit values a pixel, so 256 x 224 pixels need 458752 bytes,
  // against 229376 for the native rows.
  auto* native = (uint32_t*)calloc((size_t)width * lines, 4);
  auto* overlay = (uint32_t*)calloc((size_t)width * lines, 4);
  auto* object = (uint16_t*)calloc((size_t)width * lines * 4, 2);
  auto* palette = (uint16_t*)calloc((size_t)256 * lines, 2);
  auto* metadata = (HdLineMetadata*)calloc(lines, sizeof(HdLineMetadata));
  auto* affine = (double*)calloc((size_t)rows * 4, sizeof(double));
  if (!native || !overlay || !object || !palette || !metadata || !affine) {
    free(native), free(overlay), free(object), free(palette), free(metadata), free(affine);
    return false;
  }
  // The old buffers go only after all six new ones exist. The recorded sizes change together with
  // them, because the draw compares those sizes to decide whether the buffers still fit.
  free(hd->native_rows), free(hd->overlay_rows), free(hd->object_rows), free(hd->palette_rows);
  free(hd->metadata_rows), free(hd->affine_rows);
  hd->native_rows = native, hd->overlay_rows = overlay, hd->object_rows = object;
  hd->palette_rows = palette, hd->metadata_rows = metadata, hd->affine_rows = affine;
  hd->alloc_width = width, hd->alloc_lines = lines, hd->alloc_rows = rows;
  return true;
}

// Register lines always pass and other non-affine kinds never do. A given line passes when both
// sums stay strictly below 65536: 65000 + 500 fits, 65000 + 536 does not, and a NaN fails the
// comparison too.
bool fitted(const HistoryLine& l) {
  if (l.kind == HISTORY_MODE7_REGS) return true;
  if (l.kind != HISTORY_GIVEN_AFFINE) return false;
  return std::fabs(l.given[2]) + std::fabs(l.given[6]) < 65536.0 &&
         std::fabs(l.given[3]) + std::fabs(l.given[7]) < 65536.0;
}

// Writes one row of the metadata plane: each column is one texel of four integers, uploaded as it
// lies in memory. The shaders read the values by position, so a change of order here must be made
// there as well.
void fill_metadata(HdLineMetadata* m, const HistoryLine& l, int32_t picture_layer, int32_t store_layer,
                   const HistoryStore* store, bool coordinates) {
  int32_t(*c)[4] = m->column;
  c[0][0] = l.kind, c[0][1] = picture_layer, c[0][2] = l.m7sel, c[0][3] = l.brightness;
  c[1][0] = l.affine[0], c[1][1] = l.affine[1], c[1][2] = l.affine[2], c[1][3] = l.affine[3];
  c[2][0] = l.affine[4], c[2][1] = l.affine[5], c[2][2] = l.first_column, c[2][3] = l.valid_left;
  c[3][0] = l.valid_right, c[3][1] = l.fixed_colour, c[3][2] = l.cgwsel, c[3][3] = l.cgadsub;
  // Counted from one so that 0 can mean no store; a store in slot 3 is written as 4.
  c[4][0] = store ? store_layer + 1 : 0;
  c[4][1] = store ? (int32_t)store->width : 0;
  c[4][2] = store ? (int32_t)store->height : 0;
  c[4][3] = coordinates ? 1 : 0;
  c[5][0] = l.store_column, c[5][1] = l.store_row, c[5][2] = l.flags, c[5][3] = 0;
}

// Slot choice: an identical copy is taken again; the rest take the first
// slot no snapshot of this draw holds. -1: none left.
template <typename Slot, typename Same>
int32_t choose_slot(Slot* slots, uint32_t count, uint64_t stamp, Same same) {
  // The copy is tested first because the callers' comparison reads through it. Stamping a match
  // keeps free_slot from giving the same slot away later in this draw.
  for (uint32_t i = 0; i < count; i++)
    if (slots[i].copy && same(slots[i])) {
      slots[i].stamp = stamp;
      return (int32_t)i;
    }
  return -1;
}
template <typename Slot>
int32_t free_slot(Slot* slots, uint32_t count, uint64_t stamp) {
  // Takes the first slot by index that this draw has not stamped, even if it holds a copy from an
  // earlier draw. The old copy and key stay until the upload overwrites them.
  for (uint32_t i = 0; i < count; i++)
    if (slots[i].stamp != stamp) {
      slots[i].stamp = stamp;
      return (int32_t)i;
    }
  return -1;
}

// A leftover scissor, depth or cull setting could drop parts of the full-viewport triangle, and
// blending, a colour mask or sRGB encoding would change the values written.
void disable_fixed_state() {
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_FRAMEBUFFER_SRGB);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// The program must be the current one. A name the linker dropped has location -1, which GL ignores
// without an error.
void set_int(GLuint program, const char* name, GLint v) { glUniform1i(glGetUniformLocation(program, name), v); }

bool g_inject_error = false;

// In the order of the plane indices: entry i names the sampler for plane i, which is bound to
// texture unit i.
const char* const kSamplers[kHdPlanes] = {"native_plane", "object_plane", "palette_plane", "metadata", "picture",
                                          "tilemaps", "affine_plane", "overlay_plane", "coordinate_plane"};

}  // namespace

void snes_hd_inject_pass_error() { g_inject_error = true; }

// Reading the flag also clears it, so one injection reaches one draw.
bool hd_take_injected_error() {
  const bool armed = g_inject_error;
  g_inject_error = false;
  return armed;
}

// Plane i belongs to unit i, which is left as the active unit, so texture calls right after this
// act on that plane.
extern "C" void snes_hd_bind_plane(SnesHdGpu* hd, int i) {
  glActiveTexture(GL_TEXTURE0 + i);
  glBindTexture(i == HD_PICTURE || i == HD_TILEMAPS ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D, hd->plane[i]);
}

// For the two-dimensional planes only. Storage is made again when the size differs from the
// recorded one; otherwise the texels are replaced in place, which relies on each plane keeping one
// internal format. Data is a client pointer, so no unpack buffer may be bound.
extern "C" void snes_hd_upload_plane(SnesHdGpu* hd, int i, GLint internal, uint32_t w, uint32_t h, GLenum format,
                                     GLenum type, const void* data) {
  snes_hd_bind_plane(hd, i);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  if (hd->plane_width[i] != w || hd->plane_height[i] != h) {
    glTexImage2D(GL_TEXTURE_2D, 0, internal, (GLsizei)w, (GLsizei)h, 0, format, type, data);
    hd->plane_width[i] = w, hd->plane_height[i] = h;
  } else {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, (GLsizei)w, (GLsizei)h, format, type, data);
  }
}

extern "C" bool snes_hd_draw_raster(SnesHdGpu* hd, LineHistory* history, uint32_t R, uint32_t W, uint32_t H,
                                    const uint32_t* native, uint64_t native_stride, const uint32_t* overlay,
                                    uint64_t overlay_stride, uint32_t S) {
  LineHistoryView view;
  // The error flag is set by a GL error at the end of an earlier draw, and from then on every draw
  // is refused here.
  if (!hd || hd->error || !history_describe(history, &view)) return false;
  if (R < 1 || R > 256 || W == 0 || H == 0 || (W > H ? W : H) > hd->max_texture) return false;
  if (S < 1) S = 1;
  if (view.snapshot_count > hd->source_layers) return false;
  const uint32_t width = view.width, lines = view.lines;
  // Strides are in bytes and pixels take 4, so a 256-pixel line needs a stride of at least 1024.
  if ((native && native_stride < (uint64_t)width * 4) || (overlay && overlay_stride < (uint64_t)width * 4))
    return false;
  // A single affine line is enough to send the whole picture through the affine program.
  bool affine = false;
  for (uint32_t k = 0; k < lines; k++)
    affine |= view.line[k].kind == HISTORY_GIVEN_AFFINE || view.line[k].kind == HISTORY_MODE7_REGS;
  if (affine && !hd->affine_program) return false;

  // Line buffers follow the history's size; the affine rows the output's.
  if (width != hd->alloc_width || lines != hd->alloc_lines) {
    if (!allocate_lines(hd, width, lines, H)) return false;
  } else if (H != hd->alloc_rows) {
    // Only the output height changed, so the line buffers keep their size and the affine rows
    // alone are replaced.
    if (!grow(&hd->affine_rows, (uint64_t)H * 4)) return false;
    hd->alloc_rows = H;
  }
  for (uint32_t j = 0; j < H; j++) {
    double* row = hd->affine_rows + (size_t)j * 4;
    // Rows without an affine line keep zeros; the buffer is reused between draws and would
    // otherwise show the last history's values.
    row[0] = row[1] = row[2] = row[3] = 0.0;
    const uint32_t K = hd_source_row(j, R, S, lines, H);
    Mode7LineAffine a;
    if (history_affine_at(history, K / R, (double)(K % R) / R, &a))
      row[0] = a.uStart, row[1] = a.vStart, row[2] = a.uStep, row[3] = a.vStep;
  }

  snes_hd_read_stats(hd, false, nullptr);
  // Increased before use, so the first draw has stamp 1 and the zero stamps of unused slots count
  // as free.
  const uint64_t stamp = ++hd->draw_stamp;

  int32_t snapshot_slot[HISTORY_MAX_SNAPSHOTS];
  bool snapshot_same[HISTORY_MAX_SNAPSHOTS] = {};
  // All matches are claimed before any missing snapshot gets a slot. In a single pass, a new
  // snapshot could take slot 0 although a later one in the same history still matches the copy
  // there, forcing an upload that was not needed.
  for (uint32_t i = 0; i < view.snapshot_count; i++) {
    const HistorySnapshot* s = view.snapshot[i];
    snapshot_slot[i] = choose_slot(hd->snapshots, hd->source_layers, stamp, [&](const HdSnapshotSlot& slot) {
      // The hash rules out most slots cheaply; the byte comparison decides, because different
      // contents can share a hash.
      return slot.key == s->hash && memcmp(slot.copy, s->vram, HISTORY_VRAM_BYTES) == 0;
    });
    snapshot_same[i] = snapshot_slot[i] >= 0;
  }
  // Snapshots still at -1 take over unstamped slots. Two equal new snapshots get a slot each, as
  // neither had a copy to match.
  for (uint32_t i = 0; i < view.snapshot_count; i++)
    if (snapshot_slot[i] < 0 && (snapshot_slot[i] = free_slot(hd->snapshots, hd->source_layers, stamp)) < 0)
      return false;
  int32_t store_slot[HISTORY_MAX_STORES];
  bool store_same[HISTORY_MAX_STORES] = {};
  for (uint32_t i = 0; i < view.store_count; i++) {
    const HistoryStore* s = view.store[i];
    // A missing store keeps -1, and the later loops skip it by testing the store pointer.
    store_slot[i] = -1;
    if (!s) continue;
    store_slot[i] = choose_slot(hd->stores, kHdStoreSlots, stamp, [&](const HdStoreSlot& slot) {
      return slot.key == s->hash && slot.width == s->width && slot.height == s->height &&
             memcmp(slot.copy, s->tiles, (size_t)s->width * s->height) == 0;
    });
    store_same[i] = store_slot[i] >= 0;
  }
  for (uint32_t i = 0; i < view.store_count; i++)
    if (view.store[i] && store_slot[i] < 0 && (store_slot[i] = free_slot(hd->stores, kHdStoreSlots, stamp)) < 0)
      return false;

  // Lines that pass fitted() are marked in the metadata only up to scale 64 and only when an
  // affine program exists.
  const bool coordinates_wanted = hd->affine_program && R <= 64;
  for (uint32_t k = 0; k < lines; k++) {
    const HistoryLine& l = view.line[k];
    // A picture given by the caller takes the place of the colours kept in the history, and the
    // overlay below works the same way. The stride may be wider than the line, so each row is
    // copied alone and the buffer ends up tightly packed.
    const uint32_t* src = native ? (const uint32_t*)((const uint8_t*)native + k * native_stride) : l.colour;
    memcpy(hd->native_rows + (size_t)k * width, src, (size_t)width * 4);
    const uint32_t* ov = overlay ? (const uint32_t*)((const uint8_t*)overlay + k * overlay_stride) : l.overlay;
    memcpy(hd->overlay_rows + (size_t)k * width, ov, (size_t)width * 4);
    memcpy(hd->palette_rows + (size_t)k * 256, l.cgram, 512);
    uint16_t* object = hd->object_rows + (size_t)k * width * 4;
    for (uint32_t x = 0; x < width; x++) {
      // Four separate arrays become the four channels of one texel, so a single fetch in the
      // shader gets them all.
      object[x * 4 + 0] = l.obj[x];
      object[x * 4 + 1] = l.obj_colour[x];
      object[x * 4 + 2] = l.plane[x];
      object[x * 4 + 3] = l.keep[x];
    }
    const bool native_line = l.kind == HISTORY_DRAWN;
    // Drawn lines and lines whose snapshot index is out of range get layer 0.
    const int32_t picture_layer = !native_line && l.snapshot < view.snapshot_count ? snapshot_slot[l.snapshot] : 0;
    // The line's store number counts from one: 0 means none, 1 is view.store[0], and a number
    // above the count is treated as none.
    const HistoryStore* store = l.store && l.store <= view.store_count ? view.store[l.store - 1] : nullptr;
    fill_metadata(&hd->metadata_rows[k], l, picture_layer, store ? store_slot[l.store - 1] : 0, store,
                  coordinates_wanted && fitted(l));
  }

  // Without the double-precision programs the coordinates are worked out here in doubles and
  // uploaded; otherwise the coordinate pass fills the same plane on the GPU.
  const bool cpu_plane = affine && !hd->fp64;
  if (cpu_plane) {
    // One entry more than the width, because hd_coordinate_row also writes the position after the
    // last pixel. A width of 256 and 896 rows need 257 * 896 * 4 = 921088 integers.
    const uint64_t entries = (uint64_t)(width + 1) * H * 4;
    // The buffer only grows, and the capacity is recorded after success, so a failed allocation
    // leaves the pair matching.
    if (hd->cpu_coordinate_capacity < entries) {
      if (!grow(&hd->cpu_coordinates, entries)) return false;
      hd->cpu_coordinate_capacity = entries;
    }
    if (hd->affine_float_capacity < (uint64_t)H * 8) {
      if (!grow(&hd->affine_float_rows, (uint64_t)H * 8)) return false;
      hd->affine_float_capacity = (uint64_t)H * 8;
    }
    for (uint32_t j = 0; j < H; j++) {
      const uint32_t N = hd_source_row(j, R, S, lines, H) / R;
      // An output row beyond the last line has no line to ask and starts at column 0.
      const int32_t x0 = N < lines ? view.line[N].first_column : 0;
      const double* a = hd->affine_rows + (size_t)j * 4;
      float* f = hd->affine_float_rows + (size_t)j * 8;
      // Four floats and four zeros fill the same 32 bytes as four doubles, so both forms fit one
      // plane layout.
      for (int c = 0; c < 4; c++) f[c] = (float)a[c], f[c + 4] = 0.0f;
      hd_coordinate_row(a[0], a[1], a[2], a[3], x0, width, hd->cpu_coordinates + (size_t)j * (width + 1) * 4);
    }
  }

  GlStateSnapshot state;
  // From here on every return has to restore the saved state first.
  gl_state_save(&state);
  glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  // Four sets of three queries take turns: before the uploads, after them and after the passes.
  // With 5 frames rendered the set is 1, which uses queries 3, 4 and 5.
  const uint32_t slot = (uint32_t)(hd->frames_rendered % 4);
  if (hd->timers) glQueryCounter(hd->queries[slot * 3], GL_TIMESTAMP);

  uint64_t bytes = 0;
  snes_hd_bind_plane(hd, HD_PICTURE);
  for (uint32_t i = 0; i < view.snapshot_count; i++) {
    if (snapshot_same[i]) continue;
    HdSnapshotSlot& s = hd->snapshots[snapshot_slot[i]];
    // Allocated on first use and then kept, since each snapshot has the same size.
    if (!s.copy && !(s.copy = (uint8_t*)malloc(HISTORY_VRAM_BYTES))) {
      gl_state_restore(&state);
      return false;
    }
    // The copy and its key must describe what the texture layer holds, because a later draw skips
    // the upload when they match.
    memcpy(s.copy, view.snapshot[i]->vram, HISTORY_VRAM_BYTES);
    s.key = view.snapshot[i]->hash;
    glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, snapshot_slot[i], 256, 128, 1, GL_RED_INTEGER, GL_UNSIGNED_SHORT,
                    s.copy);
    bytes += HISTORY_VRAM_BYTES;
  }
  snes_hd_bind_plane(hd, HD_TILEMAPS);
  for (uint32_t i = 0; i < view.store_count; i++) {
    if (!view.store[i] || store_same[i]) continue;
    const HistoryStore* src = view.store[i];
    HdStoreSlot& s = hd->stores[store_slot[i]];
    // Allocated at the full store size whatever this store needs, so that the slot can take a
    // larger one later.
    if (!s.copy && !(s.copy = (uint8_t*)malloc(HISTORY_STORE_BYTES))) {
      gl_state_restore(&state);
      return false;
    }
    const size_t size = (size_t)src->width * src->height;
    memcpy(s.copy, src->tiles, size);
    s.key = src->hash, s.width = src->width, s.height = src->height;
    // Replaces only the corner this store covers; the rest of the layer keeps older tiles, and the
    // width and height in the metadata tell the shader where the store ends.
    glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, store_slot[i], (GLsizei)src->width, (GLsizei)src->height, 1,
                    GL_RED_INTEGER, GL_UNSIGNED_BYTE, s.copy);
    bytes += size;
  }

  snes_hd_upload_plane(hd, HD_NATIVE, GL_R32UI, width, lines, GL_RED_INTEGER, GL_UNSIGNED_INT, hd->native_rows);
  snes_hd_upload_plane(hd, HD_OBJECT, GL_RGBA16UI, width, lines, GL_RGBA_INTEGER, GL_UNSIGNED_SHORT, hd->object_rows);
  snes_hd_upload_plane(hd, HD_PALETTE, GL_R16UI, 256, lines, GL_RED_INTEGER, GL_UNSIGNED_SHORT, hd->palette_rows);
  snes_hd_upload_plane(hd, HD_METADATA, GL_RGBA32I, kHdMetadataColumns, lines, GL_RGBA_INTEGER, GL_INT,
                       hd->metadata_rows);
  // Two texels of four 32-bit integers are 32 bytes a row: four doubles, or the eight floats of
  // the CPU path. The raw bits travel as integers and no conversion takes place.
  snes_hd_upload_plane(hd, HD_AFFINE, GL_RGBA32UI, 2, H, GL_RGBA_INTEGER, GL_UNSIGNED_INT,
                       cpu_plane ? (const void*)hd->affine_float_rows : (const void*)hd->affine_rows);
  snes_hd_upload_plane(hd, HD_OVERLAY, GL_R32UI, width, lines, GL_RED_INTEGER, GL_UNSIGNED_INT, hd->overlay_rows);
  bytes += hd_plane_bytes(width, lines, H);
  if (hd->timers) glQueryCounter(hd->queries[slot * 3 + 1], GL_TIMESTAMP);

  // Passes.
  glBindVertexArray(hd->vertex_array);
  disable_fixed_state();
  // A core context refuses a name glGenTextures never gave.
  if (hd_take_injected_error()) glBindTexture(GL_TEXTURE_2D, 0x7FFFFFF0u);
  if (affine && hd->fp64) {
    snes_hd_bind_plane(hd, HD_COORDINATE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // The pass below writes every texel, so storage is only made when the size changes and no data
    // is uploaded.
    if (hd->plane_width[HD_COORDINATE] != width + 1 || hd->plane_height[HD_COORDINATE] != H) {
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32I, (GLsizei)(width + 1), (GLsizei)H, 0, GL_RGBA_INTEGER, GL_INT,
                   nullptr);
      hd->plane_width[HD_COORDINATE] = width + 1, hd->plane_height[HD_COORDINATE] = H;
    }
    if (!hd->coordinate_framebuffer) hd->coordinate_framebuffer = gpu_gl_new(GPU_GL_FRAMEBUFFER);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, hd->coordinate_framebuffer);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, hd->plane[HD_COORDINATE], 0);
    // Integer targets of this size may be refused; drawing anyway would raise a GL error, which
    // would turn the renderer off for good instead of failing this one draw.
    if (glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      gl_state_restore(&state);
      return false;
    }
    const GLuint cp = hd->coordinate_program;
    glUseProgram(cp);
    snes_hd_bind_plane(hd, HD_METADATA);
    snes_hd_bind_plane(hd, HD_AFFINE);
    set_int(cp, "metadata", HD_METADATA);
    set_int(cp, "affine_plane", HD_AFFINE);
    set_int(cp, "requested_height", (GLint)(R * lines));
    set_int(cp, "output_height", (GLint)H);
    set_int(cp, "scale", (GLint)R);
    set_int(cp, "sampling", (GLint)S);
    // One fragment for each entry of the plane, including the extra column.
    glViewport(0, 0, (GLsizei)(width + 1), (GLsizei)H);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    // The picture pass must land in the framebuffer the caller bound, not in the coordinate plane
    // it is about to read.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, (GLuint)state.draw_framebuffer);
  } else if (cpu_plane) {
    snes_hd_upload_plane(hd, HD_COORDINATE, GL_RGBA32I, width + 1, H, GL_RGBA_INTEGER, GL_INT, hd->cpu_coordinates);
    bytes += (uint64_t)(width + 1) * H * 16;
  }
  const GLuint program = affine ? hd->affine_program : hd->register_program;
  glUseProgram(program);
  // Every sampler needs its own unit: they start at unit 0, and GL refuses a draw in which
  // samplers of different types share a unit.
  for (int i = 0; i < kHdPlanes; i++) {
    snes_hd_bind_plane(hd, i);
    set_int(program, kSamplers[i], i);
  }
  // The full raster at scale R and the real output size are passed apart, because W and H need not
  // equal R times the native size.
  glUniform2i(glGetUniformLocation(program, "requested"), (GLint)(R * width), (GLint)(R * lines));
  glUniform2i(glGetUniformLocation(program, "output_size"), (GLint)W, (GLint)H);
  set_int(program, "scale", (GLint)R);
  set_int(program, "sampling", (GLint)S);
  glViewport(0, 0, (GLsizei)W, (GLsizei)H);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  if (hd->timers) {
    glQueryCounter(hd->queries[slot * 3 + 2], GL_TIMESTAMP);
    // Stored as slot + 1, so that 0 names no slot.
    hd->pending_slot = slot + 1;
    hd->slot_frame[slot] = hd->frames_rendered + 1;
  }

  // Collects errors from the uploads and both passes in one place, before the restore adds calls
  // of its own.
  const GLenum error = glGetError();
  gl_state_restore(&state);
  if (error != GL_NO_ERROR) {
    hd->error = true;
    fprintf(stderr, "SNES HD GPU error0x%x; native fallback\n", error);
    return false;
  }
  // Counted only on success; the query set of the next draw follows from this number.
  hd->frames_rendered++;
  hd->stats.frames = hd->frames_rendered;
  hd->stats.bytes_uploaded = bytes;
  hd->stats.raster_width = R * width, hd->stats.raster_height = R * lines;
  hd->stats.target_width = W, hd->stats.target_height = H;
  hd->stats.target_bytes = (uint64_t)W * H * 4;
  return true;
}
