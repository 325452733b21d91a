; Guest code of $00:B000-$B7FF, as far as it is reconstructed: the end of the
; command $AFFE of the window before.
.p816
.smart -
.segment "B00_B000"
.org $B000

; The last byte of $AFFE's LDA #$0000, then its branch back to the body.
  .byte $00
  bra $AFE9
