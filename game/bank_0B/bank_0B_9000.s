; Guest code of $0B:9000-$97FF as far as it is reconstructed: the two
; register set-ups $92D6 and $935F up to their hand-overs, the twelve-entry
; sprite fill $9304, and the tile wipe: its driver $9397 and its worker $941A.
; What follows each hand-over is STAND-IN code that pulls what the set-up
; pushed; data marked STAND-IN is not the game's and is never compared with
; the game image. Lines marked UNCONFIRMED are one of several encodings of the
; same length and effect.
.p816
.smart -
.segment "B0B_9000"
.org $9000

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

.macro here addr
  .assert * = addr, error, "instruction off its address"
.endmacro

; ---- $92D6: Y = $C040 + 32 l, X = $82C0 + 16 h from A = h:l; A = $000F.
at $92D6
.a8
.i8
addresses_92D6:
  phx
  phy
  php
  phb
  rep #$30
.a16
.i16
  pha
  and #$00FF
  asl a
  asl a
  asl a
  asl a
  asl a
  clc
  here $92E6
  adc #$C040
  tay
  pla
  xba
  and #$00FF
  asl a
  asl a
  asl a
  asl a
  here $92F3
  adc #$82C0
  tax
  lda #$000F
  here $92FA
; STAND-IN move and remainder from here to $9301: pulls DB, P, Y and X and
; returns.
  mvn #$7E, #$7E
  plb
  plp
.a8
.i8
  ply
  plx
  rts

; ---- $9304: tiles and attributes of twelve sprite entries from index X.
at $9304
fill_9304:
  lda f:$7EC260,x
  asl a
  asl a
  tay
  lda f:$7EC480,x
  here $930F
  sta $0C02,y
  inc a
  sta $0C06,y
  inc a
  sta $0C0A,y
  inc a
  sta $0C0E,y
  lda #$D2
  here $9320
  sta $0C12,y
  sta $0C16,y
  sta $0C1A,y
  sta $0C1E,y
  sta $0C22,y
  sta $0C26,y
  sta $0C2A,y
  sta $0C2E,y
  here $9338
  lda $0C03,y
  sta $0C07,y
  sta $0C0B,y
  sta $0C0F,y
  inc a
  inc a
  here $9346
  sta $0C13,y
  sta $0C17,y
  sta $0C1B,y
  sta $0C1F,y
  sta $0C23,y
  sta $0C27,y
  sta $0C2B,y
  sta $0C2F,y
  here $935E
  rts

; ---- $935F: X from the table at $9385 by the low nibble of $10A0, Y = $C180.
addresses_935F:
  pha
  phx
  phy
  php
  phb
  phk
  plb
  rep #$30
.a16
.i16
  here $9368
  lda $10A0
  and #$000F
  asl a
  tay
  here $9370
  lda $9385,y
  tax
  ldy #$C180
  lda #$000F
  here $937A
  phb
  here $937B
; STAND-IN move and remainder from here to $9384: pulls $0B, DB, P, Y, X
; and A and returns.
  mvn #$7E, #$7E
  plb
  plb
  plp
.a8
.i8
  ply
  plx
  pla
  rts
; STAND-IN data at $9385-$9396: the words of $935F's table.
at $9385
  .res $9397 - *, $FF

; ---- $9397: the tile wipe driver: 26 passes of the seven slots.
.i16
wipe_9397:
  phb
  phd
  php
  phk
  plb
  pea $0B00
  pld
  sep #$20
  here $93A2
  rep #$10
  lda #$EC
  sta $0B46
  lda #$02
  here $93AB
  sta $2130
  lda #$41
  here $93B0
  sta $2131
  stz $3B
  lda #$FF
  ldy #$0001
@idle:
  here $93BA
  sta $0B3B,y
  iny
  cpy #$0007
  bne @idle
@pass:
  here $93C3
  ldx #$0000
@slot:
  here $93C6
  lda $3B,x
  cmp #$FF
  beq @skip
  cmp #$08
  beq @skip
  here $93D0
  jsr step_941A
@skip:
  inx
  cpx #$0007
  here $93D7
  bne @slot
  lda #$70
  tsb $0AE4
@wait:
  here $93DE
  lda $0AE4
  bne @wait
  lda $0B46
  here $93E6
  sta $2132
  lda $3E
  cmp #$08
  beq @fall
  inc $0B46
  bra @slot4
@fall:
  dec $0B46
@slot4:
  here $93F7
  lda $3F
  cmp #$07
  bne @last
  lda #$01
  tsb $0AE3
  inc $0AE5
@last:
  here $9405
  lda $41
  cmp #$08
  here $9409
  bne @pass
  lda #$E0
  here $940D
  sta $2132
  stz $2130
  stz $2131
  here $9416
  plp
  pld
  plb
  here $9419
  rtl

; ---- $941A: the worker: one step of slot X with step A.
step_941A:
  pha
  phx
  phy
  php
  here $941E
  inc $3B,x
  cmp #$03
  bne @wide
  here $9424
  inc $3C,x
@wide:
  rep #$30
.a16
  and #$00FF
  asl a
  clc
  adc #$94B0
  sta $44
  here $9432
  txa
  asl a
  tax
  lda $94CE,x
  here $9438
  sta $42
@tile:
  here $943A
  lda ($42)
  inc $42
  inc $42
  cmp #$FFFF
  here $9443
  beq @done
  asl a
  asl a
  asl a
  asl a
  asl a
  tax
  ldy #$0000
@first:
  here $944E
  lda ($44),y             ; UNCONFIRMED order of the mask and source reads
  and f:$7E3800,x
  pha
  lda ($44),y
  eor #$FFFF
  pha
  lda f:$7E7800,x
  here $945F
  and $01,s
  here $9461
  ora $03,s
  sta f:$7E7800,x
  pla
  pla
  inx
  inx
  iny
  iny
  cpy #$0010
  here $9470
  bne @first
  ldy #$0000
@second:
  here $9475
  lda ($44),y             ; UNCONFIRMED as in the first pass
  and f:$7E3800,x
  pha
  lda ($44),y
  eor #$FFFF
  pha
  lda f:$7E7800,x
  and $01,s
  ora $03,s
  sta f:$7E7800,x
  pla
  pla
  inx
  inx
  iny
  iny
  cpy #$0010
  here $9497
  bne @second
  bra @tile
@done:
  here $949B
  plp
.a8
  ply
  plx
  pla
  here $949F
  rts
; STAND-IN data at $94B0-$94DB: the mask table and the table of lists.
at $94B0
  .res $94DC - *, $FF
