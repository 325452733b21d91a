; Guest code of $0C:9000-$97FF as far as it is reconstructed: the rest of
; the glyph tile ($8FF4), the planar tile to one-byte pixels ($9099) and the
; VRAM word fill ($90F9).
; Bytes marked STAND-IN are not the game's and are never compared with the
; game image.
.p816
.smart -
.segment "B0C_9000"
.org $9000

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

.macro here addr
  .assert * = addr, error, "instruction off its address"
.endmacro

; ---- $9000: the glyph's sheet offset, eight rows into bitplane 0, eight
; zero words for bitplanes 1-3.
.a16
.i16
glyph_9000:
  pla
  and #$001F
  asl a
  ora $64
  ldy #$0008
@row:
  here $900A
  tax
  lda f:$078031,x
  and #$00FF
  sta $2118
  txa
  adc #$0040
  dey
  bne @row
  here $901C
  stz $2118
  stz $2118
  stz $2118
  stz $2118
  stz $2118
  stz $2118
  stz $2118
  stz $2118
  plx
  ply
  here $9036
  rts

; ---- $9099: a planar tile at DB:X as 64 one-byte pixels at [DP $5F],
; colours 1-15 as $11-$1F.
at $9099
planar_9099:
  sep #$20
.a8
  lda #$08
@row:
  pha
  ldy a:$0010,x
  sty $64
  ldy a:$0000,x
  sty $62
  ldy #$0008
@pixel:
  here $90AB
  asl $65
  rol a
  asl $64
  rol a
  asl $63
  rol a
  asl $62
  rol a
  and #$0F
  beq @store
  ora #$10
@store:
  here $90BD
  sta [$5F]
  rep #$30
  inc $5F
  sep #$20
  dey
  bne @pixel
  inx
  inx
  pla
  dec a
  bne @row
  rep #$30
.a16
  clc
  txa
  adc #$0010
  tax
  here $90D6
  rts

; ---- $90F9: VRAM $6000-$6FFF filled with the word at $0C:9140 by two
; fixed-source transfers on channel 0.
at $90F9
.a8
fill_90F9:
  stz $2115
  ldx #$6000
  stx $2116
  ldx #$1808
  stx $4300
  ldx #$9140
  stx $4302
  lda #$0C
  sta $4304
  ldx #$1000
  stx $4305
  lda #$01
  sta $420B
  lda #$80
  sta $2115
  ldx #$6000
  stx $2116
  lda #$19
  sta $4301
  ldx #$9141
  stx $4302
  ldx #$1000
  stx $4305
  lda #$01
  sta $420B
  here $913F
  rts
; STAND-IN data at $9140-$9141: the fill word.
  .byte $00, $00
