; Guest code of $00:A000-$A7FF, as far as it is reconstructed: the script
; command $A06E and the start of the parameter store routine $A7F9 (its first
; four instructions; the code from $A801 on is not translated). Code marked STAND-IN runs only in the
; interpreter and is never compared with the game image.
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

; ---- $A7F9: DP $64-$65 = A, DP $62-$63 = X, then 8-bit A and index.
at $A7F9
.a16
.i16
  sta $64
  stx $62
  sep #$20
  sep #$10
.a8
.i8
  .assert * = $A801, error, "parameter store"
; The routine hands over at $A801 with M = 1 and X = 1, as the two SEPs
; above leave them (the interpreter resumes with 8-bit A and index).
; STAND-IN for the code at $A801 (not translated): back to 16 bits, return.
  jmp ($A804)
  .word $A806
  rep #$30
  rts
