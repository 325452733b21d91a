; Guest code of $01:9800-$9FFF as far as it is written: the end of the
; script walker that begins at $97FA in bank_01_9000.s, and the three OAM
; shadow slot routines its callers use ($9829, $9EDD, $9F27).
; Bytes marked STAND-IN are not the game's and are never compared with the
; game image.
.p816
.smart -
.segment "B01_9800"
.org $9800

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

.macro here addr
  .assert * = addr, error, "instruction off its address"
.endmacro

; ---- $9800-$9828: the end of $97FA: the operand of its LDX $22, the loop
; over the script at $00:F542 + X and the return.
.a8
.i16
walker_9800:
  .byte $22
@record:
  here $9801
  lda f:$00F542,x
  inx
  cmp #$FF
  beq @end
  cmp #$80
  beq @escape
  here $980E
  sta $1E
  lda #$0C
  sta $1F
  here $9814
  jsr $9829
  bra @record
@escape:
  here $9819
  lda f:$00F542,x
  inx
  sta $1E
  here $9820
  jsr $9EDD
  bra @record
@end:
  here $9825
  stx $22
  plp
  rts

; STAND-IN: $9829, slot [D+$1E] from the four record bytes at $00:F542 + X,
; as its callers rely on it.
  here $9829
slot_fill_9829:
  php
  rep #$30
.a16
  lda $1E
  jsr slot_show_9F27
  lda $1E
  and #$00FF
  asl a
  asl a
  clc
  adc #$0C00
  tay
  sep #$20
  rep #$10
.a8
  lda f:$00F542,x
  inx
  sta a:$0002,y
  lda f:$00F542,x
  inx
  ora $194A
  ora $1A54
  sta a:$0003,y
  lda f:$00F542,x
  inx
  clc
  adc $199D
  sta a:$0000,y
  lda f:$00F542,x
  inx
  clc
  adc $199E
  sta a:$0001,y
  plp
  rts

; STAND-IN: $9EDD, slot A parked: its four bytes 0 and its X bit 8 set; X,
; Y and P kept.
at $9EDD
slot_park_9EDD:
  phx
  phy
  php
  rep #$30
.a16
  and #$00FF
  pha
  pha
  and #$0003
  tay
  pla
  lsr a
  lsr a
  clc
  adc #$0200
  tax
  sep #$20
  rep #$10
.a8
  lda #$01
  cpy #$0000
  beq @bit
  asl a
  asl a
  cpy #$0001
  beq @bit
  asl a
  asl a
  cpy #$0002
  beq @bit
  asl a
  asl a
@bit:
  ora $0C00,x
  sta $0C00,x
  rep #$30
.a16
  pla
  asl a
  asl a
  tax
  lda #$0000
  sta $0C00,x
  sta $0C02,x
  plp
  ply
  plx
  rts

; STAND-IN: $9F27, slot A's X bit 8 cleared; X, Y and P kept.
  here $9F27
slot_show_9F27:
  phx
  phy
  php
  rep #$30
  and #$00FF
  pha
  and #$0003
  tay
  pla
  lsr a
  lsr a
  clc
  adc #$0200
  tax
  sep #$20
  rep #$10
.a8
  lda #$01
  cpy #$0000
  beq @bit
  asl a
  asl a
  cpy #$0001
  beq @bit
  asl a
  asl a
  cpy #$0002
  beq @bit
  asl a
  asl a
@bit:
  eor #$FF
  and $0C00,x
  sta $0C00,x
  plp
  ply
  plx
  rts
