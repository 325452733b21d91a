; Guest code of $01:A800-$AFFF as far as it is reconstructed: the single
; record set-up ($A808), the record set-up pass ($A947) with its record
; routine ($A988) and layer bit ($A9CD), the cell set-up pass ($A9EE) with the
; record set-up on its map cell ($AA3B), the selected
; block copy ($A865) over the copy step ($A901), the tile words from a picture
; ($AE8A), the map cell probe ($AEE7 over the step $AEF7, the cell index $AF1A
; and the cell read $AF3A), the record table clear ($AF56), the position
; search ($AFB7) and the cell class dispatch ($AFF0, whose code runs on into
; bank_01_B000.s), and the object group update ($AB5D).
; The listing begins with the last bytes of $A6FC, a routine of the window
; before. Bytes marked STAND-IN are not the game's and are never compared
; with the game image.
.p816
.smart -
.segment "B01_A800"
.org $A800

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

.macro here addr
  .assert * = addr, error, "instruction off its address"
.endmacro

; ---- $A800-$A807: the end of $A6FC (bank_01_A000.s): the last two bytes of
; its LDA $0F2B,Y, the store of the override row, the pulls of Y and X, the
; carry clear and the return.
.a8
.i16
  .byte $2B, $0F
  here $A802
  sta $0C,x
  ply
  plx
  clc
  here $A807
  rts

; ---- $A808: set up the record at [$1939] for slot Y from start to finish:
; fill it ($A6FC), its state and tile words ($A988), its cell and sprites
; ($AA3B); then state 2. D is left at $1A72.
.a8
.i16
setup_A808:
  here $A808
  php
  sep #$20
  rep #$10
  stz $1948
  php
  pea $1A72
  pld
  phy
  jsr $A6FC
  jsr record_A988
.a16
  ply
  lda #$EB00
  tya
  asl a
  asl a
  tay
  sty $193B
  jsr cell_AA3B
  plp
.a8
  ldx $1939
  lda #$02
  sta $1A72,x
  plp
  here $A834
  rts

; ---- $A865: copy block A (bit 7: which set, bits 0-6: its number) to the
; slot [$1937], one copy step per piece; D = $192B names the step's block.
at $A865
.a8
.i16
copy_A865:
  phb
  phd
  pea $192B
  pld
  here $A86B
  sep #$20
  rep #$10
  sta $00
  bit #$80
  bne @second
  here $A875
  ; First set: 16 pieces from $9A20 + 384 n; $192B holds 128 n meanwhile.
  rep #$30
.a16
  and #$007F
  asl a
  asl a
  asl a
  asl a
  asl a
  asl a
  asl a
  ldx $00
  here $A883
  phx
  sta $00
  asl a
  clc
  adc $00
  plx
  stx $00
  clc
  adc #$9A20
  sta $02
  here $A893
  sep #$20
  rep #$10
.a8
  lda #$10
  sta $08
  bra @target
@second:
  here $A89D
  ; Second set: 8 pieces from $D7A0 + 96 n.
  rep #$30
.a16
  and #$007F
  asl a
  asl a
  asl a
  asl a
  asl a
  sta $02
  asl a
  clc
  adc $02
  clc
  adc #$D7A0
  sta $02
  here $A8B3
  sep #$20
  rep #$10
.a8
  lda #$08
  sta $08
@target:
  here $A8BB
  sep #$20
  rep #$10
  lda #$04
  sta $06
  lda #$7F
  sta $07
  ; The slot's destination: the word at $01:A5E0 + (2 x slot AND $FF).
  lda #$00
  xba
  lda $0C
  asl a
  tax
  here $A8CE
  rep #$30
.a16
  lda $01A5E0,x
  sta $04
@piece:
  here $A8D6
  sep #$20
  rep #$10
.a8
  jsr step_A901
  here $A8DD
  lda $08
  dec a
  sta $08
  beq @done
  pha
  rep #$30
.a16
  clc
  lda $02
  adc #$0018
  sta $02
  clc
  lda $04
  adc #$0020
  sta $04
  here $A8F7
  sep #$20
  rep #$10
.a8
  pla
  bra @piece
@done:
  here $A8FE
  pld
  plb
  rts

; ---- $A901: one copy step: X = [$192D], Y = [$192F], A = $000F for the
; block move, with DB, Y, P and D kept on the stack and D = $192B.
at $A901
step_A901:
  phb
  phy
  php
  phd
  pea $192B
  pld
  rep #$30
.a16
  phb
  ldx $02
  ldy $04
  lda #$000F
  here $A913
; STAND-IN: the game's block move and the way back; here 16 bytes within
; bank $7F, then the caller's DB, P and Y again with D left at $192B, as
; the callers rely on.
  mvn #$7F, #$7F
  plb
  pla
  plp
  ply
  plb
  rts

; ---- $A947: $A988 for every record 0-22 whose state is not $FF.
at $A947
.a8
.i16
pass_A947:
  sep #$20
  rep #$10
  phd
  pea $1A72
  pld
  stz $1938
  ldx #$0000
  stx $1939
@visit:
  here $A959
  sep #$20
  rep #$10
  ldx $1939
  lda $00,x
  cmp #$FF
  beq @next
  jsr record_A988
@next:
  here $A969
  sep #$20
  rep #$10
  inc $1938
  lda $1938
  cmp #$17
  beq @done
  rep #$30
.a16
  clc
  lda $1939
  adc #$001A
  sta $1939
  jmp @visit
@done:
  here $A986
  pld
  rts

; ---- $A988: the record at [$1939]: its state from bits 7-6 of +$18, its
; tile words from its kind's first picture in its direction, its layer bit.
.a8
.i16
record_A988:
  here $A988
  ldx $1939
  lda $18,x
  and #$C0
  rol a
  rol a
  rol a
  and #$03
  sta $00,x
  lda #$00
  xba
  lda $10,x
  here $A99B
  rep #$30
.a16
  phx
  sta $193D
  asl a
  tax
  lda f:$00FDCA,x
  sta $193B
  plx
  lda $0E,x
  and #$0030
  pha
  lda $193D
  cmp #$0005
  bcc @low
  here $A9B9
  pla
  lsr a
  bra @offset
@low:
  here $A9BD
  pla
@offset:
  clc
  adc $193B
  tay
  lda #$0000
  here $A9C6
  jsr tiles_AE8A
  jsr layer_A9CD
  here $A9CC
  rts

; ---- $A9CD: bit 3 of +$0E when the map byte under the record has bit 7
; set; P, X and Y given back.
layer_A9CD:
  here $A9CD
  php
  rep #$30
  phx
  lda $0B,x
  sta $197F
  jsr index_AF1A
  sep #$20
  rep #$10
.a8
  here $A9DD
  lda $7F8000,x
  plx
  bit #$80
  beq @kept
  lda $0E,x
  ora #$08
  sta $0E,x
@kept:
  here $A9EC
  plp
  rts

; ---- $A9EE: $AA3B for every record 0-21 whose state is not $FF, with X =
; [$1939] = 26 x slot and [$193B] = 4 x slot.
cells_A9EE:
  here $A9EE
  sep #$20
  rep #$10
  phd
  pea $1A72
  pld
  stz $1938
  ldx #$0000
  stx $1939
  stx $193B
@visit:
  here $AA03
  sep #$20
  rep #$10
  ldx $1939
  lda $00,x
  cmp #$FF
  beq @next
  jsr cell_AA3B
@next:
  here $AA13
  sep #$20
  rep #$10
  inc $1938
  lda $1938
  cmp #$16
  beq @done
  rep #$30
.a16
  clc
  lda $1939
  adc #$001A
  sta $1939
  clc
  lda $193B
  adc #$0004
  sta $193B
  here $AA37
  bra @visit
@done:
  pld
  rts

; ---- $AA3B: the record at [$1939] on its map cell: a step ends, a counter
; seeded, the cell probed and classified, the tile words into the slot's
; four sprite entries ([$193B] = 4 x slot), the pixel position.
.a8
.i16
cell_AA3B:
  here $AA3B
  sep #$20
  rep #$10
  ldx $1939
  lda $00,x
  cmp #$01
  bne @kind
  stz $00,x
@kind:
  here $AA4A
  lda $10,x
  cmp #$04
  beq @random
  cmp #$06
  beq @random
  cmp #$07
  beq @random
  cmp #$08
  beq @random
  cmp #$09
  beq @random
  lda #$00
  bra @counter
@random:
  here $AA64
  lda #$08
  sta a:$00A8
  jsl $009783
  lda a:$00A9
  asl a
@counter:
  here $AA71
  sta $17,x
  lda $0B,x
  sta $197F
  lda $0C,x
  sta $1980
  here $AA7D
  phx
  jsr index_AF1A
.a16
  jsr cell_AF3A
  plx
  jsr layer_A9CD
  jsr class_AFF0
  here $AA8B
  rep #$30
  ldx $193B
  lda $01A63A,x
  sta $193D
  tay
  lda $01A63C,x
  sta $193F
  ldx $1939
  here $AAA2
  lda $01,x
  sta $0C02,y
  lda $03,x
  sta $0C06,y
  lda $05,x
  sta $0C0A,y
  lda $07,x
  sta $0C0E,y
  here $AAB6
  sep #$20
  rep #$10
.a8
  ldx $193F
  stz $0C00,x
  ; The x position: (column - reference column) x 16 + the column bias.
  ldx #$0000
  stx $192B
  stx $192D
  ldx $1939
  lda $0E89
  sta $192D
  lda #$00
  xba
  lda $0B,x
  here $AAD7
  rep #$30
.a16
  sec
  sbc $192D
  asl a
  asl a
  asl a
  asl a
  sta $192B
  lda $01832F
  and #$00FF
  clc
  here $AAEC
  adc $192B
  sta $192B
  ; The y position in the same manner, with the row bias.
  stz $192D
  stz $192F
  lda #$0000
  here $AAFB
  sep #$20
  rep #$10
.a8
  lda $0E8A
  sta $192F
  lda $0C,x
  here $AB07
  rep #$30
.a16
  sec
  sbc $192F
  asl a
  asl a
  asl a
  asl a
  sta $192D
  lda $018330
  and #$00FF
  clc
  here $AB1C
  adc $192D
  sta $192D
  ; Half a cell more by bits 5 and 4 of +$18.
  here $AB22
  lda $18,x
  and #$0020
  beq @y_half
  clc
  lda $192B
  here $AB2D
  adc #$0008
  sta $192B
@y_half:
  here $AB33
  lda $18,x
  and #$0010
  beq @store
  clc
  lda $192D
  here $AB3E
  adc #$0008
  sta $192D
@store:
  here $AB44
  rep #$30
  lda $192B
  and #$03FF
  sta $13,x
  lda $192D
  and #$03FF
  here $AB54
  sta $15,x
  rts

; ---- $AB57-$AB5C: STAND-IN group tables (game-image data): the number of
; records of groups 0-2, then the index of each group's first record. The
; tests write their own.
  .byte 8, 7, 7
  .byte 0, 8, 15

; ---- $AB5D: update one group of object records per call: the group chosen
; by $1A71 (which moves on modulo 3), every record of it visited by its state
; (0 standing: a random step may start; 1 stepping; 3 animated in place; 4 and
; $FF passed over) and its tile words copied into the sprite buffer. D = $1A72
; while it runs; D and P come back at the end.
.a8
.i16
group_AB5D:
  here $AB5D
  php
  here $AB5E
  sep #$20
  here $AB60
  rep #$10
  here $AB62
  phd
  here $AB63
  pea $1A72
  here $AB66
  pld
  ldx #$0000
  stx $1973
  stx $1975
  stx $1985
  stz $1A70
  ; The group: first index f and end index f + count (a byte sum), and the
  ; first record's offset 26 f from 2f, 8f and 16f. B is cleared first so
  ; that g and f are whole words in X and Y.
  here $AB76
  lda #$00
  xba
  lda $1A71
  tax
  lda $01AB5A,x
  sta $1973
  tay
  lda $01AB57,x
  clc
  here $AB8A
  adc $1973
  sta $1985
  rep #$20
.a16
  tya
  asl a
  sta $1975
  asl a
  asl a
  pha
  clc
  here $AB9B
  adc $1975
  sta $1975
  pla
  asl a
  clc
  here $ABA4
  adc $1975
  sta $1975
  sep #$20
.a8
  inc $1A71
  lda $1A71
  cmp #$03
  bne @visit
  lda #$00
  sta $1A71
  ; Each record: its state picks the work; any state not named here is
  ; only copied.
@visit:
  here $ABBB
  rep #$30
.a16
  lda $1975
  tax
  sep #$20
.a8
  lda $00,x
  bne @not_standing
  jmp @standing
@not_standing:
  cmp #$FF
  beq @next
  cmp #$04
  beq @next
  cmp #$01
  bne @not_stepping
  jmp @stepping
@not_stepping:
  cmp #$03
  bne @copy
  jmp @animated
  ; The four tile words into bytes 2-3 of the record's sprite entries.
@copy:
  here $ABE0
  rep #$30
.a16
  phx
  lda $1973
  asl a
  asl a
  tax
  lda $01A63A,x
  tay
  plx
  lda $01,x
  sta $0C02,y
  lda $03,x
  sta $0C06,y
  lda $05,x
  sta $0C0A,y
  lda $07,x
  sta $0C0E,y
@next:
  here $AC03
  rep #$30
  inc $1973
  lda $1973
  cmp $1985
  beq @done
  lda $1975
  clc
  here $AC14
  adc #$001A
  sta $1975
  bra @visit
@done:
  here $AC1C
  pld
  here $AC1D
  plp
  here $AC1E
  rts

  ; State 1: speed s (1, 2, 4, 4 by the speed class), direction d; the
  ; countdown less s; the walking picture B + 8 (2d + frame bit); then x and
  ; y moved by s along the signs of the step vector.
.a8
@stepping:
  here $AC1F
  rep #$30
  ldx $1975
  sep #$20
.a8
  lda $0E,x
  pha
  lsr a
  lsr a
  lsr a
  lsr a
  lsr a
  lsr a
  sta $197D
  inc a
  cmp #$03
  bne @speed
  inc a
@speed:
  sta $197F
  pla
  lsr a
  lsr a
  lsr a
  lsr a
  and #$03
  sta $197E
  lda #$00
  xba
  lda $10,x
  rep #$20
.a16
  asl a
  phx
  tax
  lda f:$00FDCA,x
  plx
  sta $1977
  sep #$20
.a8
  lda $17,x
  sec
  here $AC5C
  sbc $197F
  sta $17,x
  stz $1979
  and #$08
  beq @frame_0
  inc $1979
@frame_0:
  lda $197E
  asl a
  clc
  here $AC70
  adc $1979
  rep #$20
.a16
  and #$00FF
  asl a
  asl a
  asl a
  clc
  here $AC7C
  adc $1977
  sta $1977
  tay
  sep #$20
  rep #$10
.a8
  here $AC87
  jsr tiles_AE8A
  rep #$30
.a16
  lda $1975
  tax
  sep #$20
.a8
  lda #$00
  xba
  lda $197E
  asl a
  rep #$20
.a16
  phx
  tax
  lda $0190D5,x
  plx
  sta $1977
  sep #$20
.a8
  and #$FF
  beq @column_done
  bpl @column_plus
  rep #$20
.a16
  lda $197F
  and #$00FF
  eor #$FFFF
  inc a
  bra @column_add
.a8
@column_plus:
  rep #$20
.a16
  lda $197F
  and #$00FF
@column_add:
  clc
  here $ACC4
  adc $13,x
  and #$03FF
  sta $13,x
@column_done:
  here $ACCB
  sep #$20
.a8
  lda $1978
  beq @row_done
  bpl @row_plus
  rep #$20
.a16
  lda $197F
  and #$00FF
  eor #$FFFF
  inc a
  bra @row_add
.a8
@row_plus:
  rep #$20
.a16
  lda $197F
  and #$00FF
@row_add:
  clc
  here $ACEB
  adc $15,x
  and #$03FF
  sta $15,x
  ; A countdown at 0 ends the step.
@row_done:
  here $ACF2
  rep #$30
  lda $1975
  tax
  sep #$20
.a8
  lda $17,x
  bne @still_stepping
  lda #$00
  sta $00,x
@still_stepping:
  jmp @copy

  ; State 0: at most two random tests per call; a byte of $F0 or more tries a
  ; step in direction r AND 3 to the next cell, which must lie on the map,
  ; be free, match the record's layer and level, not be the reference cell
  ; and not be of class 7. The class handler runs, then the step starts and
  ; is processed at once. Every refusal goes to the copy.
@standing:
  here $AD05
  lda $1A70
  cmp #$02
  beq @refuse
  stz a:$00A8
  here $AD0F
  jsl $009783
  lda a:$00A9
  cmp #$F0
  bcs @passed
@refuse:
  here $AD1A
  jmp @copy
@passed:
  inc $1A70
  lda a:$00A9
  and #$03
  sta $1979
  sta $1981
  lda $0B,x
  sta $197F
  lda $0C,x
  sta $1980
  here $AD35
  jsr probe_AEE7
  lda $197F
  bmi @refuse
  cmp $1924
  bcs @refuse
  lda $1980
  bmi @refuse
  cmp $1925
  bcs @refuse
  sep #$20
  rep #$10
  here $AD50
  jsr search_AFB7
  bcs @refuse
  lda $1982
  and #$80
  lsr a
  lsr a
  lsr a
  lsr a
  sta $1982
  lda $0E,x
  and #$08
  cmp $1982
  bne @refuse
  rep #$30
.a16
  lda $197F
  cmp $0E89
  beq @refuse
  lda $1983
  bmi @refuse
  and #$0400
  bne @refuse
  lda $1983
  and #$0007
  sta $197D
  cmp #$0007
  beq @refuse
  lda $0E,x
  and #$0007
  sta $197B
  cmp $197D
  bne @refuse
  lda $1983
  and #$0070
  cmp #$0070
  bne @class_ok
  jmp @refuse
@class_ok:
  here $ADA7
  jsr class_AFF0
  sep #$20
.a8
  lda $1979
  asl a
  asl a
  asl a
  asl a
  sta $1977
  lda $0E,x
  and #$CF
  ora $1977
  sta $0E,x
  lda #$10
  sta $17,x
  lda #$01
  sta $00,x
  rep #$20
.a16
  lda $197F
  sta $0B,x
  sep #$20
.a8
  jmp @stepping

  ; State 3: the visit counter in the low nibble; when it meets the speed
  ; class's mask the picture number moves on (through the mask in +$18),
  ; the picture B + 8p + the direction part is built, the counter starts
  ; again, and bit 0 of p goes to +$09 or +$0A as +$18 says.
@animated:
  lda $17,x
  pha
  and #$F0
  sta $1977
  pla
  and #$0F
  inc a
  sta $1978
  ora $1977
  sta $17,x
  lda $0E,x
  asl a
  rol a
  rol a
  and #$03
  bne @mask_slower
  lda #$08
  bra @mask
@mask_slower:
  dec a
  bne @mask_fastest
  lda #$04
  bra @mask
@mask_fastest:
  lda #$01
@mask:
  and $1978
  bne @new_picture
  jmp @copy
@new_picture:
  lda $1977
  lsr a
  lsr a
  lsr a
  lsr a
  inc a
  sta $1977
  lda $18,x
  and #$03
  and $1977
  sta $1977
  asl a
  asl a
  asl a
  sta $1979
  stz $197A
  lda #$00
  xba
  lda $10,x
  rep #$20
.a16
  asl a
  phx
  tax
  lda f:$00FDCA,x
  plx
  clc
  here $AE33
  adc $1979
  sta $1979
  lda $0E,x
  and #$0030
  sta $197B
  lda $10,x
  and #$00FF
  cmp #$0005
  lda $197B
  bcc @wide_kind
  lsr a
  clc
  bra @direction_part
@wide_kind:
  clc
@direction_part:
  here $AE53
  adc $1979
  tay
  sep #$20
  rep #$10
.a8
  here $AE5B
  jsr tiles_AE8A
  lda $1977
  pha
  asl a
  asl a
  asl a
  asl a
  sta $17,x
  pla
  and #$01
  tay
  lda $18,x
  lsr a
  lsr a
  lsr a
  lsr a
  bcc @not_09
  tya
  sta $09,x
  bra @animated_done
@not_09:
  lda $18,x
  lsr a
  lsr a
  lsr a
  bcc @animated_done
  tya
  sta $0A,x
@animated_done:
  here $AE83
  jmp @copy

; ---- $AE8A: the record at X gets its four tile words from the picture at
; $00:F13C + Y: tile base + tile offset, the old palette and priority bits,
; the picture's attribute bits. X, Y, D, DB, P, $1987 and $1989 kept.
at $AE8A
.a8
.i16
tiles_AE8A:
  php
  phb
  phd
  phx
  phy
  here $AE8F
  rep #$30
.a16
  lda $1987
  pha
  lda $1989
  pha
  pea $1A72
  pld
  here $AE9D
  lda $11,x
  sta $1987
  here $AEA2
  sep #$20
  rep #$10
.a8
  pea $0000
  plb
  pla
  lda #$04
  sta $1989
@tile:
  here $AEB0
  rep #$30
.a16
  lda $F13C,y
  and #$00FF
  iny
  clc
  adc $1987
  sep #$20
  rep #$10
.a8
  here $AEC1
  sta $01,x
  lda $02,x
  and #$3E
  sta $02,x
  xba
  ora $02,x
  here $AECC
  ora $F13C,y
  iny
  sta $02,x
  inx
  inx
  dec $1989
  here $AED7
  bne @tile
  plx
  stx $1989
  plx
  stx $1987
  ply
  plx
  pld
  plb
  plp
  here $AEE6
  rts

; ---- $AEE7: step the probed position by [$1981], index its cell and read
; the cell; the caller's X, Y and P come back (N and Z of Y).
.a8
.i16
probe_AEE7:
  here $AEE7
  phy
  phx
  php
  jsr step_AEF7
  jsr index_AF1A
.a16
  jsr cell_AF3A
  plp
.a8
  plx
  ply
  rts

; ---- $AEF7: column += step table byte, row += the next one ($01:90D5,
; indexed by 2 x direction AND $FF); two separate 8-bit sums.
step_AEF7:
  here $AEF7
  sep #$20
  rep #$10
  lda #$00
  xba
  lda $1981
  asl a
  tax
  clc
  lda $197F
  adc $0190D5,x
  sta $197F
  clc
  lda $1980
  adc $0190D6,x
  sta $1980
  rts

; ---- $AF1A: X = A = column + row x width, the product from the CPU's
; multiplier.
index_AF1A:
  here $AF1A
  sep #$20
  rep #$10
  lda #$00
  xba
  lda $197F
  tax
  lda $1980
  here $AF28
  sta $4202
  lda $1924
  sta $4203
  rep #$30
.a16
  txa
  clc
  adc $4216
  tax
  rts

; ---- $AF3A: the map byte at $7F:8000 + X into $1982, its attribute word
; (of the byte AND $7F) into $1983; X kept.
cell_AF3A:
  here $AF3A
  phx
  sep #$20
  rep #$10
.a8
  here $AF3F
  lda $7F8000,x
  sta $1982
  rep #$30
.a16
  and #$007F
  asl a
  tax
  lda $7FD174,x
  sta $1983
  plx
  rts

; ---- $AF56: zero the record table $1A72-$1CAE: one zero word, then a block
; move carries it forward.
clear_AF56:
  here $AF56
  php
  rep #$30
.a16
  ldx #$0000
  stx $1A72
  phb
  ldx #$1A72
  ldy #$1A73
  lda #$023B
  here $AF69
; STAND-IN: the game's block move (forward within bank $7E) and the way
; back with the caller's DB and P.
  mvn #$7E, #$7E
  plb
  plp
  rts

; ---- $AFB7: does a record other than the one at X stand on $197F/$1980?
; C = 1 with A = the count left when found, C = 0 and A = 0 when not.
at $AFB7
.a8
.i16
search_AFB7:
  php
  rep #$30
.a16
  phx
  stx $1987
  lda #$0016
  pha
  ldx #$0000
@visit:
  lda $1A72,x
  and #$0080
  bne @next
  lda $1A7D,x
  cmp $197F
  beq @found
@count:
  pla
  dec a
  beq @none
  pha
@next:
  txa
  clc
  adc #$001A
  tax
  cpx $1987
  beq @count
  bra @visit
@found:
  pla
  plx
  plp
  sec
  rts
@none:
  plx
  plp
  clc
  rts

; ---- $AFF0: class (bits 4-6 of [$1983]) 7 returns at once; the others go
; to their handler at $B008 (bank_01_B000.s), with Y = the caller's X.
.a8
.i16
class_AFF0:
  here $AFF0
  php
  phx
  phy
  sep #$20
  rep #$10
  lda #$00
  xba
  lda $1983
  and #$70
  here $AFFF
  ; CMP #$70: its operand is the first byte of bank_01_B000.s.
  .byte $C9
