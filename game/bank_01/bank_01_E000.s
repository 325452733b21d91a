; Guest code of $01:E000-$E7FF as far as it is here: the end of the cell to
; pixel conversion $DFCC ($E000-$E027) and STAND-INs for the two sprite
; routines that $DF92 calls, until this window's own listing lands.
; Bytes marked STAND-IN are not the game's and are never compared with the
; game image.
.p816
.smart -
.segment "B01_E000"
.org $E000

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

.macro here addr
  .assert * = addr, error, "instruction off its address"
.endmacro

; ---- $E000-$E027: the row half of $DFCC, from the last byte of its
; SBC $0E8A at $DFFE.
.a8
.i16
pixel_row_E000:
  .byte $0E
  here $E001
  bmi @row_neg
  asl a
  asl a
  asl a
  asl a
  clc
  adc $199E
  sta $1936
  here $E00E
  rts
@row_neg:
  here $E00F
  lda $0E8A
  sec
  sbc $1936
  asl a
  asl a
  asl a
  asl a
  sta $1936
  lda $199E
  sec
  sbc $1936
  sta $1936
  here $E027
  rts

; STAND-IN: $E28B, the tile words of sprites 52-55 and 28-31, with
; c = $0C | [$1A54]: tiles $80 + 4 * [$1926] onwards for 52-55, tile $69 with
; the flip bits for 28-31.
at $E28B
  lda #$0C
  ora $1A54
  xba
  lda $1926
  asl a
  asl a
  clc
  adc #$80
  rep #$20
.a16
  sta $0CD2
  inc a
  sta $0CD6
  inc a
  sta $0CDA
  inc a
  sta $0CDE
  and #$FF00
  ora #$0069
  sta $0C76
  ora #$8000
  sta $0C7E
  ora #$4000
  sta $0C7A
  and #$7FFF
  sta $0C72
  tax
  sep #$20
.a8
  rts

; STAND-IN: $E372, the position words of sprites 52-55 copied to 28-31,
; then $0E07 = 0.
at $E372
  php
  rep #$30
.a16
  lda $0CD0
  sta $0C70
  lda $0CD4
  sta $0C74
  lda $0CD8
  sta $0C78
  lda $0CDC
  sta $0C7C
  plp
.a8
  stz $0E07
  rts
