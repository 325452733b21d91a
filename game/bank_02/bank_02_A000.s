; Guest code of $02:A000-$A7FF as far as it is reconstructed: the two table
; conversions between the codes at DP+$E2 and DP+$E3 ($A18E, $A1A4), the
; largest of the packed flag words 2 to 4 ($A3E4), the packed flag words of
; a range of records ($A40C with its bit-rearranging step $A46B) and the
; store of $81 at $10D1 ($A77E). The main battle routine from $A28C is not
; listed yet.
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
; runs over the row $A22B and on into $A28C), a bare return for the
; interpreter-only row $A22B and one for the main battle routine's row
; $A28C. The table bytes are a pattern no code relies on.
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
  rts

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

; STAND-IN: the routine of the interpreter-only row $A647, a bare return.
.a8
at $A647
  rts

; ---- $A77E: $81 into the byte $10D1.
at $A77E
store_A77E:
  lda #$81
  sta a:$10D1
  here $A783
  rts
