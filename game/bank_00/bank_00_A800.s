; Guest code of $00:A800-$AFFF, as far as it is reconstructed: the end of
; the parameter store routine $A7F9's translated part, the far call $A83F,
; the drawing pointer routines $A8BD-$A8D1, the filled rectangle, the framed
; boxes and their pieces ($AB07-$AD88), the computed address $ABFC, the memory
; stores $A958-$A97D, the operand fetches $A9B3 and $AA22, the script flag
; commands $AEA2-$AEDA, the operand value fetches $AF2A and $AF47 and the
; working-value commands $AF6B-$AFFE.
; The working value lies at DP $9E-$A1, the operand value at DP $98-$9B, the
; staging bytes at DP $A4-$A7. Code marked STAND-IN runs only in the
; interpreter and is never compared with the game image.
.p816
.smart -
.segment "B00_A800"
.org $A800

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

; The operand byte of the SEP #$10 that ends $A7F9's translated part.
  .byte $10
.a8
.i8
  .assert * = $A801, error, "parameter store"
; The routine hands over at $A801 with M = 1 and X = 1, as the two SEPs
; leave them (the interpreter resumes with 8-bit A and index).
; STAND-IN for the code at $A801 (not translated): back to 16 bits, return.
  jmp ($A804)
  .word $A806
  rep #$30
  rts

; ---- $A83F: far call of the long address in the stream (word, then bank):
; $FFFF is pushed, then the far return address $00:A85B, and an RTL through
; the pushed operand - 1 enters the routine. Its RTL comes back at $A85C.
at $A83F
.a16
.i16
  lda [$17]
  inc $17
  inc $17
  tay
  lda [$17]
  inc $17
  and #$00FF
  pea $FFFF
  sep #$20
.a8
  dey
  phk
  pea $A85B
  pha
  phy
  rep #$30
.a16
  .assert * = $A85B, error, "far entry"
  rtl
; STAND-IN for the code at $A85C, where the far routine returns (not
; described): drop the $FFFF and return to the command's caller.
  rep #$30
  ply
  rts

; ---- $A8BD: two row steps of $A8C0 (the second one is $A8C0's own code).
at $A8BD
  jsr $A8C0
; ---- $A8C0: the drawing pointer to column DP $25 (mod 32) of the next row
; of $40 bytes; the bank byte $1C is kept.
  lda #$003E
  trb $1A
  lsr a
  and $25
  asl a
  ora $1A
  adc #$0040
  sta $1A
  rts

; ---- $A8D1: the drawing pointer to column DP $25, row DP $26 from the base
; address at DP $3F-$41 (2 bytes a column, $40 a row, 16-bit sum).
  .assert * = $A8D1, error, "pointer from a position"
  lda $40
  sta $1B
  lda $25
  and #$00FF
  asl a
  sta $1A
  lda $25
  and #$FF00
  lsr a
  lsr a
  adc $1A
  adc $3F
  sta $1A
  rts

; ---- $A958, $A96C, $A97D: store a byte, a word or three bytes of the stream
; at the address operand in the data bank.
at $A958
  lda [$17]
  inc $17
  inc $17
  tax
  lda [$17]
  inc $17
  and #$00FF
  sep #$20
.a8
  sta a:$0000, x
  rts
.a16
  .assert * = $A96C, error, "word store"
  lda [$17]
  inc $17
  inc $17
  tax
  lda [$17]
  inc $17
  inc $17
  sta a:$0000, x
  rts
  .assert * = $A97D, error, "three-byte store"
  jsr $A96C
  lda [$17]
  inc $17
  and #$00FF
  sep #$20
.a8
  sta a:$0002, x
  rts
.a16

; ---- $A9B3: X = the address operand, A = the word at the long address in
; the working value's low three bytes (DP $9E-$A0).
at $A9B3
  lda [$17]
  inc $17
  inc $17
  tax
  lda [$9E]
  rts

; ---- $AA22: X = the address operand, A = the byte operand after it.
at $AA22
  lda [$17]
  inc $17
  inc $17
  tax
  lda [$17]
  inc $17
  and #$00FF
  rts

; STAND-IN code at the interpreter-only row $AACF.
at $AACF
  rts

; ---- $AAF6: nothing.
at $AAF6
  rts

; ---- $AB07: filled rectangle: DP $2B rows of DP $2A entries of tile $00FE
; from the box pointer DP $1A on; the pointer is left on the row below.
at $AB07
  lda $2B
  and #$00FF
  sta $62
  lda $2A
  and #$00FF
  asl a
  tax
  ldy $1A
  lda #$00FE
  jsr $AD85
  sty $1A
  rts

; STAND-IN code at the interpreter-only row $AB20.
  .assert * = $AB20, error, "row after the rectangle"
  rts

; ---- $AB88: framed box: top edge, interior, bottom edge (the three row
; fills), then the corners and sides in its frame block at $ACA6.
at $AB88
  lda #$00FC
  jsr $AD2D
  lda #$00FF
  jsr $AD44
  inc $62
  lda #$80FC
  jsr $AD85
  jmp $ACA6

; STAND-IN code at the interpreter-only rows $AB9F and $ABBA.
  .assert * = $AB9F, error, "row after the first box"
  rts
at $ABBA
  rts

; ---- $ABCE: framed box: top edge, interior, bottom edge (the three row
; fills), then the corners and sides in its frame block at $ACD3.
at $ABCE
  lda #$0045
  jsr $AD2D
  lda #$00FF
  jsr $AD44
  inc $62
  lda #$8045
  jsr $AD85
  jmp $ACD3

; ---- $ABE5: framed box: top edge, interior, bottom edge (the three row
; fills), then the corners and sides in its frame block at $AD00.
  .assert * = $ABE5, error, "third box"
  lda #$0075
  jsr $AD2D
  lda #$00FF
  jsr $AD44
  inc $62
  lda #$8075
  jsr $AD85
  jmp $AD00

; ---- $ABFC: DP $62 = A, DP $64 = $AC96 - 2 X (+ bit 15 of X), X / 2 pushed,
; the total at $00:015F increased by X / 2 rounded up.
  .assert * = $ABFC, error, "computed address"
  sta $62
  txa
  asl a
  eor #$FFFF
  adc #$AC97
  sta $64
  txa
  lsr a
  pha
  adc f:$00015F
  sta f:$00015F
  .assert * = $AC13, error, "computed address remainder"
; STAND-IN for the code at $AC13 (not described): pull the pushed word and
; return.
  jmp ($AC16)
  .word $AC18
  ply
  rts

; ---- $ACA6: frame block of $AB88: the corners and the two sides.
at $ACA6
  jsr $AD52
  lda $1D
  eor #$00F7
  sta ($1A)
  lda $1D
  eor #$00F9
  sta ($1A), y
  lda #$00FB
  jsr $AD64
  lda $1D
  eor #$00F8
  sta ($1A)
  lda $1D
  eor #$00FA
  sta ($1A), y
  lda $1A
  adc #$0040
  sta $1A
  rts

; ---- $ACD3: frame block of $ABCE: the corners and the two sides.
at $ACD3
  jsr $AD52
  lda $1D
  eor #$0040
  sta ($1A)
  lda $1D
  eor #$0042
  sta ($1A), y
  lda #$0044
  jsr $AD64
  lda $1D
  eor #$0041
  sta ($1A)
  lda $1D
  eor #$0043
  sta ($1A), y
  lda $1A
  adc #$0040
  sta $1A
  rts

; ---- $AD00: frame block of $ABE5: the corners and the two sides.
at $AD00
  jsr $AD52
  lda $1D
  eor #$0070
  sta ($1A)
  lda $1D
  eor #$0072
  sta ($1A), y
  lda #$0074
  jsr $AD64
  lda $1D
  eor #$0071
  sta ($1A)
  lda $1D
  eor #$0073
  sta ($1A), y
  lda $1A
  adc #$0040
  sta $1A
  rts

; ---- $AD2D: top edge: the row fill from the box pointer + 2, 2 (w - 2)
; bytes, one row.
  .assert * = $AD2D, error, "top edge"
  pha
  ldy $1A
  iny
  iny
  lda $2A
  and #$00FF
  dec a
  dec a
  asl a
  tax
  lda #$0001
  sta $62
  pla
  jmp $AD85

; ---- $AD44: interior: h - 2 rows on from where the top edge ended.
  pha
  lda $2B
  and #$00FF
  dec a
  dec a
  sta $62
  pla
  jmp $AD85

; ---- $AD52: Y = 2 (w - 1), DP $62 = A = h - 2.
  lda $2A
  and #$00FF
  dec a
  asl a
  tay
  lda $2B
  and #$00FF
  dec a
  dec a
  sta $62
  rts

; ---- $AD64: the two side columns of DP $62 rows below the box pointer's
; row (the right one flipped back), the pointer moved on by $40 a row.
  eor $1D
  sta $64
  lda $1A
  adc #$0040
  sta $1A
  ldx $62
: lda $64
  sta ($1A)
  eor #$4000
  sta ($1A), y
  lda $1A
  adc #$0040
  sta $1A
  dex
  bne :-
  rts

; ---- $AD85: row fill of DP $62 rows of X bytes from DB:Y, rows $40 bytes
; apart, with the tile A XOR the attribute DP $1D.
  eor $1D
  sta $64
  .assert * = $AD89, error, "row writing"
; STAND-IN for the row writing at $AD89 (not described): every word of the
; rows, Y left on the row after the last one, DP $62 = 0, X kept.
  jmp ($AD8C)
  .word rowfill_row
rowfill_row:
  phy
  phx
  cpx #$0000
  beq rowfill_next
rowfill_word:
  sta a:$0000, y
  iny
  iny
  dex
  dex
  bne rowfill_word
rowfill_next:
  plx
  ply
  pha
  tya
  clc
  adc #$0040
  tay
  pla
  dec $62
  bne rowfill_row
  rts

; ---- $AEA2, $AEC7: set and clear game flag n (the byte operand) of the array
; at $0EA8; $AEB5, $AEDA the same on the array at $00D0, reached as the
; direct page of the bit routines (which leave D on the flag's byte).
at $AEA2
  lda [$17]
  inc $17
  and #$00FF
  jsl $009760
  rts
at $AEB5
  lda [$17]
  inc $17
  and #$00FF
  phd
  pea $00D0
  pld
  jsl $00974E
  pld
  rts
  .assert * = $AEC7, error, "flag clear"
  lda [$17]
  inc $17
  and #$00FF
  jsl $00976B
  rts
at $AEDA
  lda [$17]
  inc $17
  and #$00FF
  phd
  pea $00D0
  pld
  jsl $009754
  pld
  rts

; ---- $AF2A: operand value from an immediate operand of A + 1 bytes: the four
; stream bytes at the pointer go to the staging bytes, the pointer moves on
; by A + 1.
at $AF2A
.a16
.i16
  tay
  lda [$17]
  sta $A4
  inc $17
  inc $17
  lda [$17]
  sta $A6
  dec $17
  dec $17
  tya
  sec
  adc $17
  sta $17
  ldx #$00A4
  tya
  bra $AF50

; ---- $AF47: operand value from the address that the stream holds.
  .assert * = $AF47, error, "operand value from an address"
  tay
  lda [$17]
  inc $17
  inc $17
  tax
  tya
; Shared tail: clear the operand value, Y = its address.
  stz $98
  stz $9A
  ldy #$0098
  .assert * = $AF57, error, "operand copy"
; STAND-IN for the copy at $AF57 (not translated): A + 1 bytes from $00:X to
; $00:Y, then return.
  mvn $00, $00
  rts

; Body of $AF6B and $AF70: Y = the address from the stream, X = $009E.
  tax
  lda [$17]
  inc $17
  inc $17
  tay
  txa
  ldx #$009E
  .assert * = $AF67, error, "working value copy"
; STAND-IN for the copy at $AF67 (not translated), as at $AF57.
  mvn $00, $00
  rts

; ---- $AF6B, $AF70: store one or two bytes of the working value at the
; address from the stream.
  lda #$0000
  bra $AF5B
  lda #$0001
  bra $AF5B

; Body of $AF9A: the operand value through $AF47, then into the working value.
at $AF7F
  jsr $AF47
  lda $98
  sta $9E
  lda $9A
  sta $A0
  rts

; ---- $AF9A: working value = the word at the address from the stream.
at $AF9A
  lda #$0001
  bra $AF7F

; ---- $AFBB: DP $9E-$9F = the word at the long address from the stream; the
; bank byte is pushed with a zero byte below it, so that the second pull
; leaves DB = $00.
at $AFBB
  lda [$17]
  inc $17
  inc $17
  tax
  lda [$17]
  inc $17
  and #$00FF
  pha
  plb
  lda a:$0000, x
  tay
  lda a:$0002, x
  plb
  sty $9E
  rts

; ---- $AFD6: working value = the byte at the address from the stream (in
; the data bank); returns with an 8-bit accumulator.
  stz $9E
  stz $A0
  lda [$17]
  inc $17
  inc $17
  tax
  sep #$20
.a8
  lda a:$0000, x
  sta $9E
  rts
.a16

; Body of $AFFE: the operand value through $AF2A, ANDed into the working value.
  .assert * = $AFE9, error, "mask body"
  jsr $AF2A
  bra $AFF1
at $AFF1
  lda $9E
  and $98
  sta $9E
  lda $A0
  and $9A
  sta $A0
  rts

; ---- $AFFE: working value AND a one-byte immediate operand. Its LDA #$0000
; ends and its branch lies in the next window (bank_00_B000.s).
  .byte $A9, $00
  .assert * = $B000, error, "end of the window"
