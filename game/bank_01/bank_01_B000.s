; Guest code of $01:B000-$B7FF as far as it is reconstructed: the end of
; $AFF0's class dispatch (its code runs across the window edge) and the four
; attribute-bit entries it reaches ($B017, $B024, $B034, $B044), the presence
; decision of a map object entry ($B078) and the walk over the map's object
; list ($B0C8, $B60A), the sprite-word copy ($B119), allocation and release of
; object slots ($B169, $B172, $B1AE, $B1B6), the two slot searches ($B1EB,
; $B21B), the lone RTS $B51B, the tile block copy ($B575), the job-3 drivers
; ($B612, $B738), the coordinate step of two slots ($B6FA, $B70B), the
; map-changing events ($B37B, $B3CF, $B418), the map-patch service ($B73C),
; the metatile copy list ($B743 with $B798) and the $1919 store ($B79F).
; Bytes marked STAND-IN are not the game's and are never compared with the
; game image; the routines of other units stand there as a lone RTS so that
; the interpreter returns from them.
.p816
.smart -
.segment "B01_B000"
.org $B000

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

.macro here addr
  .assert * = addr, error, "instruction off its address"
.endmacro

; ---- the end of $AFF0 (unit $A800): CMP #$70 at $AFFF takes its operand
; from here; class 7 goes straight to the exit, the others run a handler
; with Y = the caller's X and X = class * 2.
.a8
.i16
class_AFF0_end:
  .byte $70
  here $B001
  beq @exit
  lsr a
  lsr a
  lsr a
  txy
  tax
  here $B008
; STAND-IN: the game's handler call (the interpreter always runs it); the
; table below sends classes 0-3 to the four handlers that follow.
  jsr ($B00F,x)
@exit:
  here $B00B
  ply
  plx
  plp
  rts
; STAND-IN: the handler table.
  .word $B017, $B024, $B034, $B044


; ---- $B017, $B024, $B034, $B044: bits 4-5 of the bytes at D + Y + 2, 4, 6
; and 8 := those of [$1989] (2, 4) and [$198A] (6, 8), which each entry sets
; from [$1A54] as it is or lowered by $10; all four end in $B051.
at $B017
.a8
.i16
attr_B017:
  tyx
  lda $1A54
  sta $1989
  here $B01E
  sta $198A
  jmp attr_B051
attr_B024:
  here $B024
  tyx
  lda $1A54
  sta $1989
  here $B02B
  sec
  sbc #$10
  sta $198A
  here $B031
  jmp attr_B051
attr_B034:
  here $B034
  tyx
  lda $1A54
  sta $198A
  here $B03B
  sec
  sbc #$10
  sta $1989
  here $B041
  jmp attr_B051
attr_B044:
  here $B044
  tyx
  lda $1A54
  sec
  sbc #$10
  here $B04B
  sta $1989
  sta $198A
attr_B051:
  here $B051
  pha
  lda $02,x
  and #$CF
  ora $1989
  sta $02,x
  here $B05B
  lda $04,x
  and #$CF
  ora $1989
  sta $04,x
  here $B064
  lda $06,x
  and #$CF
  ora $198A
  sta $06,x
  here $B06D
  lda $08,x
  and #$CF
  ora $198A
  sta $08,x
  here $B076
  pla
  rts

; ---- $B078: is the map object entry at [$1935] absent (C=1) or present?
at $B078
.a8
.i16
decide_B078:
  lda $1935
  clc
  adc #$05
  jsr $90DD
  here $B081
  and #$18
  beq @game_flag
  cmp #$18
  beq @game_flag
  cmp #$10
  bne @per_map
  here $B08D
  lda $1935
  inc a
  jsr $90DD
  here $B094
  cmp #$1D
  bcc @game_flag
  here $B098
  phd
  pea $0EC8
  pld
  here $B09D
  jsl $00975A
  pld
  inc a
  dec a
  here $B0A4
  beq @game_flag
  lda #$01
  sta $1948
  here $B0AB
  bra @present
@per_map:
  here $B0AD
  lda $193B
  sta $19E6
  jsr $E097
  here $B0B6
  bne @absent
@game_flag:
  here $B0B8
  lda $1935
  jsr $90DD
  here $B0BE
  jsl $009776
  beq @absent
@present:
  here $B0C4
  clc
  rts
@absent:
  here $B0C6
  sec
  rts

; ---- $B0C8: bring the slot table into line with the map's object list.
walk_B0C8:
  here $B0C8
  lda #$08
  sta $1935
  stz $193B
@entry:
  here $B0D0
  lda $1935
  jsr $90DD
  cmp #$FF
  beq @done
  here $B0DA
  jsr decide_B078
  bcs @absent
  lda $193B
  here $B0E2
  jsr find_B1EB
  bcs @next
  here $B0E7
  ldx $1935
  phx
  ldx $193B
  phx
  lda $193B
  here $B0F2
  jsr allocate_B172
  plx
  stx $193B
  plx
  stx $1935
@next:
  here $B0FD
  inc $193B
  lda $1935
  clc
  adc #$07
  sta $1935
  here $B109
  bra @entry
@absent:
  here $B10B
  lda $193B
  jsr find_B1EB
  bcc @next
  here $B113
  jsr release_B1B6
  bra @next
@done:
  here $B118
  rts

; ---- $B119: copy slot n's four sprite words into its OAM-buffer entries.
.a16
copy_B119:
  here $B119
  php
  phd
  pea $1A62
  pld
  rep #$30
  here $B121
  ldx $192B
  phx
  ldx $192D
  phx
  here $B129
  and #$00FF
  sta $192B
  asl a
  asl a
  tax
  pha
  here $B133
  lda $A63A,x
  tay
  pla
  asl a
  sta $192D
  asl a
  clc
  adc $192D
  here $B141
  clc
  adc $192B
  clc
  adc $192B
  tax
  here $B14A
  lda $11,x
  sta $0C02,y
  lda $13,x
  sta $0C06,y
  lda $15,x
  sta $0C0A,y
  lda $17,x
  sta $0C0E,y
  here $B15E
  plx
  stx $192D
  plx
  stx $192B
  here $B166
  pld
  plp
  rts
.a8

; ---- $B169: allocate a slot for the owner id in $19EE's low nibble.
allocate_B169:
  here $B169
  lda $19EE
  and #$0F
  jsr allocate_B172
  rts

; ---- $B172: allocate the first free slot for owner id A and build it.
allocate_B172:
  here $B172
  sta $193B
  sta $4202
  lda #$07
  sta $4203
  here $B17D
  rep #$20
.a16
  lda #$0008
  clc
  adc $19B5
  clc
  here $B187
  adc $4216
  sta $1935
  sep #$20
.a8
  lda $193B
  here $B192
  jsr find_free_B21B
  stx $1939
  phx
  here $B199
  lda $193B
  asl a
  asl a
  asl a
  sec
  sbc $193B
  clc
  adc #$08
  here $B1A6
  sta $1935
  jsr $A808
  plx
  rts

; ---- $B1AE: release the slot of the owner id in $19EE's low nibble; runs
; on into the release.
release_B1AE:
  here $B1AE
  lda $19EE
  and #$0F
  jsr find_B1EB

; ---- $B1B6: release slot A (offset X): free, cleared, sprites off screen.
release_B1B6:
  here $B1B6
  asl a
  asl a
  xba
  lda #$FF
  sta $1A72,x
  here $B1BE
  inc a
  inx
  ldy #$0019
@clear:
  here $B1C3
  stz $1A72,x
  inx
  dey
  bne @clear
  here $B1CA
  xba
  tax
  ldy $A63A,x
  rep #$20
.a16
  lda #$E080
  here $B1D4
  sta $0C00,y
  sta $0C04,y
  sta $0C08,y
  sta $0C0C,y
  here $B1E0
  ldy $A63C,x
  sep #$20
.a8
  lda #$55
  sta $0C00,y
  here $B1EA
  rts

; ---- $B1EB: find the lowest slot whose owner id is A (C=1: found).
find_B1EB:
  phd
  pea $1A62
  pld
  here $B1F0
  xba
  lda #$1D
  sta $00
  stz $01
  xba
  ldx #$0000
@compare:
  here $B1FB
  cmp $29,x
  beq @found
  dec $00
  beq @none
  here $B203
  inc $01
  pha
  rep #$20
.a16
  txa
  clc
  adc #$001A
  tax
  sep #$20
.a8
  pla
  here $B211
  bra @compare
@none:
  here $B213
  pld
  clc
  rts
@found:
  here $B216
  lda $01
  pld
  sec
  rts

; ---- $B21B: find the first free slot (state byte bit 7 set; C=1: found).
find_free_B21B:
  here $B21B
  phd
  pea $1A62
  pld
  lda #$1D
  sta $00
  here $B224
  ldx #$0000
  ldy #$0000
@test:
  here $B22A
  lda $10,x
  bmi @free
  iny
  dec $00
  beq @none
  here $B233
  pha
  rep #$20
.a16
  txa
  clc
  adc #$001A
  tax
  sep #$20
.a8
  pla
  here $B23F
  bra @test
@none:
  here $B241
  pld
  clc
  rts
@free:
  here $B244
  pld
  sec
  rts

at $B24C
  rts  ; STAND-IN: interpreter only
at $B29D
  rts  ; STAND-IN: interpreter only
at $B2E6
  rts  ; STAND-IN: interpreter only
at $B2EB
  rts  ; STAND-IN: interpreter only
at $B329
  rts  ; STAND-IN: interpreter only
at $B335
  rts  ; STAND-IN: interpreter only
at $B338
  rts  ; STAND-IN: interpreter only
at $B34B
  rts  ; STAND-IN: interpreter only
at $B36C
  rts  ; STAND-IN: interpreter only

; ---- $B37B: the patch of the cell at $19F1 by the cell lookup ($C619): a
; single patch and the redraw (its tail jump ends the routine), or for $F0
; and $F1 each patch of the list at $06:B8AD or $06:B8B9 with its sprites
; ($DF92), sound effect 8, a redraw and $E028. The list path returns with
; DB = $06. A cell that is not listed returns with the carry set.
at $B37B
.a16
.i16
cell_patch_B37B:
  here $B37B
  sep #$20
.a8
  here $B37D
  rep #$10
  here $B37F
  jsr $C619
  here $B382
  bcs @done
  here $B384
  lda $19EE
  here $B387
  cmp #$F0
  beq @list_f0
  here $B38B
  cmp #$F1
  beq @list_f1
  here $B38F
  jsr patch_B73C
  here $B392
  jmp $C6A1
@done:
  here $B395
  rts
@list_f0:
  here $B396
  ldx #$B8AD
  here $B399
  bra @list
@list_f1:
  here $B39B
  ldx #$B8B9
@list:
  here $B39E
  pea $0006
  here $B3A1
  plb
  here $B3A2
  pla
@element:
  here $B3A3
  lda a:$0000,x
  here $B3A6
  cmp #$FF
  beq @end
  here $B3AA
  sta $19EE
  here $B3AD
  lda #$22
  here $B3AF
  sta $19EF
  here $B3B2
  phx
  php
  phb
  phk
  here $B3B6
  plb
  here $B3B7
  jsr patch_B73C
  here $B3BA
  jsr $DF92
  here $B3BD
  lda #$08
  here $B3BF
  jsr $BAAD
  here $B3C2
  jsr $C6A1
  here $B3C5
  jsr $E028
  here $B3C8
  plb
  here $B3C9
  plp
  here $B3CA
  plx
  here $B3CB
  inx
  here $B3CC
  bra @element
@end:
  here $B3CE
  rts

; ---- $B3CF: entry n = [$19EE] AND $0F of $06:B8C1 (flag, first patch,
; second patch), once: unless the flag is set, the first patch, the second
; with a redraw, then the flag. $19EE-$19EF := $2200 first.
.a16
once_B3CF:
  here $B3CF
  lda $19EE
  here $B3D2
  and #$000F
  here $B3D5
  beq @done
  here $B3D7
  sta $192B
  here $B3DA
  asl a
  clc
  here $B3DC
  adc $192B
  here $B3DF
  tax
  here $B3E0
  lda #$2200
  here $B3E3
  sta $19EE
  here $B3E6
  sep #$20
.a8
  rep #$10
  here $B3EA
  lda $06B8C1,x
  here $B3EE
  jsl $009776
  here $B3F2
  bne @done
  here $B3F4
  lda $06B8C2,x
  here $B3F8
  sta $19EE
  here $B3FB
  phx
  jsr patch_B73C
  here $B3FF
  plx
  here $B400
  lda $06B8C3,x
  here $B404
  sta $19EE
  here $B407
  phx
  jsr patch_B73C
  here $B40B
  jsr $C6A1
  here $B40E
  plx
  here $B40F
  lda $06B8C1,x
  here $B413
  jsl $009760
@done:
  here $B417
  rts

; ---- $B418: the patch of the cell at $19F1 by the second lookup ($C65D):
; sound effect $33, the patch, the object slot pass ($A9EE), a redraw. A
; cell that is not listed returns with the carry set.
.a16
cell_patch_B418:
  here $B418
  sep #$20
.a8
  rep #$10
  here $B41C
  jsr $C65D
  here $B41F
  bcs @done
  here $B421
  lda #$33
  jsr $BAAD
  here $B426
  jsr patch_B73C
  here $B429
  jsr $A9EE
  here $B42C
  jsr $C6A1
@done:
  here $B42F
  rts
at $B430
  rts  ; STAND-IN: interpreter only
at $B458
  rts  ; STAND-IN: interpreter only
at $B4AF
  rts  ; STAND-IN: interpreter only
at $B4B4
  rts  ; STAND-IN: interpreter only
at $B4B9
  rts  ; STAND-IN: interpreter only
at $B4BE
  rts  ; STAND-IN: interpreter only
at $B4C3
  rts  ; STAND-IN: interpreter only
at $B4C8
  rts  ; STAND-IN: interpreter only
at $B4CD
  rts  ; STAND-IN: interpreter only
at $B4D2
  rts  ; STAND-IN: interpreter only
at $B4F7
  rts  ; STAND-IN: interpreter only

; ---- $B51B: a lone RTS.
at $B51B
  rts
at $B51C
  rts  ; STAND-IN: interpreter only
at $B525
  rts  ; STAND-IN: interpreter only
at $B532
  rts  ; STAND-IN: interpreter only
at $B546
  rts  ; STAND-IN: interpreter only

; ---- $B575: build the tile block at $7F:1E00 ($A5AA), describe $7F:3000
; for a VRAM transfer and copy the block there in sixteen passes, each
; starting at another offset, posting job 4 after each.
at $B575
.a8
.i16
tiles_B575:
  phb
  sep #$20
  rep #$10
  here $B57A
  jsr $A5AA
  lda #$7F
  sta $1937
  here $B582
  ldx #$3000
  stx $1938
  ldx #$7800
  stx $1935
  ldx #$1000
  stx $193A
  here $B594
  rep #$30
.a16
  stz $192B
  lda #$0010
  sta $192D
  here $B59F
  php
  sep #$20
  rep #$10
  pea $7F00
  plb
  plb
  here $B5A9
  plp
@pass:
  here $B5AA
  lda #$3000
  clc
  adc f:$00192B
  tax
  here $B5B3
  lda #$1E00
  clc
  adc f:$00192B
  tay
  here $B5BC
  lda f:$00192B
  clc
  adc #$0003
  and #$000F
  sta f:$00192B
  here $B5CB
  lda #$0800
  sta f:$00192F
@copy:
  here $B5D2
  lda a:$0000,y
  sta a:$0000,x
  iny
  iny
  inx
  inx
  lda f:$00192F
  dec a
  sta f:$00192F
  here $B5E5
  bne @copy
  php
  sep #$20
  rep #$10
.a8
  here $B5EC
  jsr $8DF3
  lda #$04
  sta f:$001A46
  here $B5F5
  plp
.a16
  lda f:$00192D
  dec a
  sta f:$00192D
  here $B5FF
  bne @pass
  plb
  rts
.a8
at $B603
  rts  ; STAND-IN: interpreter only

; ---- $B60A: the object list walk with an 8-bit accumulator.
at $B60A
walk_B60A:
  sep #$20
  rep #$10
  here $B60E
  jsr walk_B0C8
  rts


; ---- $B612: sixteen passes of frame job 3, then the slots 0-21 whose state
; byte has bit 7 clear and whose byte 13 has the low bits 01 are released.
at $B612
.a16
job3_B612:
  ldy #$0010
  stz $192B
  here $B618
  ldx #$7800
  stx $192D
  ldx #$0080
  stx $192F
  here $B624
  sep #$20
  rep #$10
.a8
  here $B628
  jsr $8DF3
@pass:
  here $B62B
  lda #$03
  sta $1A46
  jsr $8DF3
  here $B633
  lda $192B
  clc
  adc #$03
  and #$0F
  sta $192B
  here $B63E
  dey
  bne @pass
  ldx #$0000
  ldy #$0000
@slot:
  here $B647
  lda $1A72,x
  bmi @next
  lda $1A7F,x
  and #$03
  cmp #$01
  bne @next
  here $B655
  lda #$FF
  sta $1A72,x
@next:
  here $B65A
  php
  rep #$30
.a16
  txa
  clc
  adc #$001A
  tax
  here $B663
  plp
.a8
  iny
  cpy #$0016
  bne @slot
  here $B66A
  rts
at $B66B
  rts  ; STAND-IN: interpreter only

; ---- $B6FA: step the coordinate words of the two slots at [$1935] and
; [$1937] by the words $1939 and $193B, in the caller's widths.
at $B6FA
.a8
.i16
step_two_B6FA:
  php
  rep #$30
.a16
  here $B6FD
  ldx $1935
  jsr step_B70B
  here $B703
  ldx $1937
  jsr step_B70B
  here $B709
  plp
  rts

; ---- $B70B: the coordinate words at slot bytes 19-20 and 21-22 of the slot
; at X plus [$1939] and [$193B], each kept to 9 bits.
step_B70B:
  here $B70B
  lda $1A85,x
  clc
  adc $1939
  and #$01FF
  sta $1A85,x
  here $B718
  lda $1A87,x
  clc
  adc $193B
  and #$01FF
  sta $1A87,x
  here $B725
  rts
.a8

; ---- $B738: sixteen passes of frame job 3 through $D0BB.
at $B738
job3_B738:
  jsr $D0BB
  rts

; ---- $B73C: apply the map patch [$19EE] through $C589, in either
; accumulator width (the load is a word with M=0).
at $B73C
patch_B73C:
  lda $19EE
  jsr $C589
  here $B742
  rts

; ---- $B743: apply the metatile copy list of the low byte of $19EE: for
; each pair (destination, source) of $06:BD78 + [$06:BD62 + 2 x list] up to
; a destination $FF, the source's entries of the three metatile tables of
; bank $7F ($D0F4 + n, $D174 + 2n, $CEF4 + 4n) over the destination's. DB is
; $7F while the pairs are copied; the caller's DB and P come back.
at $B743
.a16
.i16
metatiles_B743:
  here $B743
  phb
  here $B744
  lda $19EE
  and #$00FF
  asl a
  tax
  here $B74C
  lda $06BD62,x
  tax
  here $B751
  php
  sep #$20
  rep #$10
.a8
  here $B756
  pea $7F00
  plb
  plb
@pair:
  here $B75B
  phx
  here $B75C
  lda #$00
  xba
  here $B75F
  lda $06BD78,x
  cmp #$FF
  beq @end
  here $B767
  tay
  here $B768
  lda $06BD79,x
  tax
  here $B76D
  lda $D0F4,x
  sta $D0F4,y
  here $B773
  php
  rep #$30
.a16
  here $B776
  jsr double_B798
  lda $D174,x
  sta $D174,y
  here $B77F
  jsr double_B798
  lda $CEF4,x
  sta $CEF4,y
  lda $CEF6,x
  sta $CEF6,y
  here $B78E
  plp
.a8
  plx
  inx
  inx
  here $B792
  bra @pair
@end:
  here $B794
  plx
  plp
  plb
  rts

; ---- $B798: Y and X doubled (A = the new X).
.a16
double_B798:
  here $B798
  tya
  asl a
  tay
  here $B79B
  txa
  asl a
  tax
  here $B79E
  rts
.a8

; ---- $B79F: $1919 := the low byte of [$19EE]; returns with M=1.
at $B79F
.a16
param_B79F:
  lda $19EE
  and #$00FF
  here $B7A5
  sep #$20
  rep #$10
.a8
  here $B7A9
  sta $1919
  rts
at $B7AD
  rts  ; STAND-IN: interpreter only
