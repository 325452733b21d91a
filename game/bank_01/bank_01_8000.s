; Guest code of $01:8000-$87FF as far as it is reconstructed: the field
; display set-up ($80FB) with its preparation routines ($817C, $81BA, $81DC,
; $8208, $822F), the two long-called routines gated by $19A5 ($8320, $8337),
; the palette uploads ($836D, $845E, $8522), the VRAM queue drains ($83BF,
; $83CB, $83CC, $8401), the fixed VRAM and OAM uploads ($8436, $8493,
; $84B9, $84E1), the per-frame display routine ($8528) with the window wipe
; ($855F, $857B, $85DB), the BG1 scroll step ($8673), the BG2 scroll handlers
; ($86B5-$879F) and the field position step ($87E1, which ends in the next
; window's listing).
; Bytes marked STAND-IN are not the game's and are never compared with the
; game image; those the interpreter runs are valid code that does what the
; game's does as far as the callers can tell.
.p816
.smart -
.segment "B01_8000"
.org $8000

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

.macro here addr
  .assert * = addr, error, "instruction off its address"
.endmacro

; STAND-IN: $8000-$80FA is not described.

; ---- $80FB: field display set-up.
at $80FB
.a8
.i16
setup_80FB:
  sep #$20
  rep #$10
  lda #$FF
  sta $19A5
  here $8104
  stz $1A46
  stz $1A45
  stz $19AC
  stz $19AF
  lda #$02
  sta $19D7
  lda #$40
  sta $19B4
  lda #$10
  sta $1993
  here $811F
  jsr block_817C
  jsr vram_81BA
  jsr records_81DC
  rep #$30
.a16
  stz $19EE
  lda #$00F8
  sta $1902
  sta $1906
  lda #$0008
  sta $1900
  sta $1904
  here $813F
  jsl $0B87B9
  sep #$20
  rep #$10
.a8
  stz $1A46
  ldx #$9400
  here $814D
  stx $2181
  lda #$01
  sta $2183
  ldy #$1000
@clear:
  here $8158
  stz $2180
  dey
  bne @clear
  rep #$30
.a16
  phb
  lda #$FFFF
  sta $1A72
  ldx #$1A72
  ldy #$1A73
  lda #$023B
  here $8170
; STAND-IN: the block move and the return.
  mvn #$7E, #$7E
  plb
  sep #$20
  rts
.a8

; ---- $817C: a zero word at $7F:C488 and the move that spreads it.
at $817C
block_817C:
  phb
  php
  rep #$30
.a16
  lda #$0000
  sta f:$7FC488
  ldy #$C489
  ldx #$C488
  lda #$00FF
  here $8190
; STAND-IN: the block move and the return.
  mvn #$7F, #$7F
  plp
  plb
  rts
.a8

; ---- $81BA: VRAM words $4000-$4FFF := $01FF.
at $81BA
vram_81BA:
  php
  sep #$20
  rep #$10
  lda #$80
  here $81C1
  sta $2115
  stz $2116
  lda #$40
  sta $2117
  rep #$30
.a16
  ldx #$1000
  lda #$01FF
@fill:
  here $81D4
  sta $2118
  dex
  bne @fill
  plp
.a8
  here $81DB
  rts

; ---- $81DC: the three record tables, through the block at $192B.
records_81DC:
  sep #$20
  rep #$10
  phd
  pea $192B
  pld
  ldx #$0780
  ldy #$C708
  lda #$10
  here $81ED
  jsr table_8208
  ldx #$0900
  ldy #$C908
  lda #$0C
  jsr table_8208
  ldx #$0A80
  ldy #$CA48
  lda #$1C
  here $8203
  jsr table_8208
  pld
  rts

; ---- $8208: A records from X to Y, one call of $822F each.
table_8208:
  php
  rep #$30
.a16
  stx $00
  sty $02
  and #$00FF
  here $8212
  sta $04
  sta $06
@next:
  here $8216
  jsr record_822F
  clc
  lda $00
  adc #$0018
  sta $00
  clc
  lda $02
  adc #$0020
  sta $02
  here $8229
  dec $06
  bne @next
  plp
  rts

; ---- $822F: one record's move (and the frame waits, interpreted).
record_822F:
  phb
  php
  rep #$30
  phb
  clc
  lda $192B
  adc #$CA20
  tax
  ldy $192D
  lda #$000F
  here $8242
; STAND-IN: the move, then two waits for $19F7 = 0 and the return to $8219.
  mvn #$7F, #$7F
  plb
  sep #$20
.a8
  jmp wait_82C9
at $82C9
wait_82C9:
  lda $19F7
  bne wait_82C9
  bra wait_82E6
  here $82D0
; STAND-IN: two routines called from elsewhere by JSR.
  php
  plp
  rts
at $82D9
  nop
  rts
at $82E6
wait_82E6:
  lda $19F7
  bne wait_82E6
  plp
  plb
  rts

; ---- $82F1: a lone RTS.
at $82F1
  rts
; STAND-IN: the routine at $82F2 (interpreted only).
  rts

; ---- $8320: the phase step of $8A2D while $19A5 is 0.
at $8320
phase_8320:
  sep #$20
  rep #$10
.a8
  phb
  lda $19A5
  bne @skip
  here $832A
  jsr $8A2D
@skip:
  plb
  rtl
; STAND-IN: data read by $8C5B.
  .byte $00, $01, $02, $03, $04, $05, $06, $07

; ---- $8337: the frame's uploads and the request's routine.
  here $8337
request_8337:
  php
  phb
  phk
  plb
  sep #$20
  rep #$10
  lda $19A5
  bmi @out
  here $8344
  jsr $8E07
  jsr $973A
  lda #$00
  xba
  lda $1A46
  asl a
  tax
  here $8352
; STAND-IN: the transfer through the routine table.
  jsr ($835B,x)
  bra @out
  nop
@out:
  here $8358
  plb
  plp
  rtl
; STAND-IN: the routine table and its targets.
  .word request_8363, request_8366, request_8363, request_8366
request_8363:
  stz $1A46
  rts
request_8366:
  lda #$5A
  sta $1A47
  rts


; ---- $836D: eight CGRAM pieces from the table at $839F.
at $836D
pieces_836D:
  ldx #$0000
  txa
  xba
@piece:
  lda $839F,x
  here $8375
  sta $2121
  ldy #$2200
  sty $4300
  ldy $83A0,x
  sty $4302
  lda #$7F
  sta $4304
  lda $83A2,x
  tay
  here $838D
  sty $4305
  lda #$01
  sta $420B
  inx
  inx
  inx
  inx
  cpx #$0020
  bne @piece
  here $839E
  rts
; STAND-IN: the piece table (colour, source in bank $7F, count).
  .byte $00, $88, $C5, $20,  $10, $A8, $C5, $20,  $20, $C8, $C5, $20,  $30, $E8, $C5, $20
  .byte $40, $08, $C6, $20,  $50, $28, $C6, $20,  $60, $48, $C6, $10,  $70, $58, $C6, $00

; ---- $83BF: queue A, then queue B when $1A4C is 1.
  here $83BF
queues_83BF:
  jsr queue_83CC
  lda $1A4C
  dec a
  here $83C6
  bne end_83CB
  jsr queue_8401
end_83CB:
  here $83CB
  rts

; ---- $83CC: queue A at $19FA.
queue_83CC:
  ldx #$0000
@next:
  ldy $1A0B,x
  beq @done
  here $83D4
  sty $4305
  ldy #$1801
  sty $4300
  ldy $1A03,x
  sty $4302
  lda #$00
  sta $4304
  ldy $19FB,x
  sty $2116
  lda $19FA
  sta $2115
  lda #$01
  sta $420B
  inx
  inx
  cpx #$0008
  bne @next
@done:
  here $8400
  rts

; ---- $8401: queue B at $1A13.
queue_8401:
  ldx #$0000
@next:
  ldy $1A24,x
  beq @done
  here $8409
  sty $4305
  ldy #$1801
  sty $4300
  ldy $1A1C,x
  sty $4302
  lda #$00
  sta $4304
  ldy $1A14,x
  sty $2116
  lda $1A13
  sta $2115
  lda #$01
  sta $420B
  inx
  inx
  cpx #$0008
  bne @next
@done:
  here $8435
  rts

; ---- $8436: VRAM words $0000-$0FFF from $7F:D274.
upload_8436:
  ldx #$0000
  stx $2116
  lda #$80
  sta $2115
  ldx #$1801
  stx $4300
  ldx #$D274
  stx $4302
  lda #$7F
  sta $4304
  ldx #$2000
  stx $4305
  lda #$01
  here $845A
  sta $420B
  rts

; ---- $845E: eight colours of each of the eight palettes from $7F:C588.
  here $845E
palettes_845E:
  ldx #$C588
  lda #$00
@run:
  here $8463
  pha
  sta $2121
  ldy #$2200
  sty $4300
  stx $4302
  lda #$7F
  sta $4304
  ldy #$0010
  sty $4305
  lda #$01
  here $847D
  sta $420B
  rep #$20
.a16
  txa
  clc
  adc #$0010
  tax
  sep #$20
.a8
  here $848A
  pla
  clc
  adc #$10
  cmp #$80
  bne @run
  here $8492
  rts

; ---- $8493: VRAM words $6900-$7FFF from $7F:0000.
upload_8493:
  ldx #$6900
  stx $2116
  lda #$80
  sta $2115
  ldx #$1801
  stx $4300
  here $84A4
  stz $4302
  ldx #$7F00
  stx $4303
  ldx #$2E00
  stx $4305
  lda #$01
  sta $420B
  here $84B8
  rts

; ---- $84B9: VRAM words $6100-$66FF from $7F:4000.
upload_84B9:
  ldx #$6100
  stx $2116
  lda #$80
  sta $2115
  ldx #$1801
  stx $4300
  ldx #$4000
  stx $4302
  lda #$7F
  sta $4304
  ldx #$0C00
  stx $4305
  lda #$01
  sta $420B
  here $84E0
  rts

; ---- $84E1: sprites 16-127 of the buffer at $0C00 into OAM.
oam_84E1:
  ldx #$0020
  stx $2102
  ldx #$0400
  stx $4300
  ldx #$0C40
  stx $4302
  stz $4304
  ldx #$01C0
  stx $4305
  lda #$01
  sta $420B
  here $8501
  ldx #$0102
  stx $2102
  ldx #$0400
  stx $4300
  ldx #$0E04
  stx $4302
  stz $4304
  ldx #$001C
  stx $4305
  lda #$01
  sta $420B
  here $8521
  rts

; ---- $8522: both palette uploads.
both_8522:
  jsr pieces_836D
  jmp palettes_845E

; ---- $8528: the per-frame display routine: counter, wait flag, scroll step
; and OAM address when $19A5 allows, then the wipe state's routine.
  here $8528
display_8528:
  php
  phb
  phk
  plb
  rep #$30
.a16
  inc $19A6
  sep #$20
.a8
  stz $19F7
  lda $19A5
  inc a
  beq @out
  bmi @wipe
  here $853E
  jsr scroll_8673
  ldx $1A48
  here $8544
  stx $2102
@wipe:
  here $8547
  lda #$00
  xba
  lda $1A45
  and #$03
  asl a
  tax
  here $8551
; The table base is a STAND-IN (the opcode is the game's).
  jsr ($8557,x)
@out:
  here $8554
  plb
  plp
  rtl
; STAND-IN: the routine table of the wipe states.
  .word wait_86B5, close_855F, open_857B, wipe_85DB

; ---- $855F: start the closing wipe, unless the screen is already blank.
  here $855F
close_855F:
  lda $0110
  bpl @start
  stz $1A45
  here $8567
  rts
@start:
  ldx #$0100          ; UNCONFIRMED: the start words through X (as long as
  stx $080D           ; any other form that leaves A for the early return)
  ldx #$0400
  stx $080F
  lda #$80
  sta $0811
  bra tail_858C

; ---- $857B: start the opening wipe; runs into the shared tail.
  here $857B
open_857B:
  ldx #$7AC8          ; UNCONFIRMED: as at $8568
  stx $080D
  ldx #$F9A8
  stx $080F
  lda #$0F
  sta $0811
tail_858C:
  here $858C
  ldx #$0000
  stx $212A
  stz $212E
  stz $212F
  lda #$FF
  here $859A
  stz $2126
  sta $2127
  stz $2128
  sta $2129
  lda #$22
  here $85A8
  sta $2123
  sta $2124
  sta $2125
  lda $1A50
  and #$0F
  ora #$50
  here $85B8
  sta $2130
  lda #$81
  sta $0809
  lda #$FF
  sta $0801
  stz $0802           ; UNCONFIRMED: the order of the fixed entries' stores
  sta $080A
  stz $080B
  stz $080C
  dec a
  sta $0800
  here $85D5
  lda #$03
  sta $1A45
  here $85DA
  rts

; ---- $85DB: one frame of the wipe, or its end once v reaches $80.
wipe_85DB:
  lda #$0F
  sta $0110
  lda $080E
  here $85E3
  bpl @update         ; UNCONFIRMED: bit 7 of v to $8652 (a BPL over a BRA;
  bra end_8652        ; a BMI and two other bytes fit as well)
@update:
  here $85E7
  pha
  sec
  sbc #$1E
  beq @one
  bpl @band
@one:
  lda #$01
@band:
  here $85F1
  sta $0800
  pla
  sta $0804
  sta $0807
  here $85FB
  pha
  eor #$FF
  sta $0805
  sta $0808
  here $8604
  lda #$80
  sec
  sbc $01,s
  sta $0803
  sta $0806
  here $860F
  pla
  lda $0800
  cmp #$0C
  bcs @mosaic
  here $8617
  stz $2106
  bra @motion
@mosaic:
  here $861C
  lda $080E
  asl a
  and #$F0
  ora #$07
  here $8624
  sta $2106
@motion:
  here $8627
  rep #$20
.a16
  lda $080F
  adc $080D
  sta $080D
  lda $080F
  adc #$0018
  sta $080F
  sep #$20
.a8
  here $863D
  ldx #$2601
  stx $4310
  ldx #$0800
  stx $4312
  stz $4314
  lda #$02
  tsb $0111
  here $8651
  rts
end_8652:
  here $8652
  lda #$02
  trb $0111
  here $8657
  stz $2123
  stz $2124
  stz $2125
  lda $1A50
  sta $2130
  stz $1A45
  lda $0811
  sta $0110
  here $866F
  stz $2106
  rts

; ---- $8673: BG1 scroll step, then the BG2 handler of the mode at $1A4C.
  here $8673
scroll_8673:
  phd
  pea $1900
  pld
  rep #$20
.a16
  here $867A
  lda $00
  clc
  adc $08
  and #$01FF
  sta $00
  sep #$20
.a8
  here $8686
  sta $210D
  xba
  sta $210D
  rep #$20
.a16
  here $868F
  lda $02
  clc
  adc $0A
  and #$00FF
  sta $02
  sep #$20
.a8
  here $869B
  sta $210E
  xba
  sta $210E
  lda #$00
  xba
  lda $1A4C
  asl a
  tax
  here $86AA
; STAND-IN: the transfer through the handler table, then D and the return.
  jsr ($86B6,x)
  pld
  rts

; ---- $86B5: the BG2 handler that does nothing.
at $86B5
wait_86B5:
  rts
; STAND-IN: the handler table of $86AA's stand-in (modes 0-8).
  .word wait_86B5, follow_86C8, half_86DD, drift_8736, fixed_877A, auto_879F
  .word done_86DC, wait_86B5, wait_86B5

; ---- $86C8: BG2 takes BG1's position.
  here $86C8
follow_86C8:
  lda $00
  sta $210F
  lda $01
  sta $210F
  lda $02
  sta $2110
  lda $03
  sta $2110
done_86DC:
  here $86DC
  rts

; ---- $86DD: BG2 at half BG1's speeds, the odd remainders kept.
half_86DD:
  rep #$20
.a16
  lda $08
  here $86E1
  bit #$0001
  bne @hsum
  stz $0C
@hsum:
  here $86E8
  clc
  adc $0C
  sta $0C
  bit #$0001
  bne @vertical
  here $86F2
  stz $0C
  cmp #$8000
  ror a
  here $86F8
  adc $04
  and #$01FF
  sta $04
  sep #$20
.a8
  here $8701
  sta $210F
  xba
  sta $210F
@vertical:
  here $8708
  rep #$20
.a16
  lda $0A
  bit #$0001
  bne @vsum
  stz $0E
@vsum:
  here $8713
  clc
  adc $0E
  sta $0E
  here $8718
  bit #$0001
  bne @out
  stz $0E
  cmp #$8000
  ror a
  adc $06
  and #$01FF
  sta $06
  sep #$20
.a8
  here $872C
  sta $2110
  xba
  sta $2110
@out:
  here $8733
  sep #$20
  rts

; ---- $8736: BG2 at BG1's position plus an offset stepped once a period.
; (UNCONFIRMED here and below: each CLC after the load, as in $8673.)
drift_8736:
  dec $1A59
  bne @sum
  rep #$20
.a16
  lda $04
  clc
  adc $0C
  sta $04
  lda $06
  clc
  adc $0E
  sta $06
  here $874B
  sep #$20
.a8
  lda $1A58
  sta $1A59
@sum:
  here $8753
  rep #$20
.a16
  lda $04
  clc
  adc $00
  and #$01FF
  sep #$20
.a8
  here $875F
  sta $210F
  xba
  sta $210F
  here $8766
  rep #$20
.a16
  lda $06
  clc
  adc $02
  and #$00FF
  sep #$20
.a8
  here $8772
  sta $2110
  xba
  sta $2110
  here $8779
  rts

; ---- $877A: BG2 at a fixed position.
fixed_877A:
  rep #$20
.a16
  lda $04
  and #$01FF
  sta $04
  sep #$20
.a8
  here $8785
  sta $210F
  xba
  sta $210F
  here $878C
  rep #$20
.a16
  lda $06
  and #$00FF
  sta $06
  sep #$20
.a8
  here $8797
  sta $2110
  xba
  sta $2110
  here $879E
  rts

; ---- $879F: BG2 scrolls by its own step once a period.
auto_879F:
  dec $1A59
  bne @out
  rep #$20
.a16
  lda $04
  clc
  adc $0C
  and #$01FF
  sta $04
  sep #$20
.a8
  here $87B2
  sta $210F
  xba
  sta $210F
  here $87B9
  rep #$20
.a16
  lda $06
  clc
  adc $0E
  and #$00FF
  sta $06
  sep #$20
.a8
  here $87C7
  sta $2110
  xba
  sta $2110
  here $87CE
  lda $1A58
  sta $1A59
@out:
  here $87D4
  rts

; STAND-IN: $87D5-$87E0 are not described.

; ---- $87E1: the field position moves one step in the direction [$19D7];
; the routine ends at $880B in bank_01_8800.s.
at $87E1
step_87E1:
  php
  sep #$20
  rep #$10
  lda #$00
  xba
  lda $19D7
  asl a
  tax
  here $87EE
  lda $0190D5,x
  clc
  adc $192D
  sta $192D
  here $87F9
  lda $0190D6,x
  clc
  here $87FE
; ADC $192E: its last byte, $8800, starts the next window's listing.
  .byte $6D, $2E
  .assert * = $8800, error, "the window ends inside the ADC at $87FE"
