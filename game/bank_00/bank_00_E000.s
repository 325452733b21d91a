; Guest code of $00:E000-$E7FF, as far as it is reconstructed: the end of
; the table-word set-up that begins at $DFFA (bank_00_D800.s), the byte
; buffer record $E03F and its flush $E1A4. The buffer lies at $7E:35D9, its
; count (the offset of the next byte) at DB:$00CA, the hold flag in bit 7 of
; DB:$00DD. Code marked STAND-IN only gives the interpreter something to run
; where the game's own code continues.
.p816
.smart -
.segment "B00_E000"
.org $E000

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

.a16
.i16
setup_tail_E000:
  sta f:$0000CC
  ldx $03
  ldy $05
  lda #$0008
  sta $09
  clc
  pea $E013
  .assert * = $E011, error, "table-word set-up end"
; STAND-IN for the code at $E011 (not translated): drop the pushed word and
; return.
  jmp ($E014)
  .word $E016
  pla
  rts

; ---- $E03F: record A's low byte at the buffer's end (the whole word is
; written, the count steps by one), unless bit 7 of $00DD holds it off.
at $E03F
record_E03F:
  tay
  lda #$0080
  and a:$00DD
  bne @held
  tya
  ldx a:$00CA
  sta f:$7E35D9, x
  inc a:$00CA
@held:
  tya
  rts
  .assert * = $E055, error, "byte record"

; STAND-IN code at the interpreter-only dispatch rows.
  rts
at $E076
  rts
at $E09A
  rts
at $E09F
  rts
at $E0A5
  rts

; ---- $E1A4: flush: hold recording, hand the buffer ($7E:35D9, the count's
; low byte) to $00:A7F9 when it is not empty, resume; D = $005E after it.
at $E1A4
flush_E1A4:
  lda #$0000
  tcd
  sep #$20
.a8
  lda #$80
  tsb a:$00DD
  lda #$7E
  xba
  lda a:$00CA
  rep #$30
.a16
  beq @empty
  ldx #$35D9
  jsr $A7F9
@empty:
  lda #$0080
  trb a:$00DD
  lda #$005E
  tcd
  rts
  .assert * = $E1CA, error, "byte buffer flush"

; STAND-IN code at the interpreter-only dispatch rows.
at $E456
  rts
at $E462
  rts
at $E4A0
  rts
at $E4FE
  rts
at $E5C8
  rts
