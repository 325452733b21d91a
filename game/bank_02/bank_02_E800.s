; Guest code of $02:E800-$EFFF as far as it is reconstructed: the slot object
; routines ($E8CD set-up, $E905 appearance search, $E930 appearance copy,
; $E969 eight-slot claim, $E992 block-move set-up), the object sprite
; creation ($E9F7) with its free-object search ($EA60), the OAM slot
; allocator ($EA7F), the slot search ($EA9F), the entry reset ($EACA) with
; its closing instructions ($EB00) and the high-table toggle ($EB14).
; Bytes marked STAND-IN are not the game's and are never compared with the
; game image; the rest of the window is filler.
.p816
.smart -
.segment "B02_E800"
.org $E800

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

.macro here addr
  .assert * = addr, error, "instruction off its address"
.endmacro

; STAND-IN: $E800-$E8CC is filler (no entry of this window lies there).

; ---- $E8CD: object X gets the stream offset of set-up entry A ($06:FBC1 +
; 4a), its stream record bytes cleared; the entry's second word becomes the
; slot set-up word of slot Y.
.a8
.i8
at $E8CD
setup_E8CD:
  php
  rep #$30
.a16
.i16
  pha
  phx
  phy
  here $E8D3
  and #$00FF
  asl a
  asl a
  tax
  tya
  asl a
  tay
  here $E8DC
  lda f:$06FBC1,x
  pha
  lda f:$06FBC3,x
  sta a:$0AB7,y
  here $E8E8
  lda $05,s
  tax
  pla
  sta f:$7EC3C0,x
  xba
  sta f:$7EC3E0,x
  here $E8F5
  lda #$0000
  sta f:$7EC400,x
  sta f:$7EC420,x
  here $E900
  ply
  plx
  pla
  plp
  rts

; ---- $E905: the highest slot above Y (from 4 down) whose key at DP $B2
; equals A; a match gives slot Y's object that slot's appearance and
; answers A + 1, else 0.
.a8
.i8
  here $E905
search_E905:
  sep #$20
  sep #$10
  pha
  pha
  phx
  phy
  here $E90D
  ldx #$04
  lda #$00
  sta $04,s
@next:
  here $E913
  txa
  cmp $01,s
  beq @done
  lda z:$B2,x
  cmp #$FF
  beq @step
  cmp $03,s
  beq @found
@step:
  here $E922
  dex
  bra @next
@found:
  here $E925
  jsr $E930
  inc a
  sta $04,s
@done:
  here $E92B
  ply
  plx
  pla
  pla
  rts

; ---- $E930: the object of slot Y takes base tile, high attribute bits and
; palette bits of the object of slot X; its frame selector is cleared.
  here $E930
copy_E930:
  php
  sep #$20
  sep #$10
  pha
  phx
  phy
  here $E938
  txy
  ldx z:$C1,y
  lda f:$7EC320,x
  pha
  lda f:$7EC2C0,x
  pha
  lda f:$7EC300,x
  pha
  here $E94A
  lda $04,s
  tay
  ldx z:$C1,y
  pla
  sta f:$7EC300,x
  pla
  sta f:$7EC2C0,x
  pla
  sta f:$7EC320,x
  here $E95E
  lda #$00
  sta f:$7EC2E0,x
  here $E964
  ply
  plx
  pla
  plp
  rts

; ---- $E969: the first free slot of eight in the in-use mask at DP $C9 is
; claimed; answers its byte of the claim table at $E98A, or $FF.
  here $E969
claim_E969:
  phx
  phy
  php
  sep #$20
  sep #$10
  here $E970
  ldx #$00
  ldy #$08
  lda #$01
@try:
  here $E976
  tsb z:$C9
  beq @free
  asl a
  inx
  dey
  bne @try
  here $E97F
  lda #$FF
  bra @out
@free:
  here $E983
  lda a:$E98A,x
@out:
  here $E986
  plp
  ply
  plx
  rts

; STAND-IN: the claim table (game data).
  here $E98A
  .byte $10, $11, $12, $13, $14, $15, $16, $17

; ---- $E992: count, source and destination of a 16-byte block move from A
; and the slot set-up word of slot Y; the move itself runs from $E9C9.
  here $E992
move_E992:
  php
  sep #$20
  sep #$10
  pha
  phx
  phy
  php
  here $E99B
  rep #$20
  rep #$10
.a16
.i16
  and #$00FF
  asl a
  asl a
  asl a
  asl a
  asl a
  here $E9A7
  adc #$0100
  adc #$C040
  tay
  here $E9AE
  lda $02,s
  and #$00FF
  asl a
  tax
  here $E9B5
  lda a:$0AB7,x
  and #$00FF
  phx
  here $E9BC
  asl a
  asl a
  asl a
  asl a
  clc
  adc #$82C0
  tax
  here $E9C5
  lda #$000F
  phb
  here $E9C9
; STAND-IN: a no-op the generator does not translate in place of the move,
; then the pulls of DB, the word 2j, both P bytes and the saved Y, X and A,
; and the return.
  .byte $42, $00
  plb
  plx
  plp
.a8
.i8
  ply
  plx
  pla
  plp
  rts

; ---- $E9F7: a new object for rectangle record Y: preset, placed 8 pixels
; per unit from the record (records 0 and 1 32 pixels lower), one OAM slot
; claimed and its high-table bits toggled, marked in use; answers its number.
at $E9F7
create_E9F7:
  phx
  phy
  php
  here $E9FA
  jsr $EA60
  lda #$00
  sta f:$7EC300,x
  sta f:$7EC2E0,x
  sta f:$7EC380,x
  lda #$FF
  sta f:$7EC2C0,x
  here $EA11
  phx
  lda $03,s
  asl a
  asl a
  tay
  here $EA17
  lda a:$0A27,y
  lsr a
  sec
  sbc #$04
  clc
  adc a:$0A25,y
  asl a
  asl a
  asl a
  sta f:$7EC280,x
  here $EA29
  lda a:$0A28,y
  sec
  sbc #$08
  clc
  adc a:$0A26,y
  pha
  here $EA34
  lda $04,s
  cmp #$02
  bpl @plain
  pla
  inc a
  inc a
  inc a
  inc a
  bra @place
@plain:
  here $EA41
  pla
@place:
  asl a
  asl a
  asl a
  sta f:$7EC2A0,x
  here $EA49
  ldy #$01
  jsr $EA7F
  jsr $EB14
  sta f:$7EC260,x
  lda #$C0
  sta f:$7EC240,x
  here $EA5B
  pla
  plp
  ply
  plx
  rts

; ---- $EA60: X = the first object whose flags byte has bit 7 clear, or $FF;
; its frame selector and byte $7E:C360 + X are cleared.
  here $EA60
free_EA60:
  pha
  phy
  ldy #$20
  ldx #$00
@scan:
  here $EA66
  lda f:$7EC240,x
  bpl @found
  inx
  dey
  bne @scan
  ldx #$FF
@found:
  here $EA72
  lda #$00
  sta f:$7EC2E0,x
  sta f:$7EC360,x
  ply
  pla
  rts

; ---- $EA7F: a run of Y free OAM slots: each entry reset and its bit set in
; the bitmap at $0B00; answers the run's first slot, or $FF.
  here $EA7F
alloc_EA7F:
  jsr $EA9F
  cmp #$80
  bpl @none
  pha
@claim:
  here $EA87
  jsr $EACA
  pha
  phd
  pea $0B00
  pld
  here $EA90
  jsl $00974E
  pld
  pla
  inc a
  dey
  bne @claim
  here $EA9A
  pla
  rts
@none:
  here $EA9C
  lda #$FF
  rts

; ---- $EA9F: the first slot of the first run of Y clear bits in the bitmap
; at $0B00 that ends at slot $7E or lower, or $FF.
  here $EA9F
search_EA9F:
  phy
  lda #$00
@head:
  here $EAA2
  pha
  phd
  pea $0B00
  pld
  here $EAA8
  jsl $00975A
  pld
  inc a
  dec a
  bne @taken
  here $EAB1
  pla
  inc a
  cmp #$80
  bpl @fail
  dey
  bne @head
  here $EABA
  sec
  sbc $01,s
@exit:
  here $EABD
  ply
  rts
@taken:
  here $EABF
  lda $02,s
  tay
  pla
  inc a
  bra @head
@fail:
  here $EAC6
  lda #$FF
  bra @exit

; ---- $EACA: OAM entry A back to X $FF, Y $C0, tile $FE, attributes $01, its
; high-table bits toggled with the mask at $EB10; $EB00 on is also an entry.
  here $EACA
reset_EACA:
  pha
  phx
  phy
  php
  here $EACE
  rep #$30
.a16
.i16
  pha
  and #$00FF
  asl a
  asl a
  tax
  here $EAD7
  sep #$20
.a8
  rep #$10
  lda #$01
  sta a:$0C03,x
  lda #$FE
  sta a:$0C02,x
  lda #$FF
  sta a:$0C00,x
  lda #$C0
  sta a:$0C01,x
  here $EAEF
  rep #$30
.a16
  lda $01,s
  and #$00FF
  lsr a
  lsr a
  tax
  here $EAF9
  pla
  and #$0003
  tay
  sep #$20
.a8
  here $EB00
toggle_EB00:
  rep #$10
  lda a:$EB10,y
  eor a:$0E00,x
  sta a:$0E00,x
  here $EB0B
  plp
  ply
  plx
  pla
  rts

; STAND-IN: the high-table masks of $EACA and $EB00 (game data).
  here $EB10
  .byte $03, $0C, $30, $C0

; ---- $EB14: OAM slot A's high-table bits toggled with the mask at $EB2C.
.i8
  here $EB14
toggle_EB14:
  pha
  phx
  phy
  lsr a
  lsr a
  tax
  here $EB1A
  lda $03,s
  and #$03
  tay
  lda a:$EB2C,y
  eor a:$0E00,x
  sta a:$0E00,x
  here $EB28
  ply
  plx
  pla
  rts

; STAND-IN: the high-table masks of $EB14 (game data).
  here $EB2C
  .byte $02, $08, $20, $80
  here $EB30
