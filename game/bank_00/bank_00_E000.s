; Guest code of $00:E000-$E7FF, as far as it is reconstructed: the end of
; the table-word set-up that begins at $DFFA (bank_00_D800.s). Code marked
; STAND-IN only gives the interpreter something to run where the game's own
; code continues.
.p816
.smart -
.segment "B00_E000"
.org $E000

.a16
.i16
setup_tail_E000:
  sta f:$0000CC
  ldx $03
  ldy $05
  lda #$0008
  sta $09
  clc
  pea $E013
  .assert * = $E011, error, "table-word set-up end"
; STAND-IN for the code at $E011 (not translated): drop the pushed word and
; return.
  jmp ($E014)
  .word $E016
  pla
  rts
