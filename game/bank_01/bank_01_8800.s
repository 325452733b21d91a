; Guest code of $01:8800-$8FFF: the end of the field position step that
; begins at $87E1 in bank_01_8000.s, the position index through the
; multiplier ($880C), the figure slot choice ($8860), the tile-map address of
; a block ($88CD), the phase step with its list calls ($8A2D), the object
; sprite words ($8AE5, entered at $8B30 too), the bits $4030 of the word at
; $008E ($8B76, $8B83), the value for $0A9C ($8B90), the coordinate wraps
; ($8C1F, $8C3D), the offset-table copy ($8C5B), the step velocity ($8C84),
; the four-sprite figure ($8CB0), the wait on $1A46 ($8DF3), the
; vertical-blank transfer step ($8E07, $8E1E, $8EA7, $8EB9) with the OAM
; set-ups on channel 0 ($8F0E, $8F2E) and the colour and tile set-ups on
; channel 1 ($8F50, $8F6F, $8F8E).
; Bytes marked STAND-IN are not the game's and are never compared with the
; game image.
.p816
.smart -
.segment "B01_8800"
.org $8800

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

.macro here addr
  .assert * = addr, error, "instruction off its address"
.endmacro

; ---- $8800-$880B: the end of $87E1: the last byte of its ADC $192E, the
; store, the two coordinate wraps and the return with the caller's P.
.a8
.i16
  .byte $19
  here $8801
  sta $192E
  here $8804
  jsr wrap_8C1F
  jsr wrap_8C3D
  plp
  here $880B
  rts

; ---- $880C: index = [$192D] + [$192E] * [$1924], in X and A.
index_880C:
  php
  sep #$20
  rep #$10
  lda #$00
  xba
  lda $192D
  tax
  lda $192E
  here $881B
  sta $4202
  lda $1924
  here $8821
  sta $4203
  rep #$30
.a16
  txa
  clc
  here $8828
  adc $4216
  tax
  plp
.a8
  here $882D
  rts

; STAND-IN: $882E-$885F are not described.

; ---- $8860: the figure's slot choice in bits 0-2 of $19B4 and its slot.
at $8860
slot_8860:
  pha
  and #$07
  pha
  pha
  lda $19B4
  and #$F8
  sta $19B4
  here $886D
  pla
  ora $19B4
  sta $19B4
  here $8874
  pla
  cmp #$00            ; UNCONFIRMED: the zero test (it leaves the carry set)
  beq @out
  cmp #$01
  bne @high
  here $887D
  lda #$40
  sta $1994
  ldx #$0204
  stx $1995
  ldx #$020C
  stx $1997
  bra @out
@high:
  here $8890
  lda #$C0
  sta $1994
  ldx #$020C
  stx $1995
  ldx #$0204
  stx $1997
@out:
  here $88A1
  pla
  rts

; STAND-IN: $88A3-$88CC are not described.

; ---- $88CD: [$192B] = VRAM word address of the block ($19BD, $19BF).
at $88CD
block_88CD:
  php
  sep #$20
  rep #$10
  lda $19BF
  here $88D5
  sta $4202
  lda #$40
  sta $4203
  here $88DD
  lda #$00
  xba
  lda $19BD
  pha
  and #$0F
  asl a
  rep #$30
.a16
  clc
  here $88EA
  adc $4216
  sta $192B
  sep #$20
  rep #$10
.a8
  ldx #$4000
  here $88F7
  pla
  and #$10            ; UNCONFIRMED: the screen bit test (BIT #$10 is as long)
  beq @sum
  ldx #$4400
@sum:
  here $88FF
  rep #$30
.a16
  txa
  clc
  adc $192B
  sta $192B
  plp
.a8
  here $890A
  rts

; STAND-IN: $890B-$8A2C are not described.

; ---- $8A2D: the phase step of $19AC with its list calls.
at $8A2D
phase_8A2D:
  sep #$20
  rep #$10
  phk
  plb
  lda $19AC
  bit #$01
  bne @done
  here $8A3A
  pha
  inc a
  and #$03
  sta $19AC
  pla
  bit #$02
  bne @lists
  here $8A46
  jsl $079030
  rts
@lists:
  here $8A4B
  jsr $A2A6
  jsr $A34B
@done:
  here $8A51
  rts

; STAND-IN: $8A52-$8AE4 are not described.

; ---- $8AE5: object n = [$192B]: bits 4-5 of its record byte +$0E from
; [$192C], its four sprite words composed by $AE8A, and their copy into the
; sprite buffer at the object's place; nothing for v = record +$10 >= 5.
; D is the record table at $1A72 from the push of its address on.
at $8AE5
sprite_words_8AE5:
  php
  phb
  phd
  rep #$30
.a16
  phx
  phy
  pha
  pea $1A72
  here $8AF0
  pld
  lda $192B
  and #$00FF
  asl a
  sta $192D
  asl a
  asl a
  here $8AFD
  pha
  clc
  adc $192D
  sta $192D
  here $8B05
  pla
  asl a
  clc
  adc $192D
  here $8B0B
  tax
  here $8B0C
  lda z:$10,x
  and #$00FF
  cmp #$0005
  here $8B14
  bcs @exit
  asl a
  here $8B17
  phx
  tax
  here $8B19
  lda f:$00FDCA,x
  sta $192D
  here $8B20
  plx
  lda $192C
  and #$0003
  asl a
  asl a
  asl a
  asl a
  here $8B2B
  sta $192F
  sep #$20
.a8
; $8B30 is also entered with M=0: then $8B32-$8B3A read LDA $0E,X;
; AND #$0DCF; AND $0E:9519, and both readings meet again at $8B3B.
  here $8B30
  rep #$10
  lda z:$0E,x
  and #$CF
  ora $192F
  here $8B39
  sta z:$0E,x
  here $8B3B
  rep #$30
.a16
  lda $192F
  clc
  adc $192D
  tay
  here $8B45
  jsr $AE8A
  here $8B48
  phx
  lda $192B
  and #$00FF
  asl a
  asl a
  tax
  here $8B52
  lda f:$01A63A,x
  tay
  here $8B57
  plx
  lda z:$01,x
  sta $0C02,y
  lda z:$03,x
  sta $0C06,y
  lda z:$05,x
  sta $0C0A,y
  here $8B67
  lda z:$07,x
  sta $0C0E,y
@exit:
  here $8B6C
  stx $192D
  pla
  plx
  ply
  pld
  plb
  plp
.a8
  here $8B75
  rts

; ---- $8B76: clear the bits $4030 of the word at $008E.
at $8B76
clear_8B76:
  php
  sep #$20
  rep #$30
.a16
  lda #$4030
  trb a:$008E
  plp
.a8
  rts

; ---- $8B83: set them.
  here $8B83
set_8B83:
  php
  sep #$20
  rep #$30
.a16
  lda #$4030
  tsb a:$008E
  plp
.a8
  rts

; ---- $8B90: $0A9C := u = [$1914] AND $1F, or u raised by its step.
  here $8B90
value_8B90:
  sep #$20
  rep #$10
  lda #$00
  xba
  lda $1914
  and #$1F
  sta $192B
  here $8B9F
  cmp #$14
  bcc @record
  here $8BA3
  lda $1917
  rol a
  rol a
  rol a
  and #$03
  inc a
  here $8BAC
  jsl $009776
  beq @plain
  here $8BB2
  lda $192B
  clc
  adc #$08
  bra @store
@plain:
  here $8BBA
  lda $192B
@store:
  here $8BBD
  sta $0A9C
  rts
@record:
  here $8BC1
  ldx $19E8
  lda $1A7F,x
  and #$20            ; UNCONFIRMED: the bit-5 test (BIT #$20 is as long)
  beq @plain
  here $8BCB
  lda $192B
  inc a
  bra @store

; STAND-IN: $8BD1-$8C1E are not described.

; ---- $8C1F: wrap $192D into the extent $1924; $8C3D: $192E into $1925.
at $8C1F
wrap_8C1F:
  php
  sep #$20
  rep #$10
  lda $192D
  here $8C27
  bpl @positive
  clc
  adc $1924
  bra @store
@positive:
  here $8C2F
  cmp $1924
  bcc @keep
  sec
  sbc $1924
@store:
  here $8C38
  sta $192D
@keep:
  here $8C3B
  plp
  rts

  here $8C3D
wrap_8C3D:
  php
  sep #$20
  rep #$10
  lda $192E
  bpl @positive
  clc
  adc $1925
  bra @store
@positive:
  cmp $1925
  bcc @keep
  sec
  sbc $1925
@store:
  here $8C56
  sta $192E
@keep:
  here $8C59
  plp
  rts

; ---- $8C5B: the eight bytes at $01:832F into $199D-$19A4; DB := $01.
  here $8C5B
offsets_8C5B:
  php
  phx
  phy
  rep #$30
.a16
  phk
  plb
  ldx #$199D
  ldy #$832F
  here $8C68
  lda a:$0000,y
  sta a:$0000,x
  lda a:$0002,y
  sta a:$0002,x
  lda a:$0004,y
  sta a:$0004,x
  lda a:$0006,y
  sta a:$0006,x
  here $8C80
  ply
  plx
  plp
.a8
  rts

; ---- $8C84: the step velocity: [$1928] times the direction's factor into
; $1908 (odd direction) or $190A (even).
  here $8C84
velocity_8C84:
  php
  lda $1928
  here $8C88
  sta $211B
  stz $211B
  lda #$00
  xba
  lda $19D7
  tax
  here $8C95
  lda $8CAC,x
  sta $211C
  rep #$20
.a16
  here $8C9D
  txa
  inc a
  and #$0001
  asl a
  tax
  here $8CA4
  lda $2134
  sta $1908,x
  plp
.a8
  here $8CAB
  rts
; STAND-IN: the factors of the four directions (game data).
  .byte $FF, $01, $FF, $01

; ---- $8CB0: the four-sprite figure of frame n = A into the sprite buffer
; from $0C00 + [$1994], or, while flag $F5 or bit 7 of $19B4 hides it, only
; $55 into both high-table bytes.
at $8CB0
figure_8CB0:
  phx
  phy
  php
  here $8CB3
  sep #$20
.a8
  sta $198F
  stz $1990
  here $8CBB
  lda #$F5
  here $8CBD
  jsl $009776
  bne @hide
  lda $19B4
  here $8CC6
  bpl @slot
@hide:
  here $8CC8
  lda #$55
  ldx $1995
  here $8CCD
  sta $0C00,x
  ldx $1997
  here $8CD3
  sta $0C00,x
  here $8CD6
  jmp @exit
@slot:
  here $8CD9
  and #$07
  beq @pair
  ldx #$0000
  dec a
  bne @layout
  ldx #$0005
@layout:
  here $8CE6
  lda $8DD9,x
  sta $1994
  here $8CEC
  ldy $8DDA,x
  sty $1995
  here $8CF2
  ldy $8DDC,x
  sty $1997
@pair:
  here $8CF8
  lda $0E8D
  beq @select
  lda #$06
  bra @index
@select:
  lda $19CB
  and #$70
  lsr a
  lsr a
  lsr a
@index:
  here $8D09
  tax
  here $8D0A
  sep #$10
  rep #$10
  lda $1A54
  sec
  here $8D12
  sbc $8DE3,x
  sta $198B
  lda $1A54
  sec
  here $8D1C
  sbc $8DE4,x
  here $8D1F
  sta $198C
  here $8D22
  rep #$20
.a16
  lda $198F
  asl a
  asl a
  asl a
  tax
  stz $198D
  lda #$0000
  here $8D31
  sep #$20
.a8
  lda $1994
  tay
  lda #$02
@upper:
  here $8D39
  pha
  lda $1993
  clc
  here $8D3E
  adc f:$00F13C,x
  sta $0C02,y
  here $8D45
  lda f:$00F13D,x
  ora $19B2
  ora $198B
  here $8D4F
  sta $0C03,y
  here $8D52
  phx
  ldx $198D
  here $8D56
  lda $199D,x
  clc
  adc $199A
  here $8D5D
  sta $0C00,y
  inx
  here $8D61
  lda $199D,x
  clc
  adc $1999
  here $8D68
  sta $0C01,y
  inx
  stx $198D
  here $8D6F
  plx
  inx
  inx
  iny
  iny
  iny
  iny
  here $8D76
  pla
  dec a
  here $8D78
  bne @upper
  here $8D7A
  lda #$02
@lower:
  here $8D7C
  pha
  lda $1993
  clc
  here $8D81
  adc f:$00F13C,x
  here $8D85
  sta $0C02,y
  here $8D88
  lda f:$00F13D,x
  bit #$01
  beq @plain
  dec a
  ora $19B2
  bra @both
@plain:
  ora $19B3
@both:
  ora $198C
  here $8D9C
  sta $0C03,y
  here $8D9F
  phx
  ldx $198D
  here $8DA3
  lda $199D,x
  clc
  adc $199A
  here $8DAA
  sta $0C00,y
  inx
  here $8DAE
  lda $199D,x
  clc
  adc $1999
  here $8DB5
  sta $0C01,y
  inx
  stx $198D
  here $8DBC
  plx
  inx
  inx
  iny
  iny
  iny
  iny
  here $8DC3
  pla
  dec a
  here $8DC5
  bne @lower
  here $8DC7
  ldx $1995
  here $8DCA
  stz $0C00,x
  ldx $1997
  lda #$55
  here $8DD2
  sta $0C00,x
@exit:
  here $8DD5
  plp
  ply
  plx
  here $8DD8
  rts

; STAND-IN: the slot layout at $8DD9 (two entries of the byte for $1994 and
; the words for $1995 and $1997) and the eight attribute pairs at $8DE3
; (game data).
  .byte $C0
  .word $020C, $0204
  .byte $40
  .word $0204, $020C
  here $8DE3
  .byte $01, $02, $11, $12, $21, $22, $31, $32, $41, $42, $51, $52, $61, $62, $71, $72

; ---- $8DF3: wait until the request byte $1A46 is 0.
at $8DF3
wait_8DF3:
  php
  sep #$20
  rep #$10
@poll:
  here $8DF8
  lda $1A46
  bne @poll
  plp
  here $8DFE
  rts

; STAND-IN: $8DFF-$8E06 are not described.

; ---- $8E07: the transfer step: the sprite table alone ($8EA7) while $19A5
; is not 0, else the phase's routine through the table at $8E1B.
at $8E07
step_8E07:
  sep #$20
  rep #$10
  lda $19A5
  beq @phase
  here $8E10
  jmp sprites_8EA7
@phase:
  here $8E13
  lda #$00
  xba
  lda $19AC
  asl a
  tax
  here $8E1B
; STAND-IN: the transfer through the phases' routine table (the table is
; the stand-in at $8FDE).
  jmp ($8FDE,x)

; ---- $8E1E: the phase moved on; the sprite table with the two colour
; groups of $8F50 and $8F6F (none for a high byte $FF in $19DF, $19E1), the
; fourteen run counters at $7F:CED8, and the colour-maths registers.
  here $8E1E
colours_8E1E:
  lda $19AC
  inc a
  and #$03
  sta $19AC
  here $8E27
  jsr oam_low_8F0E
  ldx #$0001
  lda $19DF
  cmp #$FF
  beq @first
  here $8E34
  jsr colours_8F50
  ldx #$0003
@first:
  here $8E3A
  txa
  sta $420B
  here $8E3E
  jsr oam_high_8F2E
  ldx #$0001
  lda $19E1
  cmp #$FF
  beq @second
  here $8E4B
  jsr colours_8F6F
  ldx #$0003
@second:
  here $8E51
  txa
  sta $420B
  here $8E55
  phb
  pea $007F
  plb
  pla
  here $8E5B
  inc $CED8
  inc $CEDA
  inc $CEDC
  inc $CEDE
  inc $CEE0
  inc $CEE2
  inc $CEE4
  inc $CEE6
  inc $CEE8
  inc $CEEA
  inc $CEEC
  inc $CEEE
  inc $CEF0
  inc $CEF2
  here $8E85
  plb
; The tail of all three transfer routines: CGWSEL and CGADSUB from $1A50
; and $1A51, with $10 added while bits 4-6 of $19CB are all set.
  here $8E86
colour_maths_8E86:
  sep #$20
  rep #$10
  lda #$00
  xba
  lda $19CB
  and #$70
  tay
  here $8E93
  lda $1A51
  cpy #$0070
  bne @store
  ora #$10
@store:
  here $8E9D
  sta $2131
  lda $1A50
  here $8EA3
  sta $2130
  rts

; ---- $8EA7: the sprite table alone, both halves.
  here $8EA7
sprites_8EA7:
  jsr oam_low_8F0E
  lda #$01
  here $8EAC
  sta $420B
  jsr oam_high_8F2E
  lda #$01
  here $8EB4
  sta $420B
  bra colour_maths_8E86

; ---- $8EB9: the phase moved on; unless $19AB is $FF (then $8EA7), the
; eight run counters at $7F:CEC8 and the sprite table with the two tile
; blocks of $8F8E.
  here $8EB9
tiles_8EB9:
  lda $19AC
  inc a
  and #$03
  sta $19AC
  lda $19AB
  cmp #$FF
  here $8EC7
  beq sprites_8EA7
  phb
  pea $007F
  plb
  pla
  here $8ECF
  inc $CEC8
  inc $CECA
  inc $CECC
  inc $CECE
  inc $CED0
  inc $CED2
  inc $CED4
  inc $CED6
  here $8EE7
  plb
  ldx #$CDC8
  stx $1CC3
  ldx #$0000
  stx $1CC5
  here $8EF4
  ldy #$0002
  phx
  jsr oam_low_8F0E
  plx
  here $8EFC
  jsr tiles_8F8E
  sta $420B
  here $8F02
  jsr oam_high_8F2E
  jsr tiles_8F8E
  here $8F08
  sta $420B
  jmp colour_maths_8E86

; ---- $8F0E: channel 0 for the OAM low table of sprites 16-127.
at $8F0E
oam_low_8F0E:
  lda #$20
  here $8F10
  sta $2102
  stz $2103
  stz $4300
  lda #$04
  sta $4301
  ldx #$0C40
  here $8F21
  stx $4302
  stz $4304
  ldx #$01C0
  here $8F2A
  stx $4305
  rts

; ---- $8F2E: channel 0 for the high-table bytes of sprites 16-127.
  here $8F2E
oam_high_8F2E:
  lda #$02
  sta $2102
  lda #$01
  here $8F35
  sta $2103
  stz $4300
  lda #$04
  sta $4301
  ldx #$0E04
  here $8F43
  stx $4302
  stz $4304
  ldx #$001C
  here $8F4C
  stx $4305
  rts
  here $8F50

; ---- $8F50, $8F6F: channel 1 for eight colours from bank $7F into CGRAM
; (colour $70 from $7F:C5F8, colour $D0 from $7F:C528); not started here.
colours_8F50:
  lda #$70
  here $8F52
  sta $2121
  stz $4310
  lda #$22
  sta $4311
  lda #$7F
  sta $4314
  ldx #$C5F8
  here $8F65
  stx $4312
  ldx #$0010
  stx $4315
  here $8F6E
  rts

  here $8F6F
colours_8F6F:
  lda #$D0
  here $8F71
  sta $2121
  stz $4310
  lda #$22
  sta $4311
  lda #$7F
  sta $4314
  ldx #$C528
  here $8F84
  stx $4312
  ldx #$0010
  stx $4315
  here $8F8D
  rts

; ---- $8F8E: channel 1 for the next 128-byte tile block of bank $7F
; ([$1CC3]) to the VRAM address of the list entry at $19DA + [$1CC5]; A is
; the MDMAEN value: 3, or 1 when the entry is $FFFF (no block).
  here $8F8E
tiles_8F8E:
  php
  rep #$30
.a16
  ldx $1CC5
  here $8F94
  lda f:$0019DA,x
  cmp #$FFFF
  beq @none
  here $8F9D
  sta $2116
  lda $1CC3
  sta $4312
  lda #$0080
  sta $4315
  here $8FAC
  sep #$20
.a8
  rep #$10
  lda #$80
  sta $2115
  lda #$01
  sta $4310
  lda #$18
  sta $4311
  lda #$7F
  here $8FC1
  sta $4314
  rep #$30
.a16
  ldx #$CE48
  stx $1CC3
  inc $1CC5
  inc $1CC5
  lda #$0003
  here $8FD5
  plp
  rts
@none:
  here $8FD7
  rep #$30
  lda #$0001
  here $8FDC
  plp
.a8
  rts

; STAND-IN: the routine table of the transfer at $8E1B, one word per phase.
  here $8FDE
  .word colours_8E1E, tiles_8EB9, sprites_8EA7, tiles_8EB9
