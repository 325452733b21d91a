; Guest code of $01:B000-$B7FF as far as it is reconstructed: the end of
; $AFF0's class dispatch (its code runs across the window edge), the presence
; decision of a map object entry ($B078) and the walk over the map's object
; list ($B0C8, $B60A), the sprite-word copy ($B119), allocation and release of
; object slots ($B169, $B172, $B1AE, $B1B6), the two slot searches ($B1EB,
; $B21B) and the coordinate step of two slots ($B6FA, $B70B).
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

at $B017
  rts  ; STAND-IN: a class handler of another unit
at $B024
  rts  ; STAND-IN: a class handler of another unit
at $B034
  rts  ; STAND-IN: a class handler of another unit
at $B044
  rts  ; STAND-IN: a class handler of another unit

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
at $B37B
  rts  ; STAND-IN: an entry of another unit
at $B3CF
  rts  ; STAND-IN: an entry of another unit
at $B418
  rts  ; STAND-IN: an entry of another unit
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
at $B51B
  rts  ; STAND-IN: an entry of another unit
at $B51C
  rts  ; STAND-IN: interpreter only
at $B525
  rts  ; STAND-IN: interpreter only
at $B532
  rts  ; STAND-IN: interpreter only
at $B546
  rts  ; STAND-IN: interpreter only
at $B575
  rts  ; STAND-IN: an entry of another unit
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

at $B612
  rts  ; STAND-IN: an entry of another unit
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
at $B738
  rts  ; STAND-IN: an entry of another unit
at $B73C
  rts  ; STAND-IN: an entry of another unit
at $B743
  rts  ; STAND-IN: an entry of another unit
at $B798
  rts  ; STAND-IN: an entry of another unit
at $B79F
  rts  ; STAND-IN: an entry of another unit
at $B7AD
  rts  ; STAND-IN: interpreter only
