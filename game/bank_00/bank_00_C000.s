; Guest code of $00:C000-$C7FF: the decrement at direct page X, the
; thirteen-pass clear, the set-ups at $C604 (through $C5B5) and $C729 and
; the bit clear at $0111. Bytes outside these routines are unknown here and
; left as filler; code marked STAND-IN only gives the interpreter something
; to run where the game's own code continues.
.p816
.smart -
.segment "B00_C000"
.org $C000

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

; ---- $C20B: decrement the word at direct page X.
at $C20B
.a16
.i16
  dec $00, x
  rts

; ---- $C54B: clear DB:Y + 0, 2, ..., $1A0: thirteen passes of the unrolled
; 8-bit fill at $99EA, Y advanced by $20 each (the carry chained).
at $C54B
clear_C54B:
  ldx #$000D
  clc
@pass:
  sep #$20
.a8
  lda #$00
  jsr $99EA
  rep #$30
.a16
  tya
  adc #$0020
  tay
  dex
  bne @pass
  rts
  .assert * = $C561, error, "thirteen-pass clear"

; ---- $C5B5 (reached by the jump at $C604): $0000 at $7E:3007, then the
; registers for the rest.
at $C5B5
  lda #$0000
  sta f:$7E3007
  ldx #$3007
  ldy #$3009
  lda #$01AD
  .assert * = $C5C5, error, "set-up at $C5B5"
; STAND-IN for the code at $C5C5 (not translated): return.
  jmp ($C5C8)
  .word $C5CA
  rts

at $C604
  jmp $C5B5

; ---- $C729: return unless bit 7 of A; else Y's low byte at DB:X and the
; registers for the rest.
at $C729
setup_C729:
  and #$0080
  beq @done
  sep #$20
.a8
  tya
  sta a:$0000, x
  txy
  iny
  iny
  lda #$15
  .assert * = $C739, error, "set-up at $C729"
; STAND-IN for the code at $C739 (not translated): return.
  jmp ($C73C)
  .word $C73E
@done:
  rts

; ---- $C78D: clear bits 7 and 6 of DB:$0111; returns with M = 1.
at $C78D
  sep #$20
  lda #$C0
  trb a:$0111
  rts
  .assert * = $C795, error, "bit clear"
