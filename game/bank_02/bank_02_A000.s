; Guest code of $02:A000-$A7FF as far as it is reconstructed: the two table
; conversions between the codes at DP+$E2 and DP+$E3 ($A18E, $A1A4), the
; main battle routine ($A28C-$A3E3 with its second stretch $A497-$A646), the
; largest of the packed flag words 2 to 4 ($A3E4), the packed flag words of
; a range of records ($A40C with its bit-rearranging step $A46B) and the
; store of $81 at $10D1 ($A77E).
; Bytes marked STAND-IN are not the game's and are never compared with the
; game image.
.p816
.smart -
.segment "B02_A000"
.org $A000

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

.macro here addr
  .assert * = addr, error, "instruction off its address"
.endmacro

.a8
.i16

; STAND-IN: the routines of the interpreter-only rows $A017 and $A0E1, each
; a bare return.
at $A017
  rts
at $A0E1
  rts

; ---- $A18E: for the records 0 and 1, the code at DP+$E2 converted into
; the code at DP+$E3 through the table at $A1CC.
at $A18E
convert_A18E:
  lda z:$8B
  cmp #$02
  bcc @convert
  here $A194
  rts
@convert:
  lda #$00
  xba
  lda z:$E2
  sec
  sbc #$22
  tax
  lda a:$A1CC,x
  sta z:$E3
  here $A1A3
  rts

; ---- $A1A4: for the records from 2 on, the code at DP+$E3 converted back
; into the code at DP+$E2 through the table at $A1BA.
  here $A1A4
convert_A1A4:
  lda z:$8B
  cmp #$02
  bcs @convert
  here $A1AA
  rts
@convert:
  lda #$00
  xba
  lda z:$E3
  sec
  sbc #$10
  tax
  lda a:$A1BA,x
  sta z:$E2
  here $A1B9
  rts

; STAND-IN: the two conversion tables (game data; the reach of the second
; runs over the row $A22B and on into $A28C) and a bare return for the
; interpreter-only row $A22B. The table bytes are a pattern no code relies
; on.
  here $A1BA
.repeat $A22B - $A1BA, i
  .byte (i * $35 + $11) & $FF
.endrepeat
  here $A22B
  rts
.repeat $A28C - $A22C, i
  .byte (i * $4B + $07) & $FF
.endrepeat
  here $A28C

; ---- $A28C: the main battle routine. With D = $0400 it builds the packed
; flag words of records 0 and 1 (path A, [$048B] = 1) or, past a random
; gate, of records 2 to 4 (path B), then picks a case and a record from
; their bits and runs the case handler ($A501, $A528, $A5AA) until one of
; them ends the routine or the words are all zero.
battle_A28C:
  pea $0400
  pld
  sep #$20
  rep #$10
  lda z:$17
  and #$80
  beq @go
  here $A29A
  rts
@go:
  stz z:$D0
  lda z:$8B
  cmp #$01
  beq @path_a
  here $A2A3
  jmp battle_path_b

; Path A: the words of records 0 and 1 at $04C4 and $04C6.
@path_a:
  here $A2A6
  ldx #$04C4
  stx z:$92
  stz z:$8B
  lda #$01
  sta z:$8C
  here $A2B1
  jsr words_A40C

; The loop head of path A: the words read afresh on every pass.
battle_loop_a:
  here $A2B4
  rep #$30
.a16
  lda z:$C4
  ora z:$C6
  bne @case
  sep #$20
.a8
  rep #$10
  lda z:$D0
  dec a
  beq battle_threshold
  here $A2C5
  rts
@case:
  here $A2C6
  sep #$20
  rep #$10
  lda #$FF
  sta z:$D0
  lda #$01
  sta z:$8B
  stz z:$CE
  here $A2D4
  rep #$30
.a16
  lda z:$C4
  bit #$0100
  beq @not_high
  here $A2DD
  jmp battle_case_A501
@not_high:
  and #$00E0
  beq @not_upper
  here $A2E5
  jmp battle_case_A528
@not_upper:
  lda z:$C4
  ora z:$C6
  and #$0010
  beq @no_bit4
  lda z:$C6
  and z:$C4
  and #$0010
  beq @larger4
  lda a:$10A5
  cmp #$0032
  bcc @larger4
  lda #$0080
  sta z:$CE
  bra @to_A5AA
@larger4:
  lda z:$C6
  cmp z:$C4
  bcc @to_A5AA
  here $A30F
  sep #$20
.a8
  rep #$10
  inc z:$CE
; Reached with M = 0 and with M = 1.
@to_A5AA:
  here $A315
  jmp battle_case_A5AA
.a16
@no_bit4:
  lda z:$C6
  ora z:$C4
  and #$0027
  lda z:$C6
  cmp z:$C4
  bcc @to_A528
  here $A325
  sep #$20
.a8
  rep #$10
  inc z:$CE
; Reached with M = 0 and with M = 1.
@to_A528:
  here $A32B
  jmp battle_case_A528

; The threshold step: a draw below 101 against the table byte of the low
; nibble of [$10A0].
battle_threshold:
  here $A32E
  sep #$20
  rep #$10
  lda #$65
  sta a:$00A8
  here $A337
  jsl $009783
  lda a:$10A0
  and #$0F
  dec a
  tax
  lda a:$A36B,x
  cmp a:$00A9
  bcc @below
  here $A34A
  rts
@below:
  lda a:$102F
  and #$02
  beq @again
  lda #$11
  sta a:$10D0
  lda #$30
  tsb a:$1020
  here $A35C
  rts
@again:
  lda a:$102F
  and #$02
  bne @set
  here $A364
  rts
@set:
  lda #$01
  sta a:$10D0
  here $A36A
  rts

; STAND-IN: the eight table bytes of the threshold step (game data).
  here $A36B
  .byte $10, $20, $30, $40, $50, $60, $70, $80

; Path B: a draw below 101 must be under 50; then the words of records 2 to
; 4 at $04C8, $04CA and $04CC, with [$048B] kept across the call.
battle_path_b:
  here $A373
  lda #$65
  sta a:$00A8
  here $A378
  jsl $009783
  lda a:$00A9
  cmp #$32
  bcc @build
  here $A383
  rts
@build:
  lda z:$8B
  pha
  ldx #$04C8
  stx z:$92
  lda #$02
  sta z:$8B
  lda #$04
  sta z:$8C
  here $A394
  jsr words_A40C
  pla
  sta z:$8B

; The loop head of path B.
battle_loop_b:
  here $A39A
  rep #$30
.a16
  lda z:$C8
  ora z:$CA
  ora z:$CC
  bne @case
  sep #$20
.a8
  rep #$10
  here $A3A8
  rts
@case:
  here $A3A9
  sep #$20
  rep #$10
  lda #$FF
  sta z:$D0
  here $A3B1
  rep #$30
.a16
  lda z:$C8
  ora z:$CA
  ora z:$CC
  and #$0060
  beq @not_56
  here $A3BE
  jsr largest_A3E4
  here $A3C1
  jmp battle_case_A528
@not_56:
  lda z:$C8
  ora z:$CA
  ora z:$CC
  and #$0010
  beq @not_4
  here $A3CF
  jmp battle_case_A5AA
@not_4:
  lda z:$C8
  ora z:$CA
  ora z:$CC
  and #$0027
  bne @low
  here $A3DD
  rts
@low:
  jsr largest_A3E4
  here $A3E1
  jmp battle_case_A528
.a8

; ---- $A3E4: the number (2, 3 or 4) of the largest of the words DP+$C8,
; DP+$CA and DP+$CC into DP+$CE; an equal word never displaces an earlier
; one. DP+$A0 counts the entry under test, DP+$A2 keeps the running maximum.
.a16
at $A3E4
largest_A3E4:
  lda #$0002
  sta z:$CE
  lda #$0003
  sta z:$A0
  lda z:$C8
  sta z:$A2
  cmp z:$CA
  bcs @fourth
  lda z:$A0
  sta z:$CE
  lda z:$CA
  sta z:$A2
@fourth:
  here $A3FE
  inc z:$A0
  lda z:$A2
  cmp z:$CC
  bcc @won
  here $A406
  rts
@won:
  lda z:$A0
  sta z:$CE
  here $A40B
  rts

; ---- $A40C: for each record index from DP+$8B to DP+$8C, one packed word
; of the record's flag bytes $10, $21, $2E and $2F stored at DB:X, X
; starting at [DP+$92]. The loop tests at its end: one pass always runs.
.a8
  here $A40C
words_A40C:
  ldx z:$92
@pass:
  here $A40E
  rep #$30
.a16
  lda #$0000
  sta a:$0000,x
  sep #$20
.a8
  rep #$10
  phd
  here $A41B
  jsr $8F22
  lda z:$10
  inc a
  beq @rearrange
  lda z:$21
  and #$C0
  bne @high
  lda z:$2F
  and #$02
  sta a:$0000,x
@high:
  lda z:$2E
  and #$02
  beq @all
  lda #$7F
  bra @mask
@all:
  lda #$FF
@mask:
  and z:$21
  sta a:$0001,x
@rearrange:
  rep #$30
.a16
  lda a:$0000,x
  jsr rearrange_A46B
  sta a:$0000,x
  sep #$20
.a8
  rep #$10
  lda a:$048B
  cmp #$02
  bcc @next
  lda a:$0001,x
  and #$FE
  sta a:$0001,x
@next:
  inx
  inx
  pld
  inc z:$8B
  lda z:$8C
  cmp z:$8B
  bcs @pass
  here $A46A
  rts

; ---- $A46B: the bits of A rearranged: bits 8-11 to 0-3, bit 1 to 4,
; bit 12 to 5, bits 3 and 13 to 6, bit 14 to 7, bit 15 to 8.
.a16
  here $A46B
rearrange_A46B:
  pha
  pha
  and #$000A
  asl a
  asl a
  asl a
  sta a:$04A0
  pla
  and #$0F00
.repeat 8
  lsr a
.endrepeat
  ora a:$04A0
  sta a:$04A0
  pla
  and #$F000
.repeat 7
  lsr a
.endrepeat
  ora a:$04A0
  here $A496
  rts

; ---- $A497: the record choice stretch of the main battle routine (also
; carried by $A950): among records 2 to 4 with bit 7 of rec+$21 clear, the
; index of the smallest rec+$14 (or a draw 0-4 when bit 3 of the acting
; record's rec+$21 is set) into the acting record's rec+$51; then the
; routine returns.
  here $A497
battle_choice_A497:
  rep #$30
.a16
  lda #$0002
  sta z:$A0
  sta z:$8D
  phd
@first:
  here $A4A1
  jsr $8F2F
  lda z:$21
  and #$0080
  beq @found
  inc a:$04A0
  inc a:$048D
  bra @first
@found:
  here $A4B3
  lda z:$14
  sta a:$04A2
@next:
  here $A4B8
  inc a:$048D
  lda a:$048D
  cmp #$0005
  beq @chosen
  here $A4C3
  jsr $8F2F
  lda z:$21
  and #$0080
  bne @next
  lda z:$14
  cmp a:$04A2
  bcs @next
  sta a:$04A2
  lda a:$048D
  sta a:$04A0
  bra @next
@chosen:
  here $A4DF
  sep #$20
.a8
  rep #$10
  here $A4E3
  jsr $8F22
  lda z:$21
  and #$08
  beq @smallest
  lda #$05
  sta a:$00A8
  here $A4F1
  jsl $009783
  lda a:$00A9
  bra @store
@smallest:
  here $A4FA
  lda a:$04A0
@store:
  here $A4FD
  sta z:$51
  pld
  here $A500
  rts

; ---- $A501: the case of bit 8 of flag word 0: with bit 4 of [$10B8] and a
; non-zero [$1098] the outcome $20/$17, else bit 8 cleared and the next
; pass.
battle_case_A501:
  here $A501
  sep #$20
  rep #$10
  lda a:$10B8
  and #$10
  beq @clear
  lda a:$1098
  bne @outcome
@clear:
  stz z:$C5
  here $A513
  jmp battle_loop_a
@outcome:
  lda #$20
  sta a:$10D0
  lda #$17
  sta a:$10D2
  lda z:$CE
  sta a:$10D1
  sta z:$39
  here $A527
  rts

; ---- $A528: the case of bits 0-2 and 5-7: off path A a mark in the acting
; record when its rec+$5E is $4A; on path A the outcome $30/$11 when $00:DA65
; finds key $11, or $20/$16 by rec+$38 bit 5 and rec+$18; else the flag
; words keep only bit 4 and the loop goes on.
battle_case_A528:
  here $A528
  sep #$20
  rep #$10
  lda z:$8B
  cmp #$01
  beq @path_a
  phd
  here $A533
  jsr $8F22
  lda z:$5E
  pld
  cmp #$4A
  bne @update
  phd
  here $A53E
  jsr $8F22
  lda #$10
  sta z:$50
  lda #$4A
  sta z:$52
  lda a:$04CE
  sta z:$51
  pld
  here $A54F
  rts
@path_a:
  lda #$11
  here $A552
  jsl $00DA65
  inc a
  dec a
  beq @record
  lda #$30
  sta a:$10D0
  lda #$11
  sta a:$10D2
  lda z:$CE
  sta a:$10D1
  sta z:$39
  here $A56B
  rts
@record:
  phd
  here $A56D
  jsr $8F22
  lda z:$18
  xba
  lda z:$38
  pld
  and #$20
  beq @update
  xba
  beq @update
  lda #$20
  sta a:$10D0
  lda #$16
  sta a:$10D2
  lda z:$CE
  sta a:$10D1
  sta z:$39
  here $A58E
  rts
@update:
  here $A58F
  lda z:$8B
  cmp #$02
  bcs @three
  lda #$00
  xba
  lda z:$CE
  asl a
  tax
  lda #$10
  and z:$C4,x
  sta z:$C4,x
  here $A5A2
  jmp battle_loop_a
@three:
  lda #$10
  here $A5A7
  jmp battle_update_A638

; ---- $A5AA: the case of bit 4: off path A a mark in the acting record and
; the record choice when its rec+$5F is $49; on path A the outcome $20/$15
; by rec+$38 bit 6 and rec+$18, or $30/$10 when $00:DA65 finds key $10; else
; bit 4 of the flag words is cleared and the loop goes on.
battle_case_A5AA:
  here $A5AA
  sep #$20
  rep #$10
  lda z:$8B
  cmp #$01
  beq @path_a
  phd
  here $A5B5
  jsr $8F22
  lda z:$5F
  pld
  cmp #$49
  bne @update
  phd
  here $A5C0
  jsr $8F22
  lda #$10
  sta z:$50
  lda #$49
  sta z:$52
  pld
  here $A5CC
  jmp battle_choice_A497
@path_a:
  phd
  here $A5D0
  jsr $8F22
  lda z:$18
  xba
  lda z:$38
  pld
  and #$40
  beq @lookup
  xba
  beq @lookup
  lda #$20
  sta a:$10D0
  lda #$15
  sta a:$10D2
  lda z:$CE
  and #$80
  bne @both
  lda z:$CE
  sta a:$10D1
  here $A5F5
  rts
@both:
  lda z:$CE
  sta a:$10D1
  sta z:$39
  here $A5FD
  rts
@lookup:
  lda #$10
  here $A600
  jsl $00DA65
  inc a
  dec a
  beq @update
  lda #$30
  sta a:$10D0
  lda #$10
  sta a:$10D2
  lda z:$CE
  cmp #$80
  bne @keep
  lda #$01
@keep:
  sta a:$10D1
  sta z:$39
  here $A61F
  rts
@update:
  here $A620
  lda z:$8B
  cmp #$02
  bcs @three
  lda #$00
  xba
  lda z:$CE
  asl a
  tax
  lda #$EF
  and z:$C4,x
  sta z:$C4,x
  here $A633
  jmp battle_loop_a
@three:
  lda #$EF

; The three-entry update: each low byte of the words of records 2 to 4
; masked by the running value, then the next pass of path B.
battle_update_A638:
  here $A638
  and z:$C8
  sta z:$C8
  and z:$CA
  sta z:$CA
  and z:$CC
  sta z:$CC
  here $A644
  jmp battle_loop_b

; STAND-IN: the routine of the interpreter-only row $A647, a bare return.
.a8
  here $A647
  rts

; ---- $A77E: $81 into the byte $10D1.
at $A77E
store_A77E:
  lda #$81
  sta a:$10D1
  here $A783
  rts
