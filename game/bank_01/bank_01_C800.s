; Guest code of $01:C800-$CFFF: a STAND-IN only, for the tail jumps of
; $D96D and $D987 until this window's own listing lands: the cell step
; $CC82 reduced to the step counter $0F and one row down, with the caller's
; P kept. Bytes marked STAND-IN are never compared with the game image.
.p816
.smart -
.segment "B01_C800"
.org $C800

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

; STAND-IN: $CC82, the cell step of the record at X.
at $CC82
.a8
.i16
  php
  sep #$20
  rep #$10
  lda #$0F
  sta $1A89,x
  inc $1A7E,x
  plp
  rts
