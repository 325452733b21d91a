; Guest code of $00:A000-$A7FF, as far as it is reconstructed: the script
; commands from $A06E to $A1AB (operand loads, fixed-script jumps, the
; pointer-table fetch) and the start of the parameter store routine $A7F9
; (its first four instructions; the code from $A801 on is not translated).
; Code marked STAND-IN runs only in the interpreter and is never compared
; with the game image.
;
; Script commands are entered by the interpreted script loop with JSR, with
; 16-bit A and index registers. Operands are read through the script pointer
; at DP $17-$19: a byte operand is a 16-bit read masked to its low byte, a
; word operand a 16-bit read; each consumed byte is one INC of the low word
; (it never carries into the bank byte).
.p816
.smart -
.segment "B00_A000"
.org $A000

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

; ---- $A06E: script command: DP $2E-$2F = $0EA6.
at $A06E
.a16
.i16
  lda #$0EA6
  sta $2E
  rts

; ---- $A074: DP $2E-$2F = a word operand.
at $A074
  lda [$17]
  inc $17
  inc $17
  sta $2E
  rts

; ---- $A07D: DP $1E = a byte operand (8-bit store, $1F untouched).
at $A07D
  lda [$17]
  inc $17
  and #$00FF
  sep #$20
.a8
  sta $1E
  rts
.a16

; ---- $A089: DP $3F-$41 = a long address (word, then bank byte).
at $A089
  lda [$17]
  inc $17
  inc $17
  sta $3F
  lda [$17]
  inc $17
  and #$00FF
  sep #$20
.a8
  sta $41
  rts
.a16

; ---- $A09D: DP $27 = a byte operand.
at $A09D
  lda [$17]
  inc $17
  and #$00FF
  sep #$20
.a8
  sta $27
  rts
.a16

; ---- $A0A9: DP $1D = a byte operand.
at $A0A9
  lda [$17]
  inc $17
  and #$00FF
  sep #$20
  rep #$10
.a8
  sta $1D
  rts
.a16

; ---- $A0B7: DP $25-$26 = a word operand.
at $A0B7
  lda [$17]
  inc $17
  inc $17
  sta $25
  rts

; ---- $A0C0, $A0DF, $A0FE: commands that run wholly in the interpreter.
; STAND-IN for each (not translated): a jump through a pointer to a plain
; return, so that the interpreter leaves every register as it found it.
.repeat 3, k
at $A0C0 + 31 * k
  jmp ($A0C3 + 31 * k)
  .word $A0C5 + 31 * k
  rts
.endrepeat

; ---- $A11D: DP $28-$29 = a word operand, DP $2A-$2B = a second one.
at $A11D
  lda [$17]
  inc $17
  inc $17
  sta $28
  lda [$17]
  inc $17
  inc $17
  sta $2A
  rts

; ---- $A150, $A15C: the script goes on at a fixed address of bank $03
; (bank byte first, then the low word).
.repeat 2, k
at $A150 + 12 * k
.a16
  sep #$20
.a8
  lda #$03
  sta $19
  ldx #(k = 0) * $AEA7 + (k = 1) * $8457
  stx $17
  rts
.endrepeat
.a16

; ---- $A1AB: DP $9E-$9F = the word at offset B of the table that the long
; pointer at DB:W addresses (operands: word W, byte B). The bank byte of the
; pointer is pushed with a zero byte below it, so that the second pull
; leaves DB = $00.
at $A1AB
  lda [$17]
  inc $17
  inc $17
  tax
  lda [$17]
  inc $17
  and #$00FF
  clc
  adc a:$0000, x
  tay
  lda a:$0002, x
  and #$00FF
  pha
  plb
  lda a:$0000, y
  tax
  lda a:$0002, y
  plb
  stx $9E
  rts

; ---- $A7F9: DP $64-$65 = A, DP $62-$63 = X, then 8-bit A and index.
at $A7F9
.a16
.i16
  sta $64
  stx $62
  sep #$20
; SEP #$10: its operand byte and the code from $A801 on lie in the next
; window (bank_00_A800.s).
  .byte $E2
  .assert * = $A800, error, "end of the window"
