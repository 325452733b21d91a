; Guest code of $0C:9000-$97FF as far as it is reconstructed: the rest of
; the glyph tile ($8FF4), the planar tile to one-byte pixels ($9099), the
; VRAM word fill ($90F9) and the tile set preparation ($9142-$9339: fill runs,
; widening, flips, mirror, composition and merge lists).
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

; ---- $9142: the tile set: three fill runs, widening to four planes, the
; composition, then two rows set.
.a8
tileset_9142:
  php
  phd
  rep #$30
.a16
  lda #$0000
  tcd
  here $914A
  jsr runs_9318
  jsr widen_92EB
  jsr compose_9161
  lda #$0010
  sta f:$7F2F9C
  sta f:$7F2DD2
  pld
  plp
.a8
  here $9160
  rts

; ---- $9161: clear $2000-$3FFF of DB, then eight merge lists between flips
; and the mirror; the last list runs in this routine's own loop.
.a16
compose_9161:
  ldx #$0000
  ldy #$2000
  lda #$2000
  here $916A
  jsl $009994
  jsr list_91AF
  jsr list_9197
  jsr flip_9247
  jsr list_91B7
  jsr list_919F
  jsr mirror_929E
  jsr list_91BF
  jsr flip_9247
  jsr list_91C7
  jsr list_91A7
  jsr flip_9247
  ldy #$24C0
  ldx #$9400
  bra list_91CD

; ---- $9197-$91C7: the seven list entries (destination, list).
list_9197:
  here $9197
  ldy #$2080
  ldx #$93CA
  bra list_91CD
list_919F:
  ldy #$2480
  ldx #$93EB
  bra list_91CD
list_91A7:
  ldy #$20C0
  ldx #$9410
  bra list_91CD
list_91AF:
  ldy #$2000
  ldx #$9346
  bra list_91CD
list_91B7:
  ldy #$2B80
  ldx #$9392
  bra list_91CD
list_91BF:
  ldy #$2BA0
  ldx #$9392
  bra list_91CD
list_91C7:
  ldy #$2040
  ldx #$9396
; ---- $91CD: the list loop: tile numbers merge, $80-$FE skip, $FF ends.
list_91CD:
  here $91CD
  phk
  plb
  lda a:$0000,x
  and #$00FF
  cmp #$0080
  bcs @command
  asl a
  asl a
  asl a
  asl a
  asl a
  phx
  tax
  here $91E1
  jsr merge_91FF
  plx
  inx
  bra list_91CD
@command:
  here $91E8
  cmp #$00FF
  beq @end
  and #$007F
  asl a
  asl a
  asl a
  asl a
  asl a
  sta $64
  tya
  adc $64
  tay
  inx
  bra list_91CD
@end:
  here $91FE
  rts

; ---- $91FF: source tile X over destination tile Y in bank $7F, colour 0
; of planes 0-2 transparent; plane 3 untouched.
merge_91FF:
  sep #$20
.a8
  lda #$08
  sta $62
  pea $7F00
  plb
  plb
@row:
  here $920A
  lda a:$0000,x
  ora a:$0001,x
  ora a:$0010,x
  eor #$FF
  sta $64
  and a:$0000,y
  ora a:$0000,x
  sta a:$0000,y
  here $9220
  lda $64
  and a:$0001,y
  ora a:$0001,x
  sta a:$0001,y
  lda $64
  and a:$0010,y
  ora a:$0010,x
  sta a:$0010,y
  here $9236
  inx
  inx
  iny
  iny
  dec $62
  bne @row
  rep #$30
.a16
  clc
  tya
  adc #$0010
  tay
  here $9246
  rts

; ---- $9247: every tile of the work buffer upside down.
flip_9247:
  pea $7F00
  plb
  plb
  clc
  lda #$001E
  sta $62
  ldx #$0000
@tile:
  here $9255
  jsr flip_9260
  jsr flip_9260
  dec $62
  bne @tile
  here $925F
  rts

; ---- $9260: one 16-byte half: word r with word 7 - r.
flip_9260:
  lda a:$0000,x
  tay
  lda a:$000E,x
  sta a:$0000,x
  tya
  sta a:$000E,x
  here $926E
  lda a:$0002,x
  tay
  lda a:$000C,x
  sta a:$0002,x
  tya
  sta a:$000C,x
  lda a:$0004,x
  tay
  lda a:$000A,x
  sta a:$0004,x
  tya
  sta a:$000A,x
  here $928A
  lda a:$0006,x
  tay
  lda a:$0008,x
  sta a:$0006,x
  tya
  sta a:$0008,x
  here $9298
  txa
  adc #$0010
  tax
  rts

; ---- $929E: planes 0-2 of every tile mirrored left to right.
mirror_929E:
  here $929E
  pea $7F00
  plb
  plb
  ldy #$001E
  ldx #$0000
@tile:
  here $92A9
  phy
  ldy #$0010
@low:
  jsr mirror_92C2
  dey
  bne @low
  ldy #$0008
@plane2:
  here $92B6
  jsr mirror_92C2
  inx
  dey
  bne @plane2
  ply
  dey
  bne @tile
  here $92C1
  rts

; ---- $92C2: one byte at X mirrored (and shifted one pixel left).
mirror_92C2:
  sep #$20
.a8
  lda a:$0000,x
  lsr a
  lsr a
  rol a:$0000,x
  lsr a
  rol a:$0000,x
  lsr a
  rol a:$0000,x
  lsr a
  rol a:$0000,x
  lsr a
  rol a:$0000,x
  lsr a
  rol a:$0000,x
  lsr a
  here $92E1
  rol a:$0000,x
  asl a:$0000,x
  inx
  rep #$30
.a16
  here $92EA
  rts

; ---- $92EB: the 30 slots widened from three bitplanes to four.
widen_92EB:
  clc
  lda #$001E
  sta $62
  lda #$0000
@slot:
  here $92F4
  adc #$0018
  tax
  adc #$0008
  tay
  pha
  lda #$0008
  sta $64
@row:
  here $9302
  dex
  dey
  dey
  lda a:$0000,x
  and #$00FF
  sta a:$0000,y
  dec $64
  bne @row
  pla
  dec $62
  bne @slot
  here $9317
  rts

; ---- $9318: three fill runs of 4, 6 and 20 slots; the third runs on into
; $9334's code.
runs_9318:
  clc
  ldx #$E220
  ldy #$0000
  lda #$0004
  here $9322
  jsr run_9334
  ldx #$E490
  lda #$0006
  jsr run_9334
  ldx #$FCC0
  lda #$0014
; ---- $9334: one run; the rest from $9339 in the interpreter.
run_9334:
  here $9334
  sta $62
  lda #$0017
  here $9339
; STAND-IN remainder: a no-op the generator does not translate, then a jump
; to the stand-in body at $9700 (the merge lists follow from $9346).
  .byte $42, $00
  jmp run_body_9700

; STAND-IN body of a run: DP $62 slots of 24 bytes from $0C:X, 32 bytes
; apart from $7F:Y; DB = $7F afterwards.
at $9700
run_body_9700:
  lda #$0017
  mvn #$0C, #$7F
  tya
  clc
  adc #$0008
  tay
  dec $62
  bne run_body_9700
  rts
