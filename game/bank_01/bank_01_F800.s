; Guest code of $01:F800-$FFFF: STAND-INs only, for the callers of other
; windows until this window's own listing lands: the map row routine $F978
; with its helper $F9A0, and the cell-ahead routine $F986 of the walking
; step. $F978 appends the map column, map row and tilemap row it was given to
; the log at $1F10 (the word $1F0E counts its bytes) and, as the row drawing
; may, changes the map x byte $0E89; then it hands the pair at $192D-$192E to
; $F9A0, whose result in X is the wrapped pair with its row one further (the
; tail from $F9C2, which the interpreter runs on every call, stands here as a
; short sequence). $F978 restores P. $F986 copies the tilemap column and row
; it finds to $1F0A/$1F0C and leaves M=1, X=0, as the real one does.
.p816
.smart -
.segment "B01_F800"
.org $F800

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

.macro wrap size
  .local below, done
  bpl below
  clc
  adc size
  bra done
below:
  cmp size
  bcc done
  sec
  sbc size
done:
.endmacro

; STAND-IN: $F978, the map row (its body lies past $F9C2, for room).
at $F978
  jmp map_row_F978

; STAND-IN: $F986, the map cell ahead.
at $F986
.a8
.i16
  sep #$20
  rep #$10
  ldx $19BD
  stx $1F0A
  ldx $19BF
  stx $1F0C
  rts

; STAND-IN: $F9A0, the pair in Y wrapped to the map's size and stored.
at $F9A0
  jsr wrap_pair
  sty $1A31
  sty $1A2D
  stz $1A2F
  lda $19B4
  asl a
  asl a
  asl a
  asl a
  and #$80
  sta $1A33
  lda $1A52
  sta $1A34

; STAND-IN: the tail of $F9A0.
at $F9C2
  rep #$20
.a16
  lda $1A31
  clc
  adc #$0100
  tax
  sep #$20
.a8
  rts

wrap_pair:
  sty $1A31
  lda $1A31
  wrap $1924
  sta $1A31
  lda $1A32
  wrap $1925
  sta $1A32
  ldy $1A31
  rts

map_row_F978:
  php
  sep #$20
  rep #$10
  jsr log_row
  ldx #$0000
  ldy $192D
  jsr $F9A0
  plp
  rts

log_row:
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
