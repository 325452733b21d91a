; Guest code of $0B:8000-$87FF as far as it is reconstructed: the field-scene
; routines $8000-$8658 (block $0505-$0507 set-ups, scene header load, display
; parameter load, map cell look-up, block-copy set-ups, screen register load
; and its neighbours), the run-length table set-up and its expansion, and the
; start of the sprite buffer set-up. The block moves are not translated; what follows each
; move up to the return is STAND-IN code that pulls what the set-up pushed.
; Bytes marked STAND-IN are not the game's and are never compared with the
; game image.
.p816
.smart -
.segment "B0B_8000"
.org $8000

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

.macro here addr
  .assert * = addr, error, "instruction off its address"
.endmacro

; ---- $8000: $0505-$0507 from a fixed choice by $0E8B.
.a8
.i16
setup_8000:
  lda $0E8B
  bne @not0
  lda #$A1
  sta $0507
  lda #$1F
  sta $0506
  bra @tail
@not0:
  dec a
  bne @not1
  lda #$B6
  sta $0507
  lda #$1B
  sta $0506
  bra @tail
@not1:
  dec a
  bne @other
  lda #$5F
  sta $0507
  lda #$1F
  sta $0506
  bra @tail
@other:
  lda #$4A
  sta $0507
  lda #$1B
  sta $0506
@tail:
  lda #$0A
  sta $0505
  here $803E
  rtl

; ---- $8121: $0505-$0507 from the two tables behind the routine.
at $8121
setup_8121:
  lda #$00
  xba
  lda $0E8B
  tax
  lda f:$0B8140,x
  sta $0507
  lda $193F
  tax
  lda f:$0B8144,x
  sta $0506
  lda #$07
  sta $0505
  here $813F
  rtl
; STAND-IN data at $8140-$8148: the two byte tables.
  .res $8149 - *, $FF

; ---- $8149: scene header load.
header_8149:
  stz $19F6
  lda #$80
  sta $19A5
  lda #$01
  sta $1A45
  ldx $19F1
  stx $0E89
  lda $19F0
  sta $0E91
  bne @lookup
  lda #$F2
  here $8166
  jsl $00976B
  stz $1A5B
  lda $0E88
  here $8170
  rep #$20
.a16
  and #$00FF
  asl a
  tax
  lda f:$07F7C3,x
  sta $0E89
  here $817E
  sep #$20
.a8
  lda #$F3
  here $8182
  jsl $009776
  bne @lookup
  lda #$02
  sta $0E8B
  ldx #$0000
  lda #$20
@zero2:
  stz $0EC8,x
  stz $0F28,x
  inx
  dec a
  bne @zero2
  lda #$30
@zero1:
  stz $0EC8,x
  inx
  dec a
  bne @zero1
@lookup:
  lda $0E91
  here $81A8
  rep #$20
.a16
  and #$00FF
  asl a
  tax
  lda f:$07AF3B,x
  tax
  here $81B4
  sep #$20
.a8
  stx $19B5
  ldy #$0000
@header:
  lda f:$07B013,x
  sta $1910,y
  inx
  iny
  cpy #$0007
  bne @header
  lda #$0A
  here $81CC
  sta $211B
  stz $211B
  lda $1911
  here $81D5
  sta $211C
  ldx $2134
  stx $19B7
  ldy #$0000
@record:
  lda f:$0B8CD9,x
  sta $1918,y
  inx
  iny
  cpy #$000A
  bne @record
  ldx #$FFFF
  lda $1912
  cmp #$FF
  beq @word
  here $81F9
  rep #$20
.a16
  and #$00FF
  asl a
  tax
  lda f:$0B8892,x
  tax
  here $8205
  sep #$20
.a8
@word:
  stx $19B9
  lda $1916
  and #$E0
  lsr a
  lsr a
  lsr a
  sta $1A55
  lda $1915
  and #$E0
  ora $1A55
  lsr a
  lsr a
  sta $1A55
  here $8222
  rtl

; ---- $8223: display parameter load, tables in bank $0B.
display_8223:
  phb
  phk
  plb
  ldx #$0000
  txa
  xba
  stx $190C
  stx $190E
@defaults:
  lda $8296,x
  sta $1A4A,x
  inx
  cpx #$000B
  bne @defaults
  lda $1A55
  beq @done
  dec a
  asl a
  asl a
  tax
  lda $8450,x
  sta $1A55
  lda $8451,x
  sta $1A56
  lda $8452,x
  sta $1A57
  lda $844F,x
  pha
  and #$07
  sta $1A4C
  pla
  and #$70
  lsr a
  lsr a
  tax
  lda $84DF,x
  sta $1A50
  lda $84E0,x
  sta $1A51
  lda $84E2,x
  sta $1A4F
  lda $84E1,x
  tax
  lda $829E,x
  sta $1A52
  lda $829F,x
  sta $1A53
  lda $82A0,x
  sta $1A54
  lda #$17
  sta $1A4E
@done:
  plb
  here $8295
  rtl
; STAND-IN data at $8296-$82A9: the default block and the triples.
  .res $82AA - *, $FF

; ---- $82AA: cell look-up at the current position; marked cells advance.
cell_82AA:
  ldy $0E89
  here $82AD
  jsr lookup_8338
  sta $19D3
  stx $19CB
  lda $19CC
  and #$C0
  cmp #$C0
  bne @settled
  tyx
  here $82C0
  lda f:$7F8000,x
  inc a
  here $82C5
  sta f:$7F8000,x
  jmp cell_82AA
@settled:
  lda $19B4
  and #$F0
  sta $19B4
  lda $19CB
  bit #$08
  beq @plain
  lda $0E8D
  beq @reload
  lda #$01
  bra @have
@reload:
  lda $19CB
@plain:
  and #$07
@have:
  ldx #$000A
  dec a
  bne @record1
  ldx #$0000
@record1:
  inc a
; B carries v while A tests the cell's bit 7; the cell ends in B.
  xba
  lda $19D3
  bpl @low
  xba
  ora #$08
  xba
@low:
  xba
  ora $19B4
  sta $19B4
  ldy #$0000
@copy:
  here $8307
  lda f:$0B8324,x
  here $830B
  sta $1993,y
  inx
  iny
  cpy #$000A
  bne @copy
  ldx #$0E06
  lda $1910
  bpl @store
  ldx #$0E0E
@store:
  stx $19B2
  here $8323
  rtl
; STAND-IN data at $8324-$8337: the two ten-byte records.
  .res $8338 - *, $FF

; ---- $8338: map cell look-up; Y = packed position.
lookup_8338:
  rep #$20
.a16
  tya
  sep #$20
.a8
  xba
  here $833E
  sta $4202
  lda $1924
  here $8344
  sta $4203
  xba
  rep #$20
.a16
  and #$003F
  clc
  here $834E
  adc $4216
  tax
  tay
  here $8353
  sep #$20
.a8
  lda f:$7F8000,x
  pha
  here $835A
  rep #$20
.a16
  and #$007F
  asl a
  tax
  here $8361
  lda f:$7FD174,x
  here $8365
  sep #$20
.a8
  tax
  pla
  here $8369
  rts

; ---- $836A: copy record n of the table described at $83AC to $CEF4.
copy_836A:
  phb
  phk
  plb
  ldx #$0000
  ldy #$CEF4
  lda $1918
  and #$0F
  phx
  pha
  xba
  here $837B
  lda $83AC,x
  sta $211B
  lda $83AD,x
  sta $211B
  xba
  here $8388
  sta $211C
  here $838B
  rep #$20
.a16
  lda $83B2,x
  clc
  here $8391
  adc $2134
  pha
  lda $83AC,x
  dec a
  plx
  here $839A
  sep #$20
.a8
  phb
  here $839D
; STAND-IN bank operands and remainder from here to $83A4.
  mvn #$00, #$7E
  plb
  pla
  plx
  plb
  rtl
; STAND-IN data at $83AC-$83B7: the copy descriptor.
at $83AC
  .res $83B8 - *, $FF

; ---- $83B8: copy one 128-byte record to $C588.
copy_83B8:
  lda $1919
  cmp #$19
  beq @fixed
  here $83BF
  sta $4202
  lda #$80
  sta $4203
  rep #$20
.a16
  lda #$8000
  clc
  here $83CD
  adc $4216
  tax
  ldy #$C588
  lda #$007F
  phb
  here $83D8
; STAND-IN bank operands and remainder from here to $83DC.
  mvn #$00, #$7E
  plb
  rtl
.a8
at $83DF
@fixed:
  rep #$20
.a16
  ldx #$D984
  ldy #$C588
  lda #$007F
  phb
  here $83EB
; STAND-IN bank operands and remainder from here to $83EF.
  mvn #$00, #$7E
  plb
  rtl
.a8

; ---- $83F2: copy 16 bytes from $D824 to $C568.
at $83F2
copy_83F2:
  phb
  rep #$20
.a16
  ldx #$D824
  ldy #$C568
  lda #$000F
  here $83FE
; STAND-IN bank operands and remainder from here to $8402.
  mvn #$00, #$7E
  plb
  rtl
.a8

; ---- $841D: screen register load.
at $841D
screen_841D:
  lda #$41
  here $841F
  sta $2107
  lda $1A4D
  sta $2108
  lda $1A4E
  sta $212C
  lda $1A4F
  sta $212D
  lda $1A50
  here $8437
  sta $2130
  ldy $1A51
  lda $19CB
  and #$70
  cmp #$70
  bne @base
  tya
  ora #$10
  tay
@base:
  tya
  here $844B
  sta $2131
  here $844E
  rtl
; STAND-IN data at $844F-$84FA: the scene and group entries.
  .res $84FB - *, $FF

; ---- $857A: run-length table set-up, the source chosen by flags 3, 2, 1.
at $857A
table_857A:
  lda $1A55
  bpl @done
  ldx #$1000
  stx $1A4A
  ldx #$F6D1
  lda #$03
  here $858A
  jsl $009776
  bne @block
  ldx #$F538
  lda #$02
  here $8595
  jsl $009776
  bne @block
  ldx #$F37C
  lda #$01
  here $85A0
  jsl $009776
  bne @block
  ldx #$F240
@block:
  here $85A9
  stx $0900
  lda #$07
  sta $0902
  ldx #$7F90
  stx $0904
  stz $0903
  here $85BA
  jsl $0B86EA
@done:
  here $85BE
  rts

; ---- $862E: BG2SC preset; runs into the return at $8633.
at $862E
preset_862E:
  lda #$4B
  sta $1A4D
  here $8633
return_8633:
  rts

; ---- $8634: copies of $1A56 and the words $190C/$190E from a table.
pick_8634:
  lda $1A56
  sta $1A58
  sta $1A59
  rep #$20
.a16
  lda $1A57
  and #$0003
  asl a
  asl a
  tax
  here $8648
  lda f:$0B8659,x
  sta $190C
  here $864F
  lda f:$0B865B,x
  sta $190E
  here $8656
  sep #$20
.a8
  here $8658
  rts
; STAND-IN data at $8659-$8668: the four word pairs.
  .res $8669 - *, $FF

; ---- $86EA: run-length expansion through the WRAM port; parameters at $0900.
at $86EA
expand_86EA:
  php
  phb
  phd
  sep #$20
  rep #$10
  pea $0900
  pld
  lda $02
  pha
  plb
  ldx $00
  ldy $03
  here $86FD
  sty $2181
  lda $05
  pea $2100
  pld
  here $8706
  sta $83
  ldy a:$0000,x
  inx
  inx
@code:
  here $870D
  lda a:$0000,x
  bpl @literal
  inx
  dey
  phy
  pha
  lda #$00
  xba
  lda a:$0000,x
  tay
  iny
  iny
  iny
  pla
  and #$7F
@run:
  here $8723
  sta $80
  dey
  bne @run
  ply
  bra @next
@literal:
  here $872B
  sta $80
@next:
  inx
  dey
  bne @code
  pld
  plb
  plp
  here $8734
  rtl

; ---- $87B9: sprite buffer set-up; the rest from $87CC is not described.
at $87B9
sprites_87B9:
  php
  phb
  rep #$30
.a16
.i16
  lda #$0001
  sta $0C40
  ldy #$0C41
  ldx #$0C40
  lda #$01BE
  here $87CC
; STAND-IN move and remainder from here to $87D1: pulls DB and P and
; returns.
  mvn #$7E, #$7E
  plb
  plp
  rtl
.a8
