; Guest code of $01:E800-$EFFF as far as it is reconstructed: the request
; selection's shared tail at $E9EA, which the recompiled functions that end
; in a re-selection carry as a copy. Bytes marked STAND-IN are not the
; game's and are never compared with the game image.
.p816
.smart -
.segment "B01_E800"
.org $E800

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

.macro here addr
  .assert * = addr, error, "instruction off its address"
.endmacro

; STAND-IN: $E800-$E9E9 (the field's tile expansion and the request
; selection's head) is not described here.

; ---- $E9EA: rank the requests, double the rank and jump through the
; handler table.
at $E9EA
.a8
.i16
select_tail_E9EA:
  jsr $F1F3
  asl a
  tax
  here $E9EF
; STAND-IN: the table's address; the interpreter runs the jump.
  jmp ($E800,x)
