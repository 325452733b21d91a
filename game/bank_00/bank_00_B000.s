; Guest code of $00:B000-$B7FF, as far as it is reconstructed: the end of the
; command $AFFE of the window before and the script condition routines
; $B1A1-$B22E. Each comparison leaves C = (working value >= operand) and
; Z = (working value = operand), unsigned over the 32 bits at DP $9E-$A1.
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
