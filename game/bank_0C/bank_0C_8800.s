; Guest code of $0C:8800-$8FFF as far as it is reconstructed: the rest of the
; bank $7F word table ($87ED's divider ramp), the four rows of byte runs
; ($88EB, $88F8), the OAM upload ($8948), the signed scaling ($8AC8, $8AD2,
; $8AE6), the five-row VRAM upload ($8B3C), the palette uploads ($8D7B,
; $8F98), the glyph strings ($8EA8, $8FE9, $8FF4, continued in
; bank_0C_9000.s) and the planar tile's first pixel ($8FB4).
; Bytes marked STAND-IN are not the game's and are never compared with the
; game image.
.p816
.smart -
.segment "B0C_8800"
.org $8800

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

.macro here addr
  .assert * = addr, error, "instruction off its address"
.endmacro

; ---- $8800: the word table's divider ramp, after the fill of $87ED.
ramp_8800:
.a16
.i16
  plb
  sep #$20
.a8
  here $8803
  stz $4204
  ldx #$00CE
  ldy #$0082
@ramp:
  here $880C
  tya
  asl a
  sta $4205
  lda #$20
  here $8813
  jsl $009726
  rep #$30
.a16
  lda $4214
  sta f:$7F0010,x
  sep #$20
.a8
  iny
  inx
  inx
  cpy #$00E8
  bne @ramp
  rep #$30
.a16
  ldx #$886B
  ldy #$0000
  lda #$0009
  here $8835
; STAND-IN remainder: a no-op the generator does not translate, then return.
  .byte $42, $00
  rtl

; ---- $88EB: four passes of $88F8 from the word $0F8F, the last inline.
at $88EB
.a8
runs_88EB:
  clc
  ldx #$0F8F
  jsr runs_88F8
  jsr runs_88F8
  jsr runs_88F8
; ---- $88F8: one pass: the word X to DP $16, a, a + 1, a + 2 to DP $18.
runs_88F8:
  here $88F8
  stx $16
  sta $18
  inc a
  sta $18
  inc a
  sta $18
  adc #$0E
  pha
  rep #$30
.a16
  txa
  adc #$0080
  tax
  sep #$20
.a8
  pla
  here $890F
  rts

; ---- $8948: the sprite attribute buffer $00:0C00-$0E1F into OAM by
; channel 5; DB = PB afterwards and A left 8-bit.
at $8948
.a16
oam_8948:
  sep #$20
.a8
  ldx #$0000
  stx $2102
  ldx #$0400
  stx $4350
  ldx #$0C00
  stx $4352
  lda #$00
  sta $4354
  ldx #$0220
  stx $4355
  lda #$20
  sta $420B
  phk
  plb
  here $896E
  rts

; ---- $8AC8: the signed word at DB:X scaled by $4202 / 48 ($8AD2) or by
; the byte at $0064 * 256 / 48 ($8AE6), into Y.
at $8AC8
scale_8AC8:
  lda a:$0001,x
  bmi negative_8AF1
  bne scale_8AE6
  lda a:$0000,x
scale_8AD2:
  here $8AD2
  jsl $00971E
  ldy $4216
  sty $4204
divide_8ADC:
  here $8ADC
  lda #$30
  jsl $009726
  ldy $4214
  here $8AE5
  rts
scale_8AE6:
  stz $4204
  lda a:$0064
  sta $4205
  bra divide_8ADC
negative_8AF1:
  here $8AF1
  lda a:$0000,x
  beq whole_8B07
  eor #$FF
  inc a
  jsr scale_8AD2
negate_8AFC:
  here $8AFC
  rep #$30
.a16
  tya
  eor #$FFFF
  inc a
  tay
  sep #$20
.a8
  here $8B06
  rts
whole_8B07:
  jsr scale_8AE6
  bra negate_8AFC

; ---- $8B3C: five rows of n bytes into VRAM by channel 0 (D = $4300), rows
; $80 words apart in VRAM and the word at $0064 apart in the source.
at $8B3C
.a8
vram_8B3C:
  clc
  xba
  lda #$05
@row:
  here $8B40
  stx $2116
  xba
  sta $05
  stz $06
  sty $02
  pha
  lda #$01
  sta $420B
  pla
  rep #$30
.a16
  pha
  txa
  adc #$0080
  tax
  tya
  adc a:$0064
  tay
  pla
  sep #$20
.a8
  xba
  dec a
  bne @row
  here $8B65
  rts

; ---- $8D7B: VRAM address 0 with word steps, the colour block at $0C:B6EC
; into CGRAM at $00, $80 and $C0, the word $5555 at $0C00, then the rest
; from $8DAD in the interpreter.
at $8D7B
palette_8D7B:
  php
  phd
  rep #$30
.a16
  lda #$4300
  tcd
  stz $2116
  sep #$20
.a8
  lda #$80
  sta $2115
  lda #$00
  here $8D8F
  jsr cgram_8F98
  lda #$80
  jsr cgram_8F98
  lda #$C0
  jsr cgram_8F98
  rep #$30
.a16
  lda #$5555
  sta $0C00
  ldx #$0C00
  ldy #$0C02
  lda #$021D
  here $8DAD
; STAND-IN remainder: a no-op the generator does not translate, then return.
  .byte $42, $00
  pld
  plp
  rts

; ---- $8EA8: the fixed text behind the routine, 8 + 16 + 16 + 15 codes at
; VRAM $4800, $4A00, $4C00 and $4E10.
at $8EA8
.a16
text_8EA8:
  ldy #$4800
  sty $2116
  ldx #$8EDB
  ldy #$0008
  jsr glyphs_8FE9
  ldy #$4A00
  sty $2116
  ldy #$0010
  jsr glyphs_8FE9
  ldy #$4C00
  sty $2116
  ldy #$0010
  jsr glyphs_8FE9
  ldy #$4E10
  sty $2116
  ldy #$000F
  here $8ED8
  jmp glyphs_8FE9
; STAND-IN data at $8EDB-$8F11: the text.
  .res $8F12 - *, $00

; ---- $8F98: one CGRAM upload of the colour block by channel 0.
at $8F98
.a8
cgram_8F98:
  sta $2121
  ldx #$2200
  stx $00
  ldx #$B6EC
  stx $02
  lda #$0C
  sta $04
  ldx #$0022
  stx $05
  lda #$01
  sta $420B
  here $8FB3
  rts

; ---- $8FB4: the planar tile's first pixel, then the rest from $8FD4 in
; the interpreter.
.a16
planar_8FB4:
  sep #$20
.a8
  lda #$08
  pha
  ldy a:$0010,x
  sty $64
  ldy a:$0000,x
  sty $62
  ldy #$0008
  asl $65
  rol a
  asl $64
  rol a
  asl $63
  rol a
  asl $62
  rol a
  and #$0F
  here $8FD4
; STAND-IN remainder: a no-op the generator does not translate, then return.
  .byte $42, $00
  pla
  rts

; ---- $8FE9: Y codes from DB:X, one tile each.
at $8FE9
.a16
glyphs_8FE9:
  lda a:$0000,x
  jsr glyph_8FF4
  inx
  dey
  bne glyphs_8FE9
  rts

; ---- $8FF4: one glyph of the sheet at $07:8031 as a 16-word tile at the
; VRAM port (continued in bank_0C_9000.s).
glyph_8FF4:
  here $8FF4
  phy
  phx
  pha
  and #$00E0
  asl a
  asl a
  asl a
  asl a
  here $8FFE
  sta $64
