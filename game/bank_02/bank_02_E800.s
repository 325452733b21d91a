; Guest code of $02:E800-$EFFF as far as it is reconstructed: the slot object
; routines ($E8CD set-up, $E905 appearance search, $E930 appearance copy,
; $E969 eight-slot claim, $E992 block-move set-up), the object sprite
; creation ($E9F7) with its free-object search ($EA60), the OAM slot
; allocator ($EA7F), the slot search ($EA9F), the entry reset ($EACA) with
; its closing instructions ($EB00), the high-table toggle ($EB14), the
; four-slot claim ($EB30), the glyph string drawing ($EB55 with $EBD2 and
; $EBEB), the glyph sheet's block clear ($EC45), the number sprites ($ED98,
; $EDFC, $EE1F) and the wait routine ($EE91).
; Bytes marked STAND-IN are not the game's and are never compared with the
; game image; the rest of the window is filler.
.p816
.smart -
.segment "B02_E800"
.org $E800

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

.macro here addr
  .assert * = addr, error, "instruction off its address"
.endmacro

; STAND-IN: $E800-$E8CC is filler (no entry of this window lies there).

; ---- $E8CD: object X gets the stream offset of set-up entry A ($06:FBC1 +
; 4a), its stream record bytes cleared; the entry's second word becomes the
; slot set-up word of slot Y.
.a8
.i8
at $E8CD
setup_E8CD:
  php
  rep #$30
.a16
.i16
  pha
  phx
  phy
  here $E8D3
  and #$00FF
  asl a
  asl a
  tax
  tya
  asl a
  tay
  here $E8DC
  lda f:$06FBC1,x
  pha
  lda f:$06FBC3,x
  sta a:$0AB7,y
  here $E8E8
  lda $05,s
  tax
  pla
  sta f:$7EC3C0,x
  xba
  sta f:$7EC3E0,x
  here $E8F5
  lda #$0000
  sta f:$7EC400,x
  sta f:$7EC420,x
  here $E900
  ply
  plx
  pla
  plp
  rts

; ---- $E905: the highest slot above Y (from 4 down) whose key at DP $B2
; equals A; a match gives slot Y's object that slot's appearance and
; answers A + 1, else 0.
.a8
.i8
  here $E905
search_E905:
  sep #$20
  sep #$10
  pha
  pha
  phx
  phy
  here $E90D
  ldx #$04
  lda #$00
  sta $04,s
@next:
  here $E913
  txa
  cmp $01,s
  beq @done
  lda z:$B2,x
  cmp #$FF
  beq @step
  cmp $03,s
  beq @found
@step:
  here $E922
  dex
  bra @next
@found:
  here $E925
  jsr $E930
  inc a
  sta $04,s
@done:
  here $E92B
  ply
  plx
  pla
  pla
  rts

; ---- $E930: the object of slot Y takes base tile, high attribute bits and
; palette bits of the object of slot X; its frame selector is cleared.
  here $E930
copy_E930:
  php
  sep #$20
  sep #$10
  pha
  phx
  phy
  here $E938
  txy
  ldx z:$C1,y
  lda f:$7EC320,x
  pha
  lda f:$7EC2C0,x
  pha
  lda f:$7EC300,x
  pha
  here $E94A
  lda $04,s
  tay
  ldx z:$C1,y
  pla
  sta f:$7EC300,x
  pla
  sta f:$7EC2C0,x
  pla
  sta f:$7EC320,x
  here $E95E
  lda #$00
  sta f:$7EC2E0,x
  here $E964
  ply
  plx
  pla
  plp
  rts

; ---- $E969: the first free slot of eight in the in-use mask at DP $C9 is
; claimed; answers its byte of the claim table at $E98A, or $FF.
  here $E969
claim_E969:
  phx
  phy
  php
  sep #$20
  sep #$10
  here $E970
  ldx #$00
  ldy #$08
  lda #$01
@try:
  here $E976
  tsb z:$C9
  beq @free
  asl a
  inx
  dey
  bne @try
  here $E97F
  lda #$FF
  bra @out
@free:
  here $E983
  lda a:$E98A,x
@out:
  here $E986
  plp
  ply
  plx
  rts

; STAND-IN: the claim table (game data).
  here $E98A
  .byte $10, $11, $12, $13, $14, $15, $16, $17

; ---- $E992: count, source and destination of a 16-byte block move from A
; and the slot set-up word of slot Y; the move itself runs from $E9C9.
  here $E992
move_E992:
  php
  sep #$20
  sep #$10
  pha
  phx
  phy
  php
  here $E99B
  rep #$20
  rep #$10
.a16
.i16
  and #$00FF
  asl a
  asl a
  asl a
  asl a
  asl a
  here $E9A7
  adc #$0100
  adc #$C040
  tay
  here $E9AE
  lda $02,s
  and #$00FF
  asl a
  tax
  here $E9B5
  lda a:$0AB7,x
  and #$00FF
  phx
  here $E9BC
  asl a
  asl a
  asl a
  asl a
  clc
  adc #$82C0
  tax
  here $E9C5
  lda #$000F
  phb
  here $E9C9
; STAND-IN: a no-op the generator does not translate in place of the move,
; then the pulls of DB, the word 2j, both P bytes and the saved Y, X and A,
; and the return.
  .byte $42, $00
  plb
  plx
  plp
.a8
.i8
  ply
  plx
  pla
  plp
  rts

; ---- $E9F7: a new object for rectangle record Y: preset, placed 8 pixels
; per unit from the record (records 0 and 1 32 pixels lower), one OAM slot
; claimed and its high-table bits toggled, marked in use; answers its number.
at $E9F7
create_E9F7:
  phx
  phy
  php
  here $E9FA
  jsr $EA60
  lda #$00
  sta f:$7EC300,x
  sta f:$7EC2E0,x
  sta f:$7EC380,x
  lda #$FF
  sta f:$7EC2C0,x
  here $EA11
  phx
  lda $03,s
  asl a
  asl a
  tay
  here $EA17
  lda a:$0A27,y
  lsr a
  sec
  sbc #$04
  clc
  adc a:$0A25,y
  asl a
  asl a
  asl a
  sta f:$7EC280,x
  here $EA29
  lda a:$0A28,y
  sec
  sbc #$08
  clc
  adc a:$0A26,y
  pha
  here $EA34
  lda $04,s
  cmp #$02
  bpl @plain
  pla
  inc a
  inc a
  inc a
  inc a
  bra @place
@plain:
  here $EA41
  pla
@place:
  asl a
  asl a
  asl a
  sta f:$7EC2A0,x
  here $EA49
  ldy #$01
  jsr $EA7F
  jsr $EB14
  sta f:$7EC260,x
  lda #$C0
  sta f:$7EC240,x
  here $EA5B
  pla
  plp
  ply
  plx
  rts

; ---- $EA60: X = the first object whose flags byte has bit 7 clear, or $FF;
; its frame selector and byte $7E:C360 + X are cleared.
  here $EA60
free_EA60:
  pha
  phy
  ldy #$20
  ldx #$00
@scan:
  here $EA66
  lda f:$7EC240,x
  bpl @found
  inx
  dey
  bne @scan
  ldx #$FF
@found:
  here $EA72
  lda #$00
  sta f:$7EC2E0,x
  sta f:$7EC360,x
  ply
  pla
  rts

; ---- $EA7F: a run of Y free OAM slots: each entry reset and its bit set in
; the bitmap at $0B00; answers the run's first slot, or $FF.
  here $EA7F
alloc_EA7F:
  jsr $EA9F
  cmp #$80
  bpl @none
  pha
@claim:
  here $EA87
  jsr $EACA
  pha
  phd
  pea $0B00
  pld
  here $EA90
  jsl $00974E
  pld
  pla
  inc a
  dey
  bne @claim
  here $EA9A
  pla
  rts
@none:
  here $EA9C
  lda #$FF
  rts

; ---- $EA9F: the first slot of the first run of Y clear bits in the bitmap
; at $0B00 that ends at slot $7E or lower, or $FF.
  here $EA9F
search_EA9F:
  phy
  lda #$00
@head:
  here $EAA2
  pha
  phd
  pea $0B00
  pld
  here $EAA8
  jsl $00975A
  pld
  inc a
  dec a
  bne @taken
  here $EAB1
  pla
  inc a
  cmp #$80
  bpl @fail
  dey
  bne @head
  here $EABA
  sec
  sbc $01,s
@exit:
  here $EABD
  ply
  rts
@taken:
  here $EABF
  lda $02,s
  tay
  pla
  inc a
  bra @head
@fail:
  here $EAC6
  lda #$FF
  bra @exit

; ---- $EACA: OAM entry A back to X $FF, Y $C0, tile $FE, attributes $01, its
; high-table bits toggled with the mask at $EB10; $EB00 on is also an entry.
  here $EACA
reset_EACA:
  pha
  phx
  phy
  php
  here $EACE
  rep #$30
.a16
.i16
  pha
  and #$00FF
  asl a
  asl a
  tax
  here $EAD7
  sep #$20
.a8
  rep #$10
  lda #$01
  sta a:$0C03,x
  lda #$FE
  sta a:$0C02,x
  lda #$FF
  sta a:$0C00,x
  lda #$C0
  sta a:$0C01,x
  here $EAEF
  rep #$30
.a16
  lda $01,s
  and #$00FF
  lsr a
  lsr a
  tax
  here $EAF9
  pla
  and #$0003
  tay
  sep #$20
.a8
  here $EB00
toggle_EB00:
  rep #$10
  lda a:$EB10,y
  eor a:$0E00,x
  sta a:$0E00,x
  here $EB0B
  plp
  ply
  plx
  pla
  rts

; STAND-IN: the high-table masks of $EACA and $EB00 (game data).
  here $EB10
  .byte $03, $0C, $30, $C0

; ---- $EB14: OAM slot A's high-table bits toggled with the mask at $EB2C.
.i8
  here $EB14
toggle_EB14:
  pha
  phx
  phy
  lsr a
  lsr a
  tax
  here $EB1A
  lda $03,s
  and #$03
  tay
  lda a:$EB2C,y
  eor a:$0E00,x
  sta a:$0E00,x
  here $EB28
  ply
  plx
  pla
  rts

; STAND-IN: the high-table masks of $EB14 (game data).
  here $EB2C
  .byte $02, $08, $20, $80
  here $EB30

; ---- $EB30: the first free slot of four in the in-use mask at D + $C8 is
; claimed; A = its byte from the table after the routine, or $FF when all
; four are taken. X, Y and P come back.
.a8
.i8
claim_EB30:
  php
  sep #$20
  sep #$10
  phx
  phy
  here $EB37
  ldy #$04
  ldx #$00
  lda #$01
try_EB3D:
  here $EB3D
  tsb z:$C8
  beq claimed_EB4A
  asl a
  inx
  dey
  bne try_EB3D
  here $EB46
  lda #$FF
  bra done_EB4D
claimed_EB4A:
  here $EB4A
  lda a:$EB51,x
done_EB4D:
  here $EB4D
  ply
  plx
  plp
  rts

; STAND-IN: the four slot bytes of $EB30 (game data).
  here $EB51
  .byte $21, $43, $65, $87

; ---- $EB55: glyph string [$CA] into the glyph tile sheet from cell [$CB]:
; the sheet's block cleared, then 56 cells drawn or skipped by the string's
; codes, walking an 8-cell-wide column. D = $0A00; A, DB, X, Y and P come
; back.
.a8
.i8
  here $EB55
glyphs_EB55:
  pha
  phb
  phx
  phy
  php
  sep #$20
  rep #$10
.i16
  here $EB5E
  lda #$0B
  pha
  plb
  here $EB62
  jsr $EC45
  lda #$06
  sta z:$8A
  lda #$7E
  sta z:$8D
  lda #$38
  sta z:$CE
  here $EB71
  lda z:$CB
  and #$08
  sta z:$CD
  here $EB77
  lda z:$CA
  jsr $EBD2
  here $EB7C
  sty z:$CF
; One code: a single cell, a run of drawn cells (count, then the glyph
; byte) or a run of skipped cells.
code_EB7E:
  here $EB7E
  ldy #$0001
  lda #$02
  sta z:$90
  lda #$00
  xba
  here $EB88
  lda a:$0000,x
  bit #$80
  beq glyph_EBA0
  here $EB8F
  and #$3F
  tay
  lda a:$0000,x
  inx
  bit #$40
  beq glyph_EBA0
  here $EB9A
  lsr z:$90
  lsr z:$90
  bra offset_EBAD
glyph_EBA0:
  here $EBA0
  lda a:$0000,x
  and #$60
  lsr a
  lsr a
  tsb z:$90
  here $EBA9
  lda a:$0000,x
  inx
offset_EBAD:
  here $EBAD
  and #$1F
  sta z:$D0
; One cell; past the end of the column's half of a row, the same half of
; the next row.
cell_EBB1:
  here $EBB1
  jsr $EBEB
  lda z:$CB
  and #$08
  cmp z:$CD
  beq budget_EBC3
  here $EBBC
  clc
  lda z:$CB
  adc #$08
  sta z:$CB
budget_EBC3:
  here $EBC3
  dec z:$CE
  beq done_EBCC
  dey
  bne cell_EBB1
  bra code_EB7E
done_EBCC:
  here $EBCC
  plp
.i8
  ply
  plx
  plb
  pla
  rts

; ---- $EBD2: record A of the glyph string table at $0B:F08F: X = its
; first word + 2 (the first glyph code), Y = its second word.
.a8
.i16
  here $EBD2
record_EBD2:
  pha
  php
  rep #$30
.a16
  and #$00FF
  asl a
  asl a
  tax
  here $EBDC
  lda f:$0BF091,x
  tay
  lda f:$0BF08F,x
  inc a
  inc a
  tax
  here $EBE8
  plp
.a8
  pla
  rts

; ---- $EBEB: one cell at index [$CB]: a drawn cell's two tiles, glyph
; [$CF] + [$D0] of the set [$CC] picks, through the tile expansion step;
; a skipped cell keeps the tiles. The index moves on by one.
.a8
.i16
  here $EBEB
cell_EBEB:
  pha
  php
  sep #$20
  here $EBEF
  lda z:$90
  bit #$02
  beq next_EC40
  lda #$04
  tsb z:$90
  here $EBF9
  clc
  lda z:$CF
  adc z:$D0
  here $EBFE
  sta a:$4202
  lda #$30
  jsl $00971E
  here $EC07
  lda z:$CC
  bne second_EC12
  rep #$20
.a16
  lda #$BFC1
  bra glyph_EC17
.a8
second_EC12:
  here $EC12
  rep #$20
.a16
  lda #$EFC1
glyph_EC17:
  here $EC17
  clc
  adc a:$4216
  sta z:$8B
  here $EC1D
  lda z:$CB
  and #$00FF
  asl a
  asl a
  asl a
  asl a
  asl a
  adc #$7800
  sta z:$8E
  here $EC2C
  jsl $02E1C3
  clc
  adc #$0200
  sta z:$8E
  here $EC36
  sep #$20
.a8
  lda #$04
  tsb z:$90
  here $EC3C
  jsl $02E1C3
next_EC40:
  here $EC40
  inc z:$CB
  plp
  pla
  rts

; ---- $EC45: the sheet's 8 x 8-tile block from tile [$0ACB] cleared through
; the WRAM port: eight runs of 256 zeros, 512 bytes apart, from $7E:7800 +
; 32 x [$0ACB]. D and P come back.
.a8
.i16
  here $EC45
clear_EC45:
  php
  phd
  sep #$20
  rep #$10
  pea $2100
  pld
  here $EC4F
  stz z:$83
  lda a:$0ACB
  sta a:$4202
  lda #$20
  here $EC59
  jsl $00971E
  rep #$30
.a16
  clc
  lda #$7800
  adc a:$4216
  ldx #$0008
run_EC69:
  here $EC69
  sta z:$81
  sep #$20
.a8
  ldy #$0004
zeros_EC70:
  here $EC70
  .repeat 64
  stz z:$80
  .endrepeat
  here $ECF0
  dey
  beq next_run_ECF6
  jmp zeros_EC70
next_run_ECF6:
  here $ECF6
  rep #$20
.a16
  clc
  adc #$0200
  dex
  beq done_ED02
  jmp run_EC69
done_ED02:
  here $ED02
  pld
  plp
  rts

; STAND-IN: the code of the interpreter-only row $ED05, a bare return.
.a8
  here $ED05
  rts

; ---- $ED98: the digit buffer as sprites from OAM slot A on, units digit
; first, 8 pixels apart, without leading zeros, centred on the number
; position ([$DB] moves right by 4 per counted digit). X and Y come back
; exchanged.
.i8
at $ED98
digits_ED98:
  phx
  phy
  php
  rep #$30
.a16
.i16
  and #$00FF
  asl a
  asl a
  tax
  sep #$20
  rep #$10
.a8
  here $EDA7
  lda a:$0AD7
  asl a
  asl a
  adc z:$DB
  sta z:$DB
  ldy #$0004
digit_EDB3:
  here $EDB3
  lda a:$0AD1,y
  bne draw_EDCC
  cpy #$0004
  beq draw_EDCC
; A zero: drawn while it lies inside the counted digits.
  here $EDBD
  pha
  phy
  lda #$05
  sec
  sbc $01,s
  cmp a:$0AD7
  bpl stop_EDF8
  nop
  ply
  pla
draw_EDCC:
  here $EDCC
  clc
  adc #$90
  sta a:$0C02,x
  lda #$18
  clc
  adc a:$0ADD
  asl a
  sta a:$0C03,x
  here $EDDC
  tya
  asl a
  asl a
  asl a
  adc z:$DB
  sta a:$0C00,x
  lda z:$DC
  sta a:$0C01,x
  here $EDEA
  inx
  inx
  inx
  inx
  dey
  cpy #$00FF
  bne digit_EDB3
exit_EDF4:
  here $EDF4
  plp
.i8
  plx
  ply
  rts
.i16
stop_EDF8:
  here $EDF8
  ply
  pla
  bra exit_EDF4

; ---- $EDFC: the number position from rectangle X of the table at $0A25:
; [$DB] = ((width / 2) + column) x 8 - 40, [$DC] = ((height / 2) + row) x 8.
.i8
  here $EDFC
position_EDFC:
  phy
  txa
  asl a
  tay
  here $EE00
  lda a:$0A27,y
  lsr a
  clc
  adc a:$0A25,y
  asl a
  asl a
  asl a
  sec
  sbc #$28
  sta z:$DB
  here $EE10
  lda a:$0A28,y
  lsr a
  clc
  adc a:$0A26,y
  asl a
  asl a
  asl a
  sta z:$DC
  ply
  rts

; ---- $EE1F: A into the digit buffer $0AD1-$0AD8: five digits by repeated
; subtraction of the place values after the routine, the count of
; significant digits; $7FFF gives the five marker digits.
.a16
.i8
  here $EE1F
number_EE1F:
  phx
  phy
  stz a:$0AD1
  stz a:$0AD3
  stz a:$0AD5
  stz a:$0AD7
  ldx #$FF
  stx a:$0AD6
  here $EE32
  cmp #$7FFF
  bne zero_EE53
  ldx #$05
  stx a:$0AD7
  ldx #$0A
  stx a:$0AD1
  inx
  stx a:$0AD2
  inx
  stx a:$0AD3
  inx
  stx a:$0AD4
  inx
  stx a:$0AD5
  bra done_EE84
zero_EE53:
  here $EE53
  cmp #$0000
  bne digits_EE5D
  inc a:$0AD7
  bra done_EE84
digits_EE5D:
  here $EE5D
  ldx #$00
  txy
; Position X: counted from the first place value that fits on; the digit
; grows while the place value still fits.
place_EE60:
  here $EE60
  phx
  ldx a:$0AD7
  bne count_EE6B
  cmp a:$EE87,y
  bmi kept_EE6E
count_EE6B:
  here $EE6B
  inc a:$0AD7
kept_EE6E:
  plx
subtract_EE6F:
  here $EE6F
  cmp a:$EE87,y
  bmi next_EE7D
  inc a:$0AD1,x
  sec
  sbc a:$EE87,y
  bra subtract_EE6F
next_EE7D:
  here $EE7D
  iny
  iny
  inx
  cpx #$05
  bne place_EE60
done_EE84:
  here $EE84
  ply
  plx
  rts

; STAND-IN: the place values of $EE1F (game data).
  here $EE87
  .word 10000, 1000, 100, 10, 1

; ---- $EE91: DB, X, Y, A and P saved; the wait byte at D + $E6 raised and
; polled until other code has set it back to zero; then the operands of the
; 16-byte block move.
.a16
.i8
  here $EE91
wait_EE91:
  phb
  phx
  phy
  pha
  php
  sep #$20
.a8
  rep #$10
.i16
  here $EE9A
  inc z:$E6
poll_EE9C:
  here $EE9C
  lda z:$E6
  bne poll_EE9C
  rep #$30
.a16
  ldx #$EEC7
  ldy #$C200
  lda #$000F
  here $EEAB
; STAND-IN: the rest of the wait routine. The block move has no native
; form: the move, the pulls and the return run in the interpreter.
  mvn #$02, #$7E
  plp
.i8
  pla
  ply
  plx
  plb
  rts

; STAND-IN: the 16 bytes the move carries (game data).
at $EEC7
  .byte $C0, $C1, $C2, $C3, $C4, $C5, $C6, $C7
  .byte $C8, $C9, $CA, $CB, $CC, $CD, $CE, $CF

; STAND-IN: the code of the interpreter-only row $EEE7, a bare return.
.a8
at $EEE7
  rts
