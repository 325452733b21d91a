; Guest code of $00:D000-$D7FF: the end of the mask test that begins at
; $CFF1 (bank_00_C800.s) and the battle-support routines: the 0-or-2
; reduction, the status bits from the state bytes, the mask word, the code
; hand-off to $02:8AE0 and the two value-slot stores. Bytes outside these
; routines are unknown here and left as filler; code marked STAND-IN only
; gives the interpreter something to run at the interpreter-only rows.
.p816
.smart -
.segment "B00_D000"
.org $D000

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

.a16
.i16
mask_tail_D000:
  .byte $00           ; high byte of the AND $0015 at $CFFE
  beq @skip
  jsr $B912
@skip:
  pla
  plp
  rts
  .assert * = $D009, error, "mask test end"

; STAND-IN code at the interpreter-only dispatch rows.
  rts
at $D02C
  rts
at $D052
  rts
at $D080
  rts

; ---- $D189: A's low byte to 0 (below 2) or 2, unless the caller's N is set.
at $D189
.a8
.i16
reduce_D189:
  bmi @keep
  cmp #$02
  bcc @zero
  lda #$02
  rts
@zero:
  lda #$00
@keep:
  rts
  .assert * = $D195, error, "reduction"

; STAND-IN code at the interpreter-only dispatch row.
at $D2A6
  rts

; ---- $D397: status bits 4-5 of both records from their state bytes; a
; state of $30 hands the record's parameter to $DB3B.
at $D397
status_D397:
  lda #$30
  trb a:$1020
  trb a:$10A0
  lda a:$1050
  dec a
  bne @second
  lda #$20
  tsb a:$1020
@second:
  lda a:$10D0
  dec a
  bne @first11
  lda #$30
  tsb a:$10A0
@first11:
  lda a:$1050
  cmp #$11
  bne @second11
  lda #$30
  trb a:$10A0
  lda #$20
  tsb a:$10A0
@second11:
  lda a:$10D0
  cmp #$11
  bne @first30
  lda #$30
  tsb a:$1020
@first30:
  lda a:$1050
  cmp #$30
  bne @second30
  lda a:$1052
  jsr $DB3B
@second30:
  lda a:$10D0
  cmp #$30
  bne @done
  lda a:$10D2
  jsr $DB3B
@done:
  rts
  .assert * = $D3ED, error, "status bits"

; ---- $D3FC: the mask word at DP $8E from DP $14, $1050 and bit 6 of $00D9.
at $D3FC
mask_D3FC:
  php
  rep #$20
  sep #$10
.a16
.i8
  ldx $14
  beq @idle
  lda #$4000
  ldx a:$1050
  bne @store
  lda #$4030
  bra @store
@idle:
  lda #$0040
  and a:$00D9
  beq @store
  lda #$0030
@store:
  eor #$FFF0
  sta $8E
  plp
  rts
  .assert * = $D424, error, "mask word"

; STAND-IN code at the interpreter-only dispatch row.
  rts

; ---- $D513: the record's code to $02:8AE0; marker $81 at $04E0 for no code,
; or a code of $29 and above (not $2C) with a zero counter.
at $D513
.a8
.i16
handoff_D513:
  lda a:$1031, x
  cmp #$FF
  beq @mark
  sta a:$043A
  pha
  phx
  jsl $028AE0
  plx
  pla
  cmp #$29
  bcc @done
  cmp #$2C
  beq @done
  lda a:$1030, x
  bne @done
@mark:
  lda #$81
  sta a:$04E0
@done:
  rts
  .assert * = $D538, error, "code hand-off"

; ---- $D538, $D54D: word DP $01 into value slot 0 or 1 (by DP $14) at
; $7E:365A; the second only when it differs, clearing the slot's rest.
store_D538:
  ldx #$0000
  lda $14
  beq @slot
  ldx #$0005
@slot:
  rep #$30
.a16
  lda $01
  sta f:$7E365A, x
  sep #$20
  rts
  .assert * = $D54D, error, "value store"
.a8
change_D54D:
  ldx #$0000
  lda $14
  beq @slot
  ldx #$0005
@slot:
  rep #$30
.a16
  lda $01
  cmp f:$7E365A, x
  beq @same
  sta f:$7E365A, x
  lda #$0000
  sta f:$7E365C, x
  sep #$20
  sta f:$7E365E, x
  rts
@same:
  sep #$20
  rts
  .assert * = $D576, error, "value change"

; STAND-IN code at the interpreter-only dispatch row.
at $D722
  rts
