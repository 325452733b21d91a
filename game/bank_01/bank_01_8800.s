; Guest code of $01:8800-$8FFF as far as it is reconstructed: the end of the
; field position step that begins at $87E1 in bank_01_8000.s. The rest of the
; window is filler here.
.p816
.smart -
.segment "B01_8800"
.org $8800

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

.macro here addr
  .assert * = addr, error, "instruction off its address"
.endmacro

; ---- $8800-$880B: the end of $87E1: the last byte of its ADC $192E, the
; store, the two coordinate wraps and the return with the caller's P.
.a8
.i16
  .byte $19
  here $8801
  sta $192E
  here $8804
  jsr $8C1F
  jsr $8C3D
  plp
  here $880B
  rts
