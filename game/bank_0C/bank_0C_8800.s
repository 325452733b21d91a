; Guest code of $0C:8800-$8FFF as far as it is reconstructed: the rest of the
; bank $7F word table ($87ED's divider ramp), the four rows of byte runs
; ($88EB, $88F8) and the signed scaling ($8AC8, $8AD2, $8AE6).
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
