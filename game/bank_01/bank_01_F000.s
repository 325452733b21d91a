; Guest code of $01:F000-$F7FF as far as it is reconstructed: the movement
; services of the field code. The result-code entries ($F0F6-$F11C), the
; re-selection entry ($F101), the request postings ($F124, $F191, $F19D),
; the list-record selection and single step ($F135), the request priority
; code ($F1F3), the forward tile look-ups ($F212, $F21F, $F22F, $F232), the
; position step ($F298), the object searches by position ($F2CB, $F326),
; the tile request posting ($F36A), the line test ($F3B7), the facing reset
; ($F468) and the front of the three-word table routine ($F615).
; Bytes marked STAND-IN are not the game's and are never compared with the
; game image.
.p816
.smart -
.segment "B01_F000"
.org $F000

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

.macro here addr
  .assert * = addr, error, "instruction off its address"
.endmacro

; A coordinate wrap: a sum with bit 7 set counts as below zero and gets the
; size added; one at the size or above loses it once.
.macro wrap size
  .local below, done
  bpl below
  clc
  adc size
  bra done
below:
  cmp size
  bcc done
  sec
  sbc size
done:
.endmacro

; The end of the two-tile move handler of $01:EF24 (its entry lies in
; bank_01_E800.s), from the high byte of its LDA $19CF on: the closed-tile
; tests of the tiles one and two ahead (h1 and h2 become 7), the distance,
; the request of the landing tile and the standing-object tests.
.a8
.i16
move_EF24_tail:
  .byte $19
  and #$70
  cmp #$30
  beq @closed1
  cmp #$20
  beq @closed1
  lda $19D0
  bpl @low1
  and #$FE
  cmp #$84
  beq @closed1
  bra @open1
@low1:
  and #$04
  beq @open1
@closed1:
  lda #$07
  sta $193C
@open1:
  lda $19D3
  eor $19D6
  bmi @closed2
  lda $19D1
  and #$70
  cmp #$30
  beq @closed2
  cmp #$20
  beq @closed2
  lda $19D2
  bpl @low2
  and #$FE
  cmp #$84
  beq @closed2
  bra @open2
@low2:
  and #$04
  beq @open2
@closed2:
  lda #$07
  sta $193D
@open2:
  ; The distance d (A at @store) and the pass-over word p (Y).
  ldy #$0000
  lda $193C             ; h1
  beq @level_two
  cmp #$07
  bcs @none
  lda $193B             ; h0
  beq @level_two
  cmp $193C
  beq @level_two
  bcc @none
  lda $1940             ; a lower tile ahead: two tiles unless r2
  bne @none
  dey                   ; p = $FFFF
  lda $193D
  beq @two
  cmp $193B
  beq @two
  iny                   ; p = 0 again
  bra @none
@level_two:
  lda $1940
  bne @one_or_none
  lda $193D             ; h2
  beq @two
  cmp #$07
  bcs @one_or_none
  lda $193B
  bne @same
  lda $193C             ; h0 = 0: h1 decides
  beq @two
@same:
  cmp $193D
  beq @two
@one_or_none:
  lda $193F
  bne @none
  lda #$01
  bra @store
@two:
  lda #$02
  bra @store
@none:
  lda #$00
@store:
  sta $1926
  tya
  sta $1927
  lda $1926
  beq @tests
  ldy $19F1
  lsr a
  lda $19D0
  bcs @post
  lda $19D2
  ldy $19F3
@post:
  here $F0BE
  jsr post_F36A
@tests:
  ldy $0E89
  here $F0C4
  jsr search_F326
  bcs @found
  lda $1926
  beq @no_object
  ldy $19F1
  dec a
  beq @landing
  ldy $19F3
@landing:
  lda #$00
  xba
  lda $0E8B
  asl a
  tax
  here $F0DF
  phx
  jsr search_F326
  here $F0E3
  plx
  bcs @found
  ldy $19F1
  here $F0E9
  jsr search_F326
  bcs @found
@no_object:
  lda #$03
  tsb $19B4
@found:
  lda #$06
  here $F0F5
  rts

; ---- $F0F6: 5 when no object record stands on the player's tile, else 0.
at $F0F6
.a8
.i16
code5_F0F6:
  ldy $0E89
  here $F0F9
  jsr search_F326
  bcs zero_F119
code5_F0FE:
  lda #$05
  here $F100
  rts

; ---- $F101: drop requests 6 and 5 of $1A61 and select again.
at $F101
.a8
.i16
reselect_F101:
  lda #$60
  trb $1A61
  jmp $E9EA             ; the request selection's shared tail

; ---- $F109: $10 when no object record stands on the player's tile, else 0.
code10_F109:
  here $F109
  ldy $0E89
  here $F10C
  jsr search_F326
  bcs zero_F119
code10_F111:
  lda #$10
  here $F113
  rts

; ---- $F114: 5 while $1A5B is zero, else 0.
code5_F114:
  lda $1A5B
  beq code5_F0FE
zero_F119:
  lda #$00
  here $F11B
  rts

; ---- $F11C: $10 while $1A5B is zero, else 0.
code10_F11C:
  lda $1A5B
  beq code10_F111
  lda #$00
  here $F123
  rts

; ---- $F124: the request word $7000 while $1A5B is zero.
post_F124:
  lda $1A5B
  bne @done
  inc $19B0
  ldx #$7000
  stx $19EE
@done:
  lda #$00
  here $F134
  rts

; ---- $F135: with $1A5B zero, record r = DB:[$F42D + X] of the location's
; list in bank $07 and the request word $7001; otherwise one step in the
; direction DB:[$F42D + X] unless the line test at X stops it.
list_F135:
  lda $1A5B
  bne @step
  here $F13A
  lda $F42D,x
  tay
  lda $0E88
  dec a
  and #$7F
  asl a
  tax
  rep #$20
.a16
  here $F148
  lda $07F011,x
  tax
  sep #$20
.a8
  iny
@scan:
  here $F150
  lda $070000,x
  bmi @body
  dey
  beq @found
@body:
  inx
  bra @scan
@found:
  sta $1A5A
  inx
  stx $1A5D
  inc $19B0
  ldx #$7001
  stx $19EE
@zero:
  lda #$00
  here $F16E
  rts
@step:
  lda #$02
  sta $1928
  here $F174
  lda $F42D,x
  sta $19D7
  here $F17A
  jsr line_F3B7
  bcs @zero
  here $F17F
  jsr ahead_F212
  lda $19D5
  sta $19D3
  ldx $19CF
  stx $19CB
  lda #$02
  here $F190
  rts

; ---- $F191: the request word $7000.
post_F191:
  inc $19B0
  ldx #$7000
  stx $19EE
  lda #$00
  here $F19C
  rts

; ---- $F19D: with $1A5B zero, the location's request: a word of $07:EFA1
; from location 21 on (and for location 0), else $7003 with the base value
; of $01:F437 in $0A9C, 8 more when the entry's game flag is set.
post_F19D:
  lda $1A5B
  beq @post
  lda #$00
  here $F1A4
  rts
@post:
  lda #$00
  xba
  lda $0E88
  dec a
  cmp #$14
  bcc @flag
  inc $19B0
  rep #$20
.a16
  asl a
  tax
  here $F1B7
  lda $07EFA1,x
  sta $19EE
  sep #$20
.a8
  lda #$00
  here $F1C2
  rts
@flag:
  sta $0513
  tax
  here $F1C7
  lda $01F437,x
  sep #$10
.i8
  here $F1CD
  pha
  lsr a
  lsr a
  lsr a
  tay
  here $F1D2
  pla
  and #$07
  beq @store
  here $F1D7
  jsl $009776
  beq @store
  tya
  clc
  adc #$08
  tay
@store:
  sty $0A9C
  inc $19B0
  rep #$10
.i16
  ldx #$7003
  stx $19EE
  lda #$00
  here $F1F2
  rts

; ---- $F1F3: the request priority code, 0 to 10, in A and X.
at $F1F3
priority_F1F3:
  lda #$00
  xba
  lda $1A60
  and #$C0
  beq @high
  ldx #$000A
  bra @rank
@high:
  lda $1A61
  and #$BF
  ldx #$0008
@rank:
  here $F20A
  asl a
  bcs @found
  dex
  bne @rank
@found:
  txa
  here $F211
  rts

; ---- $F212: the one-ahead record.
ahead_F212:
  jsr ahead_F22F
  sta $19D5
  stx $19CF
  sty $19F1
  here $F21E
  rts

; ---- $F21F: the two-ahead record, one step beyond $19F1.
ahead2_F21F:
  ldy $19F1
  here $F222
  jsr lookup_F232
  sta $19D6
  stx $19D1
  sty $19F3
  here $F22E
  rts

; ---- $F22F: the look-up one step from the player's tile.
ahead_F22F:
  ldy $0E89
; ---- $F232: the look-up one step from the position in Y, in the direction
; $19D7: the new position in Y, the map byte in A, its property word in X.
lookup_F232:
  here $F232
  lda #$00
  xba
  lda $19D7
  asl a
  tax
  rep #$20
.a16
  tya
  sep #$20
.a8
  clc
  here $F240
  adc $90D5,x
  xba
  clc
  here $F245
  adc $90D6,x
  wrap $1925
  xba
  wrap $1924
  tay
  xba
  here $F26D
  sta $4202             ; row x W through the CPU's multiplier
  lda $1924
  here $F273
  sta $4203
  xba
  rep #$20
.a16
  and #$003F
  clc
  here $F27D
  adc $4216
  tax
  sep #$20
.a8
  here $F283
  lda $7F8000,x
  here $F287
  pha
  rep #$20
.a16
  and #$007F
  asl a
  tax
  here $F28F
  lda $7FD174,x
  sep #$20
.a8
  tax
  here $F296
  pla
  here $F297
  rts

; ---- $F298: the position in Y moved by the step pair at offset X.
step_F298:
  rep #$20
.a16
  tya
  sep #$20
.a8
  clc
  here $F29E
  adc $90D5,x
  xba
  clc
  here $F2A3
  adc $90D6,x
  wrap $1925
  xba
  wrap $1924
  tay
  here $F2CA
  rts

; ---- $F2CB: the first object record on the position in Y whose level fits
; the player's. D points at $1A62: the key, the level, then the records.
search_F2CB:
  here $F2CB
  phd
  pea $1A62
  pld
  sty $00
  lda $19B4
  and #$07
  sta $02
  ldx #$0000
  txa
@next_record:
  xba                   ; B: the record number
  lda $10,x
  bmi @skip
  ldy $1B,x
  cpy $00
  bne @skip
  lda $1D,x
  and #$04
  bne @skip
  lda $02
  beq @found
  lda $1E,x
  and #$07
  beq @found
  cmp #$07
  beq @found
  cmp $02
  beq @found
@skip:
  lda #$1A              ; X := 26 x (i + 1) through the PPU's multiplier
  here $F302
  sta $211B
  here $F305
  stz $211B
  xba
  inc a
  here $F30A
  sta $211C
  here $F30D
  ldx $2134
  cmp #$16
  bne @next_record
  pld
  clc
  rts
@found:
  lda $1F,x
  sta $19E6
  stx $19E8
  xba
  sta $19EC
  pld
  sec
  here $F325
  rts

; ---- $F326: the first object record on the position in Y with flag bits 3
; and 4 both set.
search_F326:
  phd
  pea $1A62
  pld
  sty $00
  ldx #$0000
  txa
@next_record:
  xba
  lda $10,x
  bmi @skip
  ldy $1B,x
  cpy $00
  bne @skip
  lda $1D,x
  and #$18
  cmp #$18
  beq @found
@skip:
  lda #$1A
  here $F346
  sta $211B
  here $F349
  stz $211B
  xba
  inc a
  here $F34E
  sta $211C
  here $F351
  ldx $2134
  cmp #$16
  bne @next_record
  pld
  clc
  rts
@found:
  lda $1F,x
  sta $19E6
  stx $19E8
  xba
  sta $19EC
  pld
  sec
  here $F369
  rts

; ---- $F36A: a request for the tile at Y whose property high byte is in A,
; with its parameter from the current map's list in bank $05.
post_F36A:
  bit #$80
  beq @done
  bit #$60
  bne @done
  inc $19B0
  stz $19EE
  and #$1F
  sta $19EF
  cmp #$03
  beq @done
  cmp #$16
  bcs @no_list
  sty $192B
  here $F388
  phb
  lda #$05
  here $F38B
  pha
  plb
  lda $0E91
  asl a
  here $F391
  rep #$20
.a16
  and #$00FF
  tax
  here $F397
  lda $05F920,x
  tax
  here $F39C
  sep #$20
.a8
@entry:
  here $F39E
  ldy $F9F8,x
  cpy $192B
  bne @other
  here $F3A6
  lda $F9FA,x
  sta $19EE
  bra @end
@other:
  inx
  inx
  inx
  tya
  bpl @entry
@end:
  here $F3B4
  plb
@done:
  here $F3B5
  rts
@no_list:
  rts

; ---- $F3B7: C = 1 when the player's column or row is the line table's
; entry at offset X.
line_F3B7:
  lda $0E89
  here $F3BA
  cmp $F449,x
  beq @match
  lda $0E8A
  here $F3C2
  cmp $F44A,x
  beq @match
  clc
  here $F3C8
  rts
@match:
  sec
  here $F3CA
  rts

; STAND-IN: $F3CB-$F467 (the entry tables $F42D, $F437 and $F449 among
; them) is not described here; tests give the tables.

; ---- $F468: facing 2, the player's sprite, bits $4030 of $008E and the
; bank $0C record of the location.
at $F468
.a8
.i16
facing_F468:
  lda #$02
  sta $0E8B
  here $F46D
  jsr $94CD
  here $F470
  jsr $8B83
  lda $0E88
  here $F476
  jsl $0C8013
  here $F47A
  rts

; STAND-IN: $F47B-$F614 is not described here.

; ---- $F615: the first row of the three word tables behind the routine in
; X, Y and A, the row offset and DB on the stack; the rest of the routine
; runs in the interpreter.
at $F615
.a16
.i16
prelude_F615:
  rep #$30
  ldx #$0000
  here $F61A
  phx
  here $F61B
  lda $F634,x
  pha
  here $F61F
  ldy $F63A,x
  here $F622
  lda $F640,x
  here $F625
  plx
  here $F626
  phb
; STAND-IN for the code at $F627 (not translated): it notes X, Y, A and S
; at $1F00-$1F07, drops DB and the row offset (noted at $1F08) and returns.
  here $F627
  .byte $42, $00
  jmp prelude_rest

; STAND-IN: the tables $F634, $F63A and $F640 (tests give them).
at $F648
prelude_rest:
  stx $1F00
  sty $1F02
  sta $1F04
  tsc
  sta $1F06
  plb
  plx
  stx $1F08
  rts

; STAND-IN: the rest of the window is not described here.
