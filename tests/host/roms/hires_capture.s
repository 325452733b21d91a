; Hi-res and interlaced pictures in three phases, switched in the NMI
; handler by the field count:
;   fields  0-29: mode 1 pseudo-hires, BG1 (red) on the main screen, BG2
;                 (green) on the sub screen: even hi-res columns green, odd
;                 ones red;
;   fields 30-59: mode 5, BG1 on both screens with tiles whose even pixels
;                 are blue and odd ones yellow: even columns blue, odd yellow;
;   fields 60-  : mode 5 with screen interlace, BG1 tiles whose even rows are
;                 blue and odd rows yellow: each field draws one row set, so
;                 the woven 448-line picture alternates blue and yellow rows.
.p816
.smart -
.include "lorom_header.inc"
.include "native_start.inc"

FIELDS = $10                    ; 16-bit field count

.segment "CODE"
reset:
    native_start
    stz FIELDS
    stz FIELDS+1
    ; Palette: black, red, green, blue, yellow.
    stz $2121
    ldx #$0000
@palette:
    lda palette,x
    sta $2122
    inx
    cpx #palette_end - palette
    bne @palette
    ; Tiles at VRAM word $1000, maps at $0000/$0400/$0800/$0C00.
    lda #$80
    sta $2115
    ldx #$1000
    stx $2116
    ldx #$0000
@tiles:
    lda tiles,x
    sta $2118
    lda tiles+1,x
    sta $2119
    inx
    inx
    cpx #tiles_end - tiles
    bne @tiles
    ldx #$0000
    stx $2116
    ldy #$0000                  ; map k holds tile map_tile[k] everywhere
@map:
    tyx
    lda map_tile,x
    ldx #$0400
@entry:
    sta $2118
    stz $2119
    dex
    bne @entry
    iny
    cpy #4
    bne @map
    ; Phase 1.
    lda #$01
    sta $2105                   ; mode 1
    lda #$08
    sta $2107                   ; BG1 map $0800
    lda #$0C
    sta $2108                   ; BG2 map $0C00
    lda #$11
    sta $210B                   ; BG1 and BG2 tiles at $1000
    lda #$01
    sta $212C                   ; main: BG1
    lda #$02
    sta $212D                   ; sub: BG2
    lda #$08
    sta $2133                   ; pseudo-hires
    lda #$0F
    sta $2100
    lda #$80
    sta $4200                   ; NMI on
main:
    wai
    bra main

nmi:
    rep #$30
.a16
    pha
    lda FIELDS
    inc a
    sta FIELDS
    cmp #30
    beq @mode5
    cmp #60
    beq @interlace
    bra @done
@mode5:
    sep #$20
.a8
    lda #$05
    sta $2105
    stz $2107                   ; BG1 map $0000: column tiles
    lda #$01
    sta $212D                   ; sub: BG1 as well
    stz $2133
    bra @done
@interlace:
    sep #$20
    lda #$04
    sta $2107                   ; BG1 map $0400: row tiles
    lda #$01
    sta $2133                   ; screen interlace
@done:
    sep #$20
    lda $4210                   ; acknowledge
    rep #$30
.a16
    pla
    rti
.a8

irq:
    rti

.segment "RODATA"
palette:
    .word $0000, $001F, $03E0, $7C00, $03FF
palette_end:
; Tile of the four maps: column tiles (2, 3), row tiles (4, 5), red (6),
; green (7). A mode-5 tile is 16 pixels wide: tile t and t + 1.
map_tile:
    .byte 2, 4, 6, 7
; 4-bpp tiles 0-7 (planes 0/1 of rows 0-7, then planes 2/3).
tiles:
    .res 64, $00                ; tiles 0, 1
.repeat 2                       ; tiles 2, 3: even pixels 3, odd pixels 4
  .repeat 8
    .byte $AA, $AA
  .endrepeat
  .repeat 8
    .byte $55, $00
  .endrepeat
.endrepeat
.repeat 2                       ; tiles 4, 5: even rows 3, odd rows 4
  .repeat 4
    .byte $FF, $FF, $00, $00
  .endrepeat
  .repeat 4
    .byte $00, $00, $FF, $00
  .endrepeat
.endrepeat
  .repeat 8                     ; tile 6: colour 1
    .byte $FF, $00
  .endrepeat
  .res 16, $00
  .repeat 8                     ; tile 7: colour 2
    .byte $00, $FF
  .endrepeat
  .res 16, $00
tiles_end:

.segment "CODE"
lorom_header "HIRES CAPTURE TEST   ", reset, nmi, irq
