; Guest code of $00:D000-$D7FF, as far as it is reconstructed: the end of the
; mask test that begins at $CFF1 (bank_00_C800.s).
.p816
.smart -
.segment "B00_D000"
.org $D000

.a16
.i16
mask_tail_D000:
  .byte $00           ; high byte of the AND $0015 at $CFFE
  beq @skip
  jsr $B912
@skip:
  pla
  plp
  rts
  .assert * = $D009, error, "mask test end"
