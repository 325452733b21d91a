; Two PPU behaviours in one picture: mosaic in mode 3 (size 4 on the 8-bpp
; BG1, whose pixel at column x and row y has colour 1 + (x & 7) + 8 (y & 1))
; and a tall sprite (OBSEL size 6, small = 16x32, solid colour 1 of palette
; 0) at X 100, Y 50. CGRAM entry i is the grey of level i; entry 129 white.
.p816
.smart -
.include "fd_common.inc"

.segment "CODE"
reset:
    boot_native
    ; Palette: 32 greys, and white for the sprite.
    stz $2121
    ldx #$0000
@grey:
    lda grey_lo,x
    sta $2122
    lda grey_hi,x
    sta $2122
    inx
    cpx #32
    bne @grey
    lda #129
    sta $2121
    lda #$FF
    sta $2122
    lda #$7F
    sta $2122
    ; BG1 map at $0000: tile 1 everywhere.
    wr $2115, $80
    ldx #$0000
    stx $2116
    ldx #$0400
@map:
    lda #$01
    sta $2118
    stz $2119
    dex
    bne @map
    ; BG1 tile 1 (8 bpp) at $1000 + 32.
    ldx #$1020
    stx $2116
    dma0 $01, $18, bg_tile, bg_tile_end - bg_tile
    ; Sprite tiles at $6000: 64 solid tiles of colour 1.
    ldx #$6000
    stx $2116
    ldy #64
@obj:
    ldx #8
@plane01:
    lda #$FF
    sta $2118
    stz $2119
    dex
    bne @plane01
    ldx #8
@plane23:
    stz $2118
    stz $2119
    dex
    bne @plane23
    dey
    bne @obj
    ; OAM: sprite 0 at (100, 50), the rest below the picture.
    stz $2102
    stz $2103
    lda #100
    sta $2104
    lda #50
    sta $2104
    stz $2104
    lda #$30
    sta $2104
    ldx #127
@hide:
    stz $2104
    lda #$F0
    sta $2104
    stz $2104
    stz $2104
    dex
    bne @hide
    ldx #32
@high:
    stz $2104
    dex
    bne @high
    wr $2101, $C3               ; size 6, tiles at $6000
    wr $2105, $03               ; mode 3
    wr $2106, $31               ; mosaic size 4 on BG1
    wr $2107, $00
    wr $210B, $01               ; BG1 tiles at $1000
    wr $212C, $11               ; BG1 and sprites
    wr $2100, $0F
    wr $4200, $80
main:
    wai
    bra main

nmi:
    rti
irq:
    rti

.segment "RODATA"
grey_lo:
.repeat 32, i
    .byte <(i * $0421)
.endrepeat
grey_hi:
.repeat 32, i
    .byte >(i * $0421)
.endrepeat
; 8-bpp tile: rows of planes 0/1, then 2/3, 4/5, 6/7 (8 words each). Pixel
; value 1 + x + 8 (y & 1): bit 0 of (1 + x) etc.
bg_tile:
.repeat 4, pr
  .repeat 8, row
    .repeat 2, hf
      plane .set 0
      .repeat 8, col
        plane .set plane | ((((1 + col + 8 * (row & 1)) >> (2 * pr + hf)) & 1) << (7 - col))
      .endrepeat
      .byte plane
    .endrepeat
  .endrepeat
.endrepeat
bg_tile_end:

.segment "CODE"
lorom_header "HW PPU TEST          ", reset, nmi, irq
