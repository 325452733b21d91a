; Guest code of $01:C000-$C7FF as far as it is reconstructed: only the end
; of $BFA6 (unit $B800), whose last store runs across the window edge.
; Bytes marked STAND-IN are not the game's and are never compared with the
; game image.
.p816
.smart -
.segment "B01_C000"
.org $C000

.macro here addr
  .assert * = addr, error, "instruction off its address"
.endmacro

; ---- the end of $BFA6: the operand of its STA $1A72,X at $BFFF, then its
; RTS.
  .word $1A72
  here $C002
  rts
