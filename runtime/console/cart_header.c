/* The cartridge header: scoring each place a header may sit, the choice
 * among them, and the board and SRAM size it names; no machine needed. */
#include "runtime/console/cart_header.h"

#include <string.h>

#include "runtime/console/console_services.h"

static void filter_text(char* dst, const uint8_t* src, int n) {
  for (int i = 0; i < n; ++i) dst[i] = (src[i] < 32 || src[i] > 126) ? '.' : (char)src[i];
  dst[n] = 0;
}

void snes_score_header(const uint8_t* img, uint32_t len, uint32_t p, CartHeader* h) {
  memset(h, 0, sizeof *h);
  const uint8_t* b = img + p;
  h->maker = b[0x1A];
  h->headerVersion = h->maker == 0x33 ? 3 : (b[0x14] == 0 ? 2 : 1);
  filter_text(h->title, b, 21);
  h->mapSpeed = b[0x15] >> 4;
  h->mapMode = b[0x15] & 0xF;
  h->chipClass = b[0x16] >> 4;
  h->chips = b[0x16] & 0xF;
  /* The shift wraps as a 32-bit shift does. */
  h->romSize = (uint32_t)1024 << (b[0x17] & 31);
  h->sramSize = (uint32_t)1024 << (b[0x18] & 31);
  h->region = b[0x19];
  h->pal = (h->region >= 2 && h->region <= 12) || h->region == 17;
  h->version = b[0x1B];
  h->complement = (uint16_t)(b[0x1C] | b[0x1D] << 8);
  h->checksum = (uint16_t)(b[0x1E] | b[0x1F] << 8);
  if (h->headerVersion == 3) {
    filter_text(h->makerCode, b - 16, 2);
    filter_text(h->gameCode, b - 14, 4);
    h->extFlashSize = (uint32_t)1024 << (b[-4] & 31);
    h->extRamSize = (uint32_t)1024 << (b[-3] & 31);
    h->extSpecial = b[-2];
    h->subType = b[-1];
  } else if (h->headerVersion == 2) {
    h->subType = b[-1];
  }
  h->positionKind = p < 0x9000 ? 1 : 2;

  int score = 0;
  score += (h->mapSpeed == 2 || h->mapSpeed == 3) ? 5 : -4;
  score += (h->mapMode <= 3 || h->mapMode == 5) ? 5 : -2;
  score += (h->chipClass >= 6 && h->chipClass <= 13) ? -2 : 5;
  score += (h->chips <= 6 || h->chips == 9 || h->chips == 10) ? 5 : -2;
  score += h->region < 21 ? 5 : -2;
  score += (uint16_t)(h->checksum + h->complement) == 0xFFFF ? 8 : -6;
  uint16_t vector = (uint16_t)(b[0x3C] | b[0x3D] << 8);
  score += (vector & 0x8000) ? 8 : -20;
  uint64_t target = (uint64_t)(vector & 0x7FFF) + p - 0x7FC0;
  uint8_t op = 0xFF;
  if (target >= len) score -= 14;
  else op = img[target];
  if (op == 0x4C || op == 0x5C || op == 0x9C) score += 3;
  else if (op == 0x78 || op == 0x18) score += 6;
  else if (op == 0x00 || op == 0xFF || op == 0xDB) score -= 6;
  h->score = (int16_t)score;
}

static const uint32_t k_places[4] = {0x7FC0, 0x81C0, 0xFFC0, 0x101C0};

/* The examined header place with the best positive score (the first place
 * when none scores above 0): its index in k_places. */
int cart_header_choose(const uint8_t* image, uint32_t length, CartHeader* out) {
  const bool examined[4] = {true, length > 33279, length > 65535, length > 66047};
  CartHeader cand[4];
  int best = -1;
  for (int i = 0; i < 4; ++i) {
    if (examined[i]) {
      snes_score_header(image, length, k_places[i], &cand[i]);
    } else {
      memset(&cand[i], 0, sizeof cand[i]);
      cand[i].score = -50;
    }
    if (cand[i].score > 0 && (best < 0 || cand[i].score > cand[best].score)) best = i;
  }
  if (best < 0) best = 0;
  *out = cand[best];
  return best;
}

/* The header's size byte is 1 KiB shifted left by its value; beyond the
 * largest SRAM a board's map addresses it is not a real size (and would
 * wrap or ask for gigabytes), so it is bounded there. */
uint32_t cart_header_sram_bytes(const CartHeader* h, uint8_t sram_code) {
  return (sram_code & 31) > CART_SRAM_MAX_CODE ? CART_SRAM_MAX_BYTES : h->sramSize;
}

/* The board the chosen header names; *unsupported for an NEC DSP board no
 * kind models. */
uint8_t cart_board_kind(const CartHeader* h, bool* unsupported) {
  uint8_t kind = h->positionKind;
  const uint8_t c = h->chipClass, k = h->chips, sp = h->mapSpeed, m = h->mapMode;
  *unsupported = false;
  if (c == 1) {
    kind = CART_SUPERFX;
  } else if (c == 3) {
    kind = CART_SA1;
  } else if (c == 15) {
    if (h->subType == 0x10) kind = CART_CX4;
  } else if (c == 0 && (k == 3 || k == 5)) {
    if (sp == 2 && m == 0 && k == 3) kind = CART_DSP1;
    else if (sp == 3 && m == 1 && k == 5 && strcmp(h->title, "SUPER MARIO KART     ") == 0) kind = CART_DSP1_HIROM;
    else *unsupported = true;
  }
  if (strncmp(h->title, "STAR OCEAN", 10) == 0 ||
      strncmp(h->title, "STREET FIGHTER ALPHA2", 21) == 0 ||
      strncmp(h->title, "STREET FIGHTER ZERO2", 20) == 0 ||
      (c == 4 && (k == 3 || k == 5) && h->maker == 0x33))
    kind = CART_SDD1;
  return kind;
}

/* The SRAM bytes the board gets. */
uint32_t cart_board_sram(uint8_t kind, const CartHeader* h, uint32_t header_sram) {
  const uint32_t mod = snes_mod_requested_cart_ram();
  switch (kind) {
    case CART_SUPERFX:
      if (h->headerVersion == 3 && h->extRamSize >= 1025 && h->extRamSize <= 262144) return h->extRamSize;
      return header_sram <= 1024 ? 65536 : header_sram;
    case CART_CX4: return mod;
    case CART_DSP1:
    case CART_DSP1_HIROM:
    case CART_SA1:
    case CART_SDD1: return header_sram <= 1024 ? mod : header_sram;
    default: return (h->chips == 0 || header_sram == 0) ? mod : header_sram;
  }
}

uint32_t snes_image_sram_size(const uint8_t* image, uint32_t length) {
  if (!image || length < SNES_IMAGE_MIN_BYTES) return 0;
  CartHeader h;
  const int best = cart_header_choose(image, length, &h);
  bool unsupported;
  const uint8_t kind = cart_board_kind(&h, &unsupported);
  if (unsupported) return 0;
  return cart_board_sram(kind, &h, cart_header_sram_bytes(&h, image[k_places[best] + 0x18]));
}

uint32_t cart_header_place(int index) { return k_places[index & 3]; }
