; Guest code of $02:9800-$9FFF as far as it is reconstructed: the end of the
; handler entry $97FF (its first byte lies in the $02:9000 window), the value
; entries $9812-$9886 with their common body $9895 (limit, halve or replace
; dp $B7, then two random draws), the divide-by-three sum $9904, the handler
; helpers $988E and $9964, the record value copies $999D and $99C4, the value
; formulas $9A4A-$9B34, the record byte accessors $9DF8-$9E12 and the product
; divided by 100 $9E36.
; Bytes marked STAND-IN are not the game's and are never compared with the
; game image.
.p816
.smart -
.segment "B02_9800"
.org $9800

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

.macro here addr
  .assert * = addr, error, "instruction off its address"
.endmacro

.a8
.i16

; ---- $97FF (from its operand byte on): dp $B7 from (dp $12 + dp $14) / 8
; + $4B through $9904, then the body with the code 8.
  .byte $12           ; operand of the load of dp $12 at $97FF
  here $9801
  clc
  here $9802
  adc z:$14
  lsr a
  lsr a
  lsr a
  clc
  adc #$4B
  here $980A
  jsr sum_9904
  lda #$08
  here $980F
  jmp body_9895

; ---- The value entries: each puts a value in dp $B7 and a code in A and
; goes on in the body.
  here $9812
  lda z:$12
  lsr a
  lsr a
  clc
  adc #$4B
  here $9819
  jsr sum_9904
  lda #$02
  here $981E
  bra body_9895

  here $9820
  lda z:$14
  lsr a
  lsr a
  clc
  adc #$4B
  here $9827
  jsr sum_9904
  lda #$10
  here $982C
  bra body_9895

  here $982E
  lda z:$E1
  sta z:$B7
  lda #$00
  here $9834
  bra body_9895

  here $9836
  lda z:$14
  lsr a
  lsr a
  clc
  adc #$4B
  here $983D
  jsr sum_9904
  lda #$14
  here $9842
  bra body_9895

; The carry out of the additions is lost in the shift that follows.
  here $9844
  lda z:$15
  lsr a
  lsr a
  clc
  adc #$4B
  adc z:$E1
  lsr a
  sta z:$B7
  lda #$00
  here $9852
  bra body_9895

  here $9854
  lda z:$14
shifted_9856:
  here $9856
  lsr a
  lsr a
  clc
  adc #$4B
  adc z:$28
  lsr a
  sta z:$B7
  lda #$05
  here $9862
  bra body_9895

; The same from dp $12.
  here $9864
  lda z:$12
  bra shifted_9856

  here $9868
  lda z:$12
  clc
  adc z:$14
  lsr a
  lsr a
  lsr a
  clc
  adc #$4B
  adc z:$E1
  adc z:$28
  lsr a
  sta z:$B7
  lda #$00
  here $987C
  bra body_9895

  here $987E
  lda z:$28
  sta z:$B7
  lda #$00
  here $9884
  bra body_9895

  here $9886
  lda #$5A
  sta z:$B7
  lda #$00
  here $988C
  bra body_9895

; ---- $988E: the handler path's fixed pair, value 100 and code 0.
  here $988E
  lda #$64
  here $9890
  sta z:$B7
  here $9892
  stz z:$BB
  here $9894
  rts

; ---- $9895: the body. Code to dp $BB; dp $B7 limited to 99 and halved by
; bit 1 of dp $11; with dp $8B of 2 or more, a record of $048D whose field
; $2F has bit 7 clear and whose field $10 is above dp $00 replaces it by 100
; less field $3F or $41 (by dp $DE); then two draws below 101 into dp $B9
; and dp $B8.
  here $9895
body_9895:
  sta z:$BB
  lda z:$B7
  cmp #$64
  bcc @limited
  lda #$63
@limited:
  sta z:$B7
  lda z:$11
  and #$02
  beq @halved
  lsr z:$B7
@halved:
  lda z:$8B
  cmp #$02
  bcc @draw
  here $98AF
  phd
  jsr $8F2F
  lda z:$10
  xba
  lda z:$2F
  here $98B8
  pld
  and #$80
  bne @draw
  xba
  cmp z:$00
  beq @draw
  bcc @draw
  lda z:$DE
  cmp #$17
  beq @field_3F
  cmp #$0F
  bcs @field_41
  cmp #$08
  bcc @field_41
@field_3F:
  here $98D2
  phd
  jsr $8F2F
  lda #$64
  sec
  sbc z:$3F
  here $98DB
  pld
  sta z:$B7
  bra @draw
@field_41:
  here $98E0
  phd
  jsr $8F2F
  lda #$64
  sec
  sbc z:$41
  here $98E9
  pld
  sta z:$B7
@draw:
  here $98EC
  lda #$65
  sta a:$00A8
  here $98F1
  jsl $009783
  lda a:$00A9
  sta z:$B9
  here $98FA
  jsl $009783
  lda a:$00A9
  sta z:$B8
  here $9903
  rts

; ---- $9904: dp $B7 := (A + dp $E1 + C) / 3 + dp $28 / 3 by the divider.
  here $9904
sum_9904:
  adc z:$E1
  here $9906
  sta $4204
  here $9909
  stz $4205
  lda #$03
  here $990E
  jsl $009726
  here $9912
  lda $4214
  here $9915
  sta z:$B7
  here $9917
  lda z:$28
  here $9919
  sta $4204
  here $991C
  stz $4205
  lda #$03
  here $9921
  jsl $009726
  here $9925
  lda $4214
  clc
  here $9929
  adc z:$B7
  here $992B
  sta z:$B7
  here $992D
  rts

; ---- $9964: $FF when dp $8B and dp $8D are on the same side of 2, else
; $00; C tells whether dp $8D is 2 or more.
at $9964
same_side_9964:
  lda z:$8B
  cmp #$02
  bcc @low
  lda z:$8D
  cmp #$02
  bcs @same
  bra @differ
@low:
  here $9972
  lda z:$8D
  cmp #$02
  bcc @same
@differ:
  lda #$00
  here $997A
  rts
@same:
  lda #$FF
  here $997D
  rts

; ---- $999D: $044E := field $23 of the record of $048D; with field $20's
; bit 5 set and its bit 4 equal to dp $8D, dp $4E doubles ($FA where the
; doubling does not grow it).
at $999D
copy_999D:
  phd
  jsr $8F2F
  lda z:$23
  sta a:$044E
  lda z:$20
  here $99A8
  pld
  bit #$20
  beq @done
  and #$10
  lsr a
  lsr a
  lsr a
  lsr a
  cmp z:$8D
  bne @done
  lda z:$4E
  asl z:$4E
  cmp z:$4E
  bcc @done
  lda #$FA
  sta z:$4E
@done:
  here $99C3
  rts

; ---- $99C4: $044E := field $25 + field $3E; field $50 = 1 doubles dp $4E.
  here $99C4
copy_99C4:
  phd
  jsr $8F2F
  lda z:$25
  clc
  adc z:$3E
  sta a:$044E
  lda z:$50
  here $99D2
  pld
  cmp #$01
  bne @done
  asl z:$4E
@done:
  here $99D9
  rts

; STAND-IN: the routine of the interpreter-only row $99DA, a bare return.
at $99DA
  rts

; ---- $9A4A: dp $77 := 2 x (dp $12 + dp $14 + dp $DD), the first sum widened
; to nine bits through the carry.
at $9A4A
formula_9A4A:
  lda #$00
  xba
  here $9A4D
  lda z:$12
  clc
  here $9A50
  adc z:$14
widened_9A52:
  here $9A52
  xba
  rol a
  xba
  rep #$30
.a16
  here $9A57
  sta z:$77
  here $9A59
  lda z:$DD
  and #$00FF
  clc
  here $9A5F
  adc z:$77
  asl a
  here $9A62
  sta z:$77
  sep #$20
.a8
  rep #$10
  here $9A68
  rts

; ---- $9A69: dp $77 := dp $DD x 18 by the multiplier.
  here $9A69
formula_9A69:
  lda z:$DD
  here $9A6B
  sta $4202
  lda #$12
  here $9A70
  sta $4203
  here $9A73
  pha
  pla
  here $9A75
  ldx $4216
  here $9A78
  stx z:$77
  here $9A7A
  rts

; ---- $9A7B: dp $77 := 2 x (2 x dp $12 + dp $DD), the doubling's carry kept
; as bit 8 by the tail of $9A4A.
  here $9A7B
formula_9A7B:
  lda #$00
  xba
  here $9A7E
  lda z:$12
  clc
  asl a
  bra widened_9A52

; ---- $9A8B: dp $77 := 3 x (dp $15 + dp $DD).
at $9A8B
formula_9A8B:
  lda #$00
  xba
  here $9A8E
  lda z:$15
  clc
  here $9A91
  adc z:$DD
  xba
  rol a
  xba
  rep #$30
.a16
  here $9A98
  sta z:$77
tripled_9A9A:
  here $9A9A
  asl a
  clc
  here $9A9C
  adc z:$77
  here $9A9E
  sta z:$77
  sep #$20
.a8
  rep #$10
  here $9AA4
  rts

; ---- $9AA5: dp $77 := 9 x (dp $15 + dp $DD): $9A8B, then its tripling again.
  here $9AA5
formula_9AA5:
  jsr formula_9A8B
  rep #$30
.a16
  here $9AAA
  lda z:$77
  bra tripled_9A9A
.a8

; ---- $9AAE: dp $77 := 2 x (dp $12 + dp $DD + f(word $16 / 16)).
  here $9AAE
scaled_9AAE:
  lda #$00
  xba
  lda z:$12
  clc
  adc z:$DD
  xba
  rol a
  xba
  here $9AB9
  rep #$30
.a16
  here $9ABB
  sta z:$77
  here $9ABD
  jsr word_9AD2
  lsr a
  lsr a
  lsr a
  lsr a
  here $9AC4
  jsr tenth_9B02
  clc
  adc z:$77
  asl a
  here $9ACB
  sta z:$77
  sep #$20
.a8
  rep #$10
  here $9AD1
  rts

; ---- $9AD2: A := word $16 of the record of $048B; the caller's D back.
.a16
  here $9AD2
word_9AD2:
  phd
  jsr $8F22
  here $9AD6
  lda z:$16
  here $9AD8
  pld
  rts
.a8

; ---- $9ADA: t := dp $12 + dp $DD + f(word $16 / 8); dp $77 := t + t / 2.
  here $9ADA
scaled_9ADA:
  lda #$00
  xba
  lda z:$12
  clc
  adc z:$DD
  xba
  rol a
  xba
  rep #$30
.a16
  here $9AE7
  sta z:$77
  here $9AE9
  jsr word_9AD2
  lsr a
  lsr a
  lsr a
  here $9AEF
  jsr tenth_9B02
  clc
  adc z:$77
  here $9AF5
  sta z:$77
  lsr a
  clc
  adc z:$77
  here $9AFB
  sta z:$77
  sep #$20
.a8
  rep #$10
  here $9B01
  rts

; ---- $9B02: A / 10 through $00:96E4 when dp $3B is $44 or more, else A.
.a16
  here $9B02
tenth_9B02:
  pha
  sep #$20
.a8
  rep #$10
  here $9B07
  lda z:$3B
  cmp #$44
  bcc @keep
  rep #$30
.a16
  here $9B0F
  pla
  sta a:$0098
  stz a:$009A
  lda #$000A
  sta a:$009C
  here $9B1C
  jsl $0096E4
  lda a:$009E
  here $9B23
  rts
@keep:
  here $9B24
  rep #$30
  pla
  here $9B27
  rts
.a8

; STAND-IN: three bytes that no described routine runs.
  .byte $FF, $FF, $FF

; $9B34's tail: dp $77 halved.
  here $9B2B
halve_9B2B:
  rep #$30
.a16
  lsr z:$77
  sep #$20
.a8
  rep #$10
  here $9B33
  rts

; ---- $9B34: $9ADA, then dp $77 halved.
  here $9B34
scaled_9B34:
  jsr scaled_9ADA
  bra halve_9B2B

; STAND-IN: the routines of the interpreter-only rows, each a bare return.
  here $9B39
  rts
at $9BE1
  rts
at $9BED
  rts
at $9CCA
  rts

; ---- $9DF8, $9E0A, $9E12: one byte of the record of $048D, the caller's D
; kept: bits of A set in field $21, field $3D or $3C loaded.
at $9DF8
bits_9DF8:
  phd
  jsr $8F2F
  here $9DFC
  tsb z:$21
  pld
  here $9DFF
  rts
at $9E0A
field_9E0A:
  phd
  jsr $8F2F
  here $9E0E
  lda z:$3D
  pld
  here $9E11
  rts
  here $9E12
field_9E12:
  phd
  jsr $8F2F
  here $9E16
  lda z:$3C
  pld
  here $9E19
  rts

; ---- $9E36: dp $77 := s x word $16 (record of $048D) / 100, s = 1.5 x field
; $25 (record of $048B) + $04DD in 8 bits; then $9727 divides it by the
; mode's divisor. $9E5A: the same from the product at $009E.
at $9E36
product_9E36:
  sep #$20
  rep #$10
  here $9E3A
  phd
  jsr $8F22
  here $9E3E
  lda z:$25
  lsr a
  clc
  here $9E42
  adc z:$25
  adc a:$04DD
  sta a:$0098
  stz a:$0099
  here $9E4D
  jsr $8F2F
  here $9E50
  ldx z:$16
  pld
  here $9E53
  stx a:$009C
  here $9E56
  jsl $0096B3
  here $9E5A
quotient_9E5A:
  ldx a:$009E
  stx a:$0098
  ldx a:$00A0
  stx a:$009A
  here $9E66
  ldx #$0064
  stx a:$009C
  here $9E6C
  jsl $0096E4
  here $9E70
  ldx a:$009E
  here $9E73
  stx z:$77
  here $9E75
  jsr $9727
  here $9E78
  rts

; STAND-IN: the routine of the interpreter-only row $9F43, a bare return.
at $9F43
  rts
