; Guest code of $01:A000-$A7FF: STAND-INs only, for the callers of other
; windows until this window's own listing lands: the two list routines that
; the phase step $01:8A2D calls. Each saves DB, P and D, sets M=1 X=0, does
; nothing when its skip byte is $FF, and otherwise leaves a mark where the
; real routine works through its list; then it restores D, P and DB and
; returns by RTS, as its callers rely on.
.p816
.smart -
.segment "B01_A000"
.org $A000

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

.macro list_stand_in skip, mark
  phb
  php
  phd
  sep #$20
  rep #$10
  lda skip
  cmp #$FF
  beq :+
  inc mark
: pld
  plp
  plb
  rts
.endmacro

; STAND-IN: $A2A6, the list of $19DE; the mark in $1CD7.
at $A2A6
.a8
.i16
  list_stand_in $19DF, $1CD7

; STAND-IN: $A34B, the list of $19E0; the mark in $1CE7.
at $A34B
  list_stand_in $19E1, $1CE7
