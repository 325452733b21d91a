; Guest code of $01:F800-$FFFF: STAND-INs only, for the callers of other
; windows until this window's own listing lands: the map routine $F978 with
; its helper $F9A0 as their callers rely on them. The tail from $F9C2, which
; the interpreter runs on every call, stands here as a short sequence whose
; result in X is the wrapped pair with its row one further.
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

; STAND-IN: $F978, the pair at $192D-$192E handed to $F9A0; P restored.
at $F978
  php
  sep #$20
.a8
.i16
  ldx #$0000
  ldy $192D
  jsr $F9A0
  plp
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
