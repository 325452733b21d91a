; Guest code of $01:F800-$FFFF: STAND-INs only, for the callers of other
; windows until this window's own listing lands: the map row routine $F978
; and the cell-ahead routine $F986 of the walking step. Each leaves marks in
; work RAM where the real routine draws from the map: $F978 appends the map
; column, map row and tilemap row it was given to the log at $1F10 (the
; word $1F0E counts its bytes) and, as the row drawing may, changes the map
; x byte $0E89; $F986 copies the tilemap column and row it finds to
; $1F0A/$1F0C. $F978 restores P; $F986 leaves M=1, X=0, as the real ones do.
.p816
.smart -
.segment "B01_F800"
.org $F800

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

; STAND-IN: $F978, the map row: its body at $F9A0 keeps the log.
at $F978
.a8
.i16
  php
  sep #$20
  rep #$10
  jsr log_F9A0
  plp
  rts

; STAND-IN: $F986, the map cell ahead.
at $F986
  sep #$20
  rep #$10
  ldx $19BD
  stx $1F0A
  ldx $19BF
  stx $1F0C
  rts

; STAND-IN: the log of $F978.
at $F9A0
log_F9A0:
  ldx $1F0E
  lda $192D
  sta $1F10,x
  inx
  lda $192E
  sta $1F10,x
  inx
  lda $19BF
  sta $1F10,x
  inx
  stx $1F0E
  stz $0E89
  rts
