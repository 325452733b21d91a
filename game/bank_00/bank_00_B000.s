; Guest code of $00:B000-$B7FF, as far as it is reconstructed: the end of the
; command $AFFE of the window before, the script accumulator's add and divide
; ($B094, $B11B) with the code before them that they run, the variable reads
; $B188 and $B196, the script condition routines $B1A1-$B22E, the script text
; output $B2F4-$B4B0, the no-op $B354 and the word-list walker $B379. Each
; comparison leaves C = (working value >= operand) and Z = (working value =
; operand), unsigned over the 32 bits at DP $9E-$A1.
; Code marked STAND-IN runs only in the interpreter and is never compared
; with the game image.
.p816
.smart -
.segment "B00_B000"
.org $B000

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

; The last byte of $AFFE's LDA #$0000, then its branch back to the body.
  .byte $00
  bra $AFE9

; ---- $B07E: the tail of an accumulator add (the word at $B083 is not on the
; path of $B094): a one-byte operand through $AF2A added to the script
; accumulator DP $9E-$A1.
at $B07E
.a16
.i16
  jsr $AF2A
  bra $B086
at $B086
  clc
  lda $9E
  adc $98
  sta $9E
  lda $A0
  adc $9A
  sta $A0
  rts
; ---- $B094: add a byte operand to the accumulator.
  .assert * = $B094, error, "accumulator add"
  lda #$0000
  bra $B07E

; ---- $B10C: the tail of an accumulator divide: the divisor to DP $9C, the
; accumulator to the dividend DP $98-$9B, then the division $96E4 (quotient
; back into DP $9E-$A1, remainder in DP $A2).
at $B10C
  sta $9C
  lda $9E
  sta $98
  lda $A0
  sta $9A
  jsl $0096E4
  rts
; ---- $B11B: divide the accumulator by a byte operand.
  .assert * = $B11B, error, "accumulator divide"
  lda [$17]
  inc $17
  and #$00FF
  bra $B10C

; ---- $B188, $B196: the byte and the word variable at the address operand
; (in DB); X = the address.
at $B188
  lda [$17]
  inc $17
  inc $17
  tax
  lda a:$0000, x
  and #$00FF
  rts
  .assert * = $B196, error, "word variable"
  lda [$17]
  inc $17
  inc $17
  tax
  lda a:$0000, x
  rts

; ---- $B1A1: test the game flag named by a byte operand (Z set: clear).
at $B1A1
.a16
.i16
  phd
  lda [$17]
  inc $17
  and #$00FF
  .assert * = $B1A9, error, "flag test"
; STAND-IN for the code at $B1A9 (not translated): restore D, test flag A
; of the array at $0EA8, return with its Z.
  jmp ($B1AC)
  .word $B1AE
  pld
  jsl $009776
  rts

; ---- $B1B4: test flag (the word at DB:$009E) of the array at DP $2E.
  .assert * = $B1B4, error, "flag test at DP $2E"
  lda $2E
  phd
  tcd
  lda a:$009E
  jsl $00975A
  pld
  inc a
  dec a
  rts

; ---- $B1C3: compare with a byte operand.
  lda [$17]
  inc $17
  and #$00FF
  sta $64
  sec
  lda $A0
  bne :+
  lda $9E
  cmp $64
: rts

; ---- $B1D6: compare with a word operand.
  lda [$17]
  inc $17
  inc $17
  sta $64
  sec
  lda $A0
  bne :+
  lda $9E
  cmp $64
: rts

; ---- $B1E8: compare with a three-byte operand (low word, then high byte).
  lda [$17]
  inc $17
  inc $17
  sta $64
  lda [$17]
  inc $17
  and #$00FF
  sta $62
  lda $A0
  cmp $62
  bne :+
  lda $9E
  cmp $64
: rts

; ---- $B204: compare with the byte variable at the address operand (in DB).
  lda [$17]
  inc $17
  inc $17
  tax
  lda a:$0000, x
  and #$00FF
  sta $64
  sec
  lda $A0
  bne :+
  lda $9E
  cmp $64
: rts

; ---- $B21D: compare with the word variable at the address operand (in DB).
  lda [$17]
  inc $17
  inc $17
  tax
  sec
  lda $A0
  bne :+
  lda $9E
  cmp a:$0000, x
: rts
  .assert * = $B22F, error, "end of the condition routines"

; ---- $B2F4: skip one cell of the script text output.
at $B2F4
.a16
.i16
  inc $1A
  inc $1A
  rts

; ---- $B2F9: the script word as a cell, unchanged (the store tail of $9DBD
; from $9DCB, after the attribute).
  lda [$17]
  inc $17
  inc $17
  jmp $9DCB

; ---- $B354: nothing.
at $B354
  rts
; STAND-IN code at the interpreter-only row $B355.
  rts
; STAND-IN code at the interpreter-only row $B35B, the word-list item (not
; described): appends A to the word log at $7F:F000 (its length in bytes at
; $7F:F0FE); returns with 8-bit widths when the word at $7F:F0FC is not 0.
at $B35B
  phx
  pha
  lda f:$7FF0FE
  tax
  pla
  sta f:$7FF000, x
  inx
  inx
  txa
  sta f:$7FF0FE
  plx
  lda f:$7FF0FC
  beq :+
  sep #$30
: rts

; ---- $B379: each word of the list in the stream up to $FFFF to $B35B, in A.
at $B379
.a16
.i16
  lda [$17]
  inc $17
  inc $17
  cmp #$FFFF
  beq :+
  jsr $B35B
  rep #$30
  bra $B379
: rts

; ---- $B49E, $B4A7: the low mark DP $44 := min($44, output position), the
; high mark DP $46 := max($46, output position).
at $B49E
  lda $1A
  cmp $44
  bcs :+
  sta $44
: rts
  lda $1A
  cmp $46
  bcc :+
  sta $46
: rts

; ---- $B4B0: tile $00FF with the attribute through the output pointer, or a
; new line at column DP $25 ($A8C0) when bit 5 of the mode word $00DA is set.
  lda #$0020
  and a:$00DA
  beq :+
  jmp $A8C0
: lda #$00FF
  jmp $9DC9
  .assert * = $B4C1, error, "end of the text output"
