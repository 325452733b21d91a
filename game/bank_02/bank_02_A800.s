; Guest code of $02:A800-$AFFF as far as it is reconstructed: the record
; preparation $A881 of the entry $A910, the choice routine $A950, the shared
; choice body $A9B0-$AA59 with its entries $AA95, $AAAA, $AB35 and $ACB7, the
; counter-indexed hand-overs $AAD6, $AB5C and $AC66, the record word tests
; $AAF7, $AB04 and $AB28 with $AB44 and $AB4E, and the threshold entries
; $AC71, $AC8B and $ACA1.
; Bytes marked STAND-IN are not the game's and are never compared with the
; game image.
.p816
.smart -
.segment "B02_A800"
.org $A800

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

.macro here addr
  .assert * = addr, error, "instruction off its address"
.endmacro

.a8
.i16

; ---- $A881: reached only from $A910: the acting record's choice class 0
; and its byte $31 as the chosen byte, then the choice routine $A950.
at $A881
prepare_A881:
  phd
  here $A882
  jsr $8F22
  stz z:$50
  lda z:$31
  sta z:$52
  pld
  here $A88C
  jmp choice_A950

; ---- $A910: A OR [$5A:222B] stored through the pointer at DP+$00 plus Y;
; D and X pulled; with a non-zero A and bit 10 of the pulled X the choice
; routine runs for the acting record.
at $A910
entry_A910:
  clc
  ora f:$5A222B
  here $A915
  sta [$00],y
  pld
  inc a
  dec a
  bne @pulled
  plx
  here $A91D
  rts
@pulled:
  plx
  here $A91F
  rep #$30
  txa
  here $A922
  sep #$20
  rep #$10
  xba
  and #$04
  bne @choose
  here $A92B
  rts
@choose:
  here $A92C
  jmp prepare_A881

; ---- $A950: the choice routine: R+$50 and R+$52 handed to $8B0F; the low
; bits of [$04E0] (or a draw below 2) choose the record choice $A497 or the
; marks $81/$80.
at $A950
choice_A950:
  phd
  here $A951
  jsr $8F22
  lda z:$50
  sta a:$0438
  lda z:$52
  sta a:$043A
  pld
  here $A95F
  jsr $8B0F
  here $A962
  lda z:$E0
  and #$03
  cmp #$02
  beq @marks
  cmp #$01
  beq @record
  lda #$02
  sta a:$00A8
  here $A973
  jsl $009783
  lda a:$00A9
  beq @marks
@record:
  here $A97C
  jmp $A497
@marks:
  here $A97F
  phd
  here $A980
  jsr $8F22
  lda #$81
  sta z:$51
  lda z:$21
  and #$08
  beq @done
  lda #$02
  sta a:$00A8
  here $A992
  jsl $009783
  lda a:$00A9
  beq @done
  lda #$80
  sta z:$51
@done:
  pld
  here $A9A0
  rts

; ---- $A9B0-$AA59: the shared choice body of $AA95, $AAAA, $AB35 and
; $ACB7: a uniform, priority or weighted pick of one of the acting record's
; eight choice slots, recorded in $0438-$043A and R+$50-$52.
at $A9B0
body_A9B0:
  lda z:$11
  and #$08
  beq @not_uniform
@uniform:
  here $A9B6
  phd
  jsr $8F22
@draw6:
  here $A9BA
  lda #$06
  sta a:$00A8
  here $A9BF
  jsl $009783
  lda #$00
  xba
  lda a:$00A9
  tax
  lda z:$58,x
  inc a
  beq @draw6
  here $A9CF
  jmp @record
@not_uniform:
  here $A9D2
  lda z:$B5
  bne @weighted
  ldx #$0007
  phd
  here $A9DA
  jsr $8F22
@priority:
  here $A9DD
  lda z:$44,x
  and #$80
  beq @lower
  lda z:$58,x
  inc a
  bra @record
@lower:
  here $A9E8
  dex
  bpl @priority
  pld
@weighted:
  here $A9EC
  lda #$65
  sta a:$00A8
  here $A9F1
  jsl $009783
  lda a:$00A9
  sta z:$A0
  phd
  here $A9FB
  jsr $8F22
  ldx #$0007
@slot:
  here $AA01
  lda z:$44,x
  beq @pass
  cmp a:$04A0
  bcc @pass
  lda z:$58,x
  inc a
  beq @pass
@record:
  here $AA0F
  dec a
  sta z:$52
  sta a:$043A
  lda #$10
  sta z:$50
  sta a:$0438
  pld
  bra @lookup
@pass:
  here $AA1F
  lda a:$04A0
  sec
  sbc z:$44,x
  sta a:$04A0
  dex
  bpl @slot
  pld
  bra @weighted
@lookup:
  here $AA2E
  jsr $8B0F
  lda z:$E0
  and #$03
  cmp #$02
  beq @mark
  cmp #$01
  beq @low_bit
  lda z:$A0
  and #$02
  beq @mark
@low_bit:
  here $AA43
  lda z:$A0
  and #$01
  sta z:$39
  bra @copy
@mark:
  here $AA4B
  lda #$80
  sta z:$39
@copy:
  here $AA4F
  phd
  jsr $8F22
  lda a:$0439
  sta z:$51
  pld
  here $AA59
  rts

; ---- $AA95: slot 0 of the acting record gets the choice byte $C4 when the
; low two bits of [$0417] are set; then the shared body.
at $AA95
choice_AA95:
  lda a:$0417
  and #$03
  cmp #$03
  bne @body
  phd
  here $AA9F
  jsr $8F22
  lda #$C4
  sta z:$58
  pld
@body:
  here $AAA7
  jmp body_A9B0

; ---- $AAAA: the fixed choice $8A (class $10, index $80) of record 2 when
; [$1114] is below the bound word and a draw below 101 below the chance
; byte; else the shared body.
  here $AAAA
choice_AAAA:
  ldx a:$1114
  cpx a:$D07F
  bcs @body
  lda #$65
  sta a:$00A8
  here $AAB7
  jsl $009783
  lda a:$00A9
  cmp a:$D083
  bcs @body
  lda #$10
  sta a:$1150
  lda #$8A
  sta a:$1152
  lda #$80
  sta a:$1151
  here $AAD2
  rts
@body:
  here $AAD3
  jmp body_A9B0

; ---- $AAD6: Y := $D084 when [DP+$3B] = $4C, else $D08A; X := twice the
; acting record's counter R+$61; P pushed; the table-driven rest runs in the
; interpreter.
  here $AAD6
index_AAD6:
  ldy #$D084
  lda z:$3B
  cmp #$4C
  beq @counter
.repeat 6
  iny
.endrepeat
@counter:
  here $AAE5
  phd
  here $AAE6
  jsr $8F22
  lda #$00
  xba
  lda z:$61
  pld
  asl a
  tax
  here $AAF1
  php
; STAND-IN: the interpreted rest from $AAF2: a two-byte no-operation the
; generator does not translate, then the pushed P pulled and a return.
  here $AAF2
  .byte $42, $00
  plp
  rts

; ---- $AAF7: the acting record's word R+$14 against the word at Y; below
; it the counters R+$61 and R+$62 grow; then $AB35.
at $AAF7
test_AAF7:
  jsr test_word_AB44
.a16
  here $AAFA
  cmp a:$0000,y
  here $AAFD
  bcs entry_AB35
  jsr count_AB4E
.a8
  here $AB02
  bra entry_AB35

; ---- $AB04: the same test against the word at Y+2; below it the registers
; are loaded for a table copy into the record's weights and DB pushed; the
; rest runs in the interpreter.
  here $AB04
test_AB04:
  jsr test_word_AB44
.a16
  cmp a:$0002,y
  here $AB0A
  bcs entry_AB35
  phd
  here $AB0D
  jsr $8F22
  phd
  pla
  clc
  adc #$0044
  tay
  pld
  ldx #$D0F6
  lda #$0007
  here $AB1E
  phb
; STAND-IN: the interpreted rest from $AB1F: the eight bytes DB:X into the
; record (a move the generator does not translate), DB pulled, a return.
  here $AB1F
  .byte $54, $00, $02
  plb
  rts

; ---- $AB28: the same test as $AAF7 against the word at Y+4.
.a8
at $AB28
test_AB28:
  jsr test_word_AB44
.a16
  cmp a:$0004,y
  here $AB2E
  bcs entry_AB35
  jsr count_AB4E
.a8
  here $AB33
  bra entry_AB35

; ---- $AB35: 8-bit A, 16-bit index registers, then the shared body.
  here $AB35
entry_AB35:
  sep #$20
  rep #$10
  here $AB39
  jmp body_A9B0

; ---- $AB44: A := the acting record's word R+$14, registers 16 bits wide.
at $AB44
test_word_AB44:
  rep #$30
.a16
  phd
  here $AB47
  jsr $8F22
  lda z:$14
  pld
  here $AB4D
  rts

; ---- $AB4E: the acting record's counters R+$61 and R+$62 incremented.
  here $AB4E
count_AB4E:
  sep #$20
.a8
  rep #$10
  phd
  here $AB53
  jsr $8F22
  inc z:$61
  inc z:$62
  pld
  here $AB5B
  rts

; ---- $AB5C: as $AAD6 with Y := $D090 when [DP+$3B] = $4E, else $D094.
  here $AB5C
index_AB5C:
  ldy #$D090
  lda z:$3B
  cmp #$4E
  beq @counter
.repeat 4
  iny
.endrepeat
@counter:
  here $AB69
  phd
  here $AB6A
  jsr $8F22
  lda #$00
  xba
  lda z:$61
  pld
  asl a
  tax
  here $AB75
  php
; STAND-IN: the interpreted rest from $AB76, as at $AAF2.
  here $AB76
  .byte $42, $00
  plp
  rts

; STAND-IN: the routines of the interpreter-only rows $AB7B, $AB94, $ABAD
; and $ABAF, each a bare return.
at $AB7B
  rts
at $AB94
  rts
at $ABAD
  rts
at $ABAF
  rts

; ---- $AC66: X := the counter [$1161] doubled, the hidden byte of A above
; it; P pushed; the rest runs in the interpreter.
at $AC66
index_AC66:
  lda a:$1161
  asl a
  tax
  here $AC6B
  php
; STAND-IN: the interpreted rest from $AC6C, as at $AAF2.
  here $AC6C
  .byte $42, $00
  plp
  rts

; ---- $AC71, $AC8B, $ACA1: [$1114] against the thresholds $D098, $D09A and
; $D09C; below one the counters $1161 and $1162 grow; then $ACB7.
at $AC71
threshold_AC71:
  rep #$30
.a16
  lda a:$1114
  cmp a:$D098
  bcc @below
  here $AC7B
  jmp entry_ACB7
@below:
  sep #$20
.a8
  rep #$10
  inc a:$1161
  inc a:$1162
  here $AC88
  jmp entry_ACB7

  here $AC8B
threshold_AC8B:
  rep #$30
.a16
  lda a:$1114
  cmp a:$D09A
  here $AC93
  bcs entry_ACB7
  sep #$20
.a8
  rep #$10
  inc a:$1161
  inc a:$1162
  here $AC9F
  bra entry_ACB7

  here $ACA1
threshold_ACA1:
  rep #$30
.a16
  lda a:$1114
  cmp a:$D09C
  here $ACA9
  bcs entry_ACB7
  sep #$20
.a8
  rep #$10
  inc a:$1161
  inc a:$1162
  here $ACB5
  bra entry_ACB7

; ---- $ACB7: as $AB35.
  here $ACB7
entry_ACB7:
  sep #$20
  rep #$10
  here $ACBB
  jmp body_A9B0
