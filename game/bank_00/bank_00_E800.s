; Guest code of $00:E800-$EFFF, as far as it is reconstructed: the pixel
; write $E958 into the 2-bpp bitmap at $7F:2000 and its word offset $EB62
; (on the work page D = $005E: column $00B6, row $00B8, bytes per row
; $00B4, colour $00BE, offset $00C0). The tables $EAB1 (kept bits), $EAC1
; (the pixel's bits) and $EB5A (colour patterns) are the game's data and
; are left as filler here.
.p816
.smart -
.segment "B00_E800"
.org $E800

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

; ---- $E958: merge the pixel at (DP $58, DP $5A) in the colour DP $60 into
; its bitmap word.
at $E958
.a16
.i16
pixel_E958:
  lda #$005E
  tcd
  lda $58
  and #$0007
  asl a
  tax
  lda $60
  asl a
  tay
  lda a:$EAC1, x
  and a:$EB5A, y
  sta $06
  lda a:$EAB1, x
  sta $04
  jsr $EB62
  tax
  lda f:$7F2000, x
  and $04
  ora $06
  sta f:$7F2000, x
  rts
  .assert * = $E985, error, "pixel write"

; ---- $EB62: the byte offset of the pixel's word: row x bytes per row (the
; hardware multiplier) + 2 x (column / 8), to A and DP $62.
at $EB62
offset_EB62:
  sep #$20
.a8
  lda $5A
  sta a:$4202
  lda $56
  jsl $00971E
  rep #$30
.a16
  lda $58
  and #$FFF8
  lsr a
  lsr a
  adc a:$4216
  sta $62
  rts
  .assert * = $EB7E, error, "pixel offset"
