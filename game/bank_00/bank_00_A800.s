; Guest code of $00:A800-$AFFF, as far as it is reconstructed: the end of
; the parameter store routine $A7F9's translated part, the operand
; value fetches $AF2A and $AF47 and the working-value commands $AF6B-$AFFE.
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
