; Guest code of $00:D800-$DFFF, as far as it is reconstructed: the stock
; table look-up $DA65 and release $DAA5, the code acquisition $DB3B and the
; take-one entries $DBF4/$DBF8. The stock table is four slots {code, count}
; at DB:$0E9E, code $FF free. Bytes outside these routines are unknown here
; and left as filler; lines marked UNCONFIRMED are one of several encodings
; of the same length and effect.
.p816
.smart -
.segment "B00_D800"
.org $D800

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

; ---- $DA65: count and slot offset of the code in A: a stock code's slot,
; else 0 and the first free slot; $DD and $DE-$FE their counters; $FF 0.
at $DA65
lookup_DA65:
  php
  sep #$30
.a8
.i8
  cmp #$FF
  beq @none
  cmp #$DD
  bcs @counter
  ldx #$00
@find:
  cmp a:$0E9E, x
  beq @held
  inx
  inx
  cpx #$08
  bne @find
  lda #$FF
  ldx #$00
@free:
  cmp a:$0E9E, x
  beq @none
  inx
  inx
  cpx #$08
  bne @free
@none:
  lda #$00
  bra @done
@held:
  lda a:$0E9F, x
  bra @done
@counter:
  bne @second
  lda a:$1030         ; UNCONFIRMED: the order of the two loads
  ldx #$92
  bra @done
@second:
  lda a:$10B0
  ldx #$12
@done:
  plp
  rtl
  .assert * = $DAA5, error, "stock look-up"

; ---- $DAA5: free every slot whose count is 0.
release_DAA5:
  php
  sep #$30
  ldx #$FF
.repeat 4, k
.scope
  lda a:$0E9F + 2 * k
  bne next
  stx a:$0E9E + 2 * k
next:
.endscope
.endrepeat
  plp
  rts
  .assert * = $DACC, error, "stock release"

; ---- $DB3B: one acquisition of the code in A: a bit of one of four arrays,
; a stock slot or one of two counters (99 at most), and for $20-$DC the
; record update through $9111 and request bit $04 of $00D4.
at $DB3B
acquire_DB3B:
  php
  rep #$30
  phx
  phy
  sep #$30
  cmp #$10
  bcc @flag
  cmp #$14
  bcc @stock
  cmp #$20
  bcc @status
  cmp #$2F
  bcc @record
  cmp #$DD
  bcc @event
  bne @counter1
  lda a:$1030
  cmp #99
  bcs @exit
  inc a:$1030
  bra @exit
@counter1:
  lda a:$10B0
  cmp #99
  bcs @exit
  inc a:$10B0
  bra @exit
@stock:
  tay
  jsl $00DA65
  cmp #99
  bcs @exit
  tya
  sta a:$0E9E, x
  inc a:$0E9F, x
  bra @exit
@flag:
  phd
  pea $0EA6
  pld
  jsl $00974E
  pld
  bra @exit
@status:
  sbc #$13
  phd
  pea $1038
  pld
  jsl $00974E
  pld
  bra @exit
@record:
  pha
  cmp #$26
  beq @other
@record_bit:
  sec
  sbc #$20
  phd
  pea $1032
  pld
  jsl $00974E
  pld
  pla
  sta a:$1031
  ldy #$00
  jsr $9111
  lda #$04
  tsb a:$00D4
  bra @exit
@event:
  pha
  sbc #$2E
  phd
  pea $1035
  pld
  jsl $00974E
  pld
  pla
  ldy #$00
  jsr $9111
  lda #$04
  tsb a:$00D4
@exit:
  rep #$30
  ply
  plx
  plp
  rts
@other:
  pha
  lda #$02
  trb a:$10B2
  lda #$04
  tsb a:$10B3
  lda #$2D
  sta a:$10B1
  ldy #$50
  jsr $9111
  pla
  bra @record_bit
  .assert * = $DBF4, error, "code acquisition"

; ---- $DBF4: long-call form of $DBF8.
  jsr $DBF8
  rtl

; ---- $DBF8: take one of the code in A out of the stock table: A = $FF when
; taken, else the code; X, Y and P come back.
take_DBF8:
  php
  rep #$30
  phx
  phy
  sep #$30
  tay
  jsl $00DA65
  cmp #$00
  bne @take
  tya
  bra @done
@take:
  dec a:$0E9F, x
  lda #$FF
@done:
  rep #$30
  ply
  plx
  plp
  rts
  .assert * = $DC16, error, "take one"
