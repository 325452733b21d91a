; Guest code of $0B:8800-$8FFF as far as it is reconstructed: the bit length
; of the accumulator byte at $8F27. The rest of the window is filler here.
.p816
.smart -
.segment "B0B_8800"
.org $8800

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

.macro here addr
  .assert * = addr, error, "instruction off its address"
.endmacro

; ---- $8F27: A = position of the highest set bit plus one (0 for 0).
at $8F27
.a8
.i8
bits_8F27:
  phy
  ldy #$08
@shift:
  here $8F2A
  asl a
  bcs @found
  dey
  bne @shift
@found:
  here $8F30
  tya
  ply
  here $8F32
  rts
