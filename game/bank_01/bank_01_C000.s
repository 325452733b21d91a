; Guest code of $01:C000-$C7FF as far as it is reconstructed: the cell-ahead
; adoption ($C073), the walking object's figure handlers ($C0DD, $C11A,
; $C2DF-$C316, $C450), the data-as-code entry $C208, the empty routines
; ($C388, $C3A5), the location stack's set-ups ($C40A, $C42D), the marker
; ($C457, $C488, $C542), the map block stamp ($C589), the spot lookups
; ($C619, $C65D) and the spot flag ($C71F), the stepped update around the
; field position ($C6A1), the re-stamp walk over the flagged spots ($C751)
; and the stamp with block lists ($C7ED, whose end lies in bank_01_C800.s).
; Bytes marked STAND-IN are not the game's and are never compared with the
; game image; the window's interpreter-only entries stand there as a lone RTS
; so that the interpreter returns from them.
.p816
.smart -
.segment "B01_C000"
.org $C000

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

.macro here addr
  .assert * = addr, error, "instruction off its address"
.endmacro

; The end of $01:BFA6: the operand of its STA $1A72,X at $BFFF and its RTS.
  .byte $72, $1A
  here $C002
  rts

at $C003
  rts  ; STAND-IN: interpreter only
at $C030
  rts  ; STAND-IN: interpreter only

; ---- $C073: adopt the cell ahead of the walking object: its attribute word
; and map byte become the current cell's; a cell of another class with its
; hold bit set is refused ($0E8D = $FF), any other takes its class ($8860).
at $C073
adopt_C073:
  php
  sep #$20
  rep #$10
.a8
.i16
  stz $0E8D
  here $C07B
  jsr $F212
  ldx $19CF
  stx $19CB
  lda $19D5
  sta $19D3
  lda $19CB
  and #$07
  sta $192B             ; the class ahead
  lda $19B4
  and #$07
  cmp $192B
  beq @adopt
  lda $19CF
  and #$08              ; hold bit
  beq @adopt
  lda #$FF
  sta $0E8D
  plp
  rts
@adopt:
  lda $19CB
  here $C0AD
  jsr $8860
  plp
  here $C0B1
  rts

at $C0B2
  rts  ; STAND-IN: interpreter only

; ---- $C0DD: pose from the high nibble of $19EE, then the figure redrawn.
at $C0DD
pose_C0DD:
  sep #$20
  rep #$10
  stz $1929
  lda #$10
  sta $1993
  lda $19EE
  and #$F0
  lsr a
  lsr a
  lsr a
  lsr a
  sta $0E8B
  jsr $94CD
  here $C0F8
  rts

at $C0F9
  rts  ; STAND-IN: interpreter only

; ---- $C11A: tile base $10, frame $1C.
at $C11A
frame_C11A:
  sep #$20
  rep #$10
  lda #$10
  sta $1993
  lda #$1C
  jsr $8CB0
  here $C128
  rts

at $C129
  rts  ; STAND-IN: interpreter only
at $C149
  rts  ; STAND-IN: interpreter only
at $C16A
  rts  ; STAND-IN: interpreter only
at $C186
  rts  ; STAND-IN: interpreter only
at $C1AA
  rts  ; STAND-IN: interpreter only
at $C1F4
  rts  ; STAND-IN: interpreter only

; ---- $C208: 37 bytes that run as code and, from $C209 on, are the handler
; words $C3A5 x4, $C226 x4, $C22D, $C241, $C264; the entries $C21F
; (JSR $C488, JSR $C49F, RTS) and $C226 (JSR $C488, JSR $C4D2, RTS) begin
; inside its instructions.
at $C208
words_C208:
.a16
.i16
  .byte $C2, $A5        ; rep #$A5
  .byte $C3, $A5        ; cmp $A5,s
  .byte $C3, $A5
  .byte $C3, $A5
  .byte $C3, $26        ; cmp $26,s
  .byte $C2, $26        ; rep #$26
  .byte $C2, $26
  .byte $C2, $26
  .byte $C2, $2D
  .byte $C2, $41
  .byte $C2, $64
  .byte $C2, $20
  here $C220
  .byte $88             ; dey
  here $C221
  .byte $C4, $20        ; cpy $20
  here $C223
  .byte $9F, $C4, $60, $20  ; sta $2060C4,x
  .byte $88             ; dey
  .byte $C4, $20        ; cpy $20
  here $C22A
  .byte $D2, $C4        ; cmp ($C4)
  .byte $60             ; rts
.a8
.i16

at $C22D
  rts  ; STAND-IN: interpreter only
at $C241
  rts  ; STAND-IN: interpreter only
at $C264
  rts  ; STAND-IN: interpreter only
at $C2B8
  rts  ; STAND-IN: interpreter only

; ---- $C2DF: step speed 1-4 from bits 4-5 of $19EE.
at $C2DF
speed_C2DF:
  sep #$20
  rep #$10
  lda $19EE
  lsr a
  lsr a
  lsr a
  lsr a
  and #$03
  inc a
  sta $1928
  rts

; ---- $C2F1: the group in use visible again.
  here $C2F1
show_group_C2F1:
  sep #$20
  rep #$10
  ldx $1995
  here $C2F8
  stz $0C00,x
  rts

; ---- $C2FC: both groups off, through $CAB8.
  here $C2FC
  jsr $CAB8
  rts

; ---- $C300: frame $10 whatever A holds.
  here $C300
.a16
  lda #$0010
  jsr $8CB0
  rts

; ---- $C307 and $C316: the figure hidden by game flag $F5, and shown again.
  here $C307
hide_C307:
  lda #$00F5
  jsl $009760
  sep #$20
  rep #$10
  jsr redraw_C450
  rts
  here $C316
.a16
show_C316:
  lda #$00F5
  jsl $00976B
  sep #$20
  rep #$10
.a8
  lda $19B4
  and #$7F
  sta $19B4
  jsr redraw_C450
  here $C32C
  rts

at $C32D
  rts  ; STAND-IN: interpreter only
at $C347
  rts  ; STAND-IN: interpreter only
at $C366
  rts  ; STAND-IN: interpreter only

; ---- $C388 and $C3A5: empty routines.
at $C388
  rts
  here $C389
  rts  ; STAND-IN: interpreter only
at $C3A5
  rts

; ---- $C40A: room at the front of the location stack: entries 0-6 moved
; one place back by a block move, which the interpreter runs.
at $C40A
push_C40A:
  php
  rep #$30
.a16
  phb
  ldx #$0FFC
  ldy #$0FFF
  lda #$0014
  here $C417
  .byte $44             ; mvp
  .byte $7E, $7E        ; STAND-IN: the move's banks
; STAND-IN: the end of the routine.
  plb
  plp
  rts

; ---- $C42D: take the front: entry 0 into $19F0-$19F2, entries 1-7 moved
; forward by a block move.
at $C42D
.a8
pop_C42D:
  php
  sep #$20
  rep #$10
  lda $0FE8
  sta $19F0
  ldx $0FE9
  stx $19F1
  rep #$30
.a16
  phb
  ldx #$0FEB
  ldy #$0FE8
  lda #$0014
  here $C44A
  .byte $54             ; mvn
  .byte $7E, $7E        ; STAND-IN: the move's banks
; STAND-IN: the end of the routine.
  plb
  plp
  rts
.a8

; ---- $C450: the figure redrawn with the frame of the pose.
  here $C450
redraw_C450:
  lda $0E8B
  asl a
  here $C454
  jmp $8CB0

; ---- $C457: the marker at the record of key [$19EE] AND $0F, with its
; direction index; carry clear without a record.
  here $C457
marker_C457:
  sep #$20
  rep #$10
  lda $19EE
  and #$0F
  jsr $B1EB
  bcc @done
  lda $1A86,x           ; x high byte
  ora $1A88,x           ; y high byte
  bne @done
  lda $1A85,x
  sta $192D
  lda $1A87,x
  sta $192E
  here $C479
  lda $19EE
  and #$30
  lsr a
  lsr a
  lsr a
  lsr a
  sta $192B
  sec
  rts
@done:
  here $C487
  rts

; ---- $C488: the marker at origin_pixel_pos, with its direction index.
  here $C488
marker_C488:
  sep #$20
  rep #$10
  ldx $199D
  stx $192D
  here $C492
  lda $19EE
  and #$30
  lsr a
  lsr a
  lsr a
  lsr a
  sta $192B
  here $C49E
  rts

at $C49F
  rts  ; STAND-IN: interpreter only
at $C4D2
  rts  ; STAND-IN: interpreter only
at $C4F6
  rts  ; STAND-IN: interpreter only

; ---- $C542: the marker stepped by its direction's table entry, then the
; x and y bytes of sprites 20-23.
at $C542
step_C542:
  lda #$00
  xba
  lda $192B
  asl a
  tax
  lda $192D
  clc
  adc $C581,x
  sta $192D
  lda $192E
  clc
  adc $C582,x
  sta $192E
  php
  rep #$30
.a16
  lda $192D
  sta $0C50
  clc
  adc #$0008
  sta $0C54
  clc
  adc #$0800
  sta $0C5C
  lda $192D
  clc
  adc #$0800
  sta $0C58
  plp
.a8
  here $C580
  rts
; STAND-IN: the marker step table, x and y step of directions 0-3.
  .byte $00, $F8, $08, $00, $00, $08, $F8, $00

; ---- $C589: stamp map block A (low byte) from its record in bank $06 into
; the field map at $7F:8000. The multiplier is reached through the caller's
; DB; from the product on, DB is $7F and the scratch bytes are reached by
; long addresses.
at $C589
stamp_C589:
  php
  phb
  rep #$30
.a16
.i16
  and #$00FF
  asl a
  tax
  lda f:$06B93A,x       ; the block's record offset
  tax
  phx
  sep #$20
.a8
  lda #$00
  sta $1930
  lda f:$06BA0F,x       ; row
  here $C5A3
  sta $1936
  here $C5A6
  sta $4202
  lda $1924
  sta $192F
  here $C5AF
  sta $4203
  lda #$00
  xba
  lda f:$06BA0E,x       ; column
  sta $1935
  php
  rep #$30
.a16
  clc
  here $C5C0
  adc $4216
  tay                   ; map offset of the block's first cell
  plp
.a8
  pea $007F
  plb
  pla
  lda f:$06BA10,x       ; size: width in bits 4-7, height in bits 0-3
  pha
  and #$0F
  sta f:$00192C
  pla
  lsr a
  lsr a
  lsr a
  lsr a
  sta f:$00192B
  inx
  inx
  inx
@row:
  lda f:$00192B
  sta f:$00192D
  phy
@cell:
  lda f:$06BA0E,x
  sta $8000,y
  inx
  iny
  lda f:$00192D
  dec a
  sta f:$00192D
  bne @cell
  ply
  php
  rep #$30
.a16
  tya
  clc
  adc f:$00192F         ; next row
  tay
  plp
.a8
  lda f:$00192C
  dec a
  sta f:$00192C
  bne @row
  plx
  plb
  plp
  here $C618
  rts

; ---- $C619 and $C65D: look up the spot record of the current map at
; spot_pos; carry clear when found, its flag marked and its result byte in
; $19EE. One body, two table bases.
.macro spot_lookup base
  .local loop, other, next, none
  php
  phb
  sep #$20
  rep #$10
.a8
.i16
  pea $0006
  plb
  pla
  ldy #$0000
loop:
  lda base,y            ; map key
  cmp $0E91
  bne other
  ldx base+1,y          ; position word
  cpx $19F1
  bne next              ; the key matched: no end test
  tya
  lsr a
  lsr a
  sta $19EE             ; the record index
  jsr $C71F
  lda base+3,y          ; result byte
  sta $19EE
  lda #$22
  sta $19EF
  plb
  plp
  clc
  rts
other:
  cmp #$FF
  beq none
next:
  iny
  iny
  iny
  iny
  bra loop
none:
  plb
  plp
  sec
  rts
.endmacro

at $C619
lookup_a_C619:
  spot_lookup $B800
  here $C65D
lookup_b_C65D:
  spot_lookup $B8CD

; ---- $C6A1: eleven steps around the field position, each handed to $F978
; with the row step of its table byte and followed by request 2 and its wait.
  here $C6A1
steps_C6A1:
  php
  phb
  phx
  sep #$20
  rep #$10
.a8
.i16
  ldx $0E89
  stx $19F1             ; spot_pos := field_pos
  jsr $9058
  ldx $19BD
  stx $19C1
  ldx $19BF
  stx $19C3
  ldy #$000A
@step:
  here $C6C0
  phy
  ldx $19C1
  stx $19BD
  ldx $19C3
  stx $19BF
  ldx $19F1
  stx $192D
  tyx
  lda f:$01C714,x       ; T
  clc
  adc $192E
  sta $192E
  lda $192D
  sec
  sbc #$08
  sta $192D
  lda $19BF
  clc
  adc #$05
  clc
  adc f:$01C714,x
  and #$0F
  sta $19BF
  jsr $F978
  stx $0E89
  lda #$02
  sta $1A46             ; request 2
  jsr $8DF3
  ply
  dey
  bpl @step
  ldx $19F1
  stx $0E89
  plx
  plb
  plp
  here $C713
  rts

; STAND-IN: the row step table of $C6A1, used from $C71E down to $C714.
  here $C714
  .byte $00, $01, $02, $03, $04, $05, $06, $07, $F8, $FE, $02

; ---- $C71F: set flag [$19EE] in spot_flags_a ($19EF = $0D) or
; spot_flags_b ($0F); any other kind marks nothing.
  here $C71F
mark_C71F:
  php
  phx
  sep #$20
  rep #$10
  lda $19EF
  cmp #$0D
  beq @a
  cmp #$0F
  beq @b
  bra @out
@a:
  lda $19EE
  phd
  pea $0F48
  pld
  jsl $00974E
  pld
  bra @out
@b:
  lda $19EE
  phd
  pea $0F68
  pld
  jsl $00974E
  pld
@out:
  plx
  plp
  here $C750
  rts

; ---- $C751: stamp the blocks of every flagged spot of the current map:
; spot_flags_a 255 down to 0 through $C7ED, then spot_flags_b 127 down to 0
; through $B24C.
  here $C751
restamp_C751:
  php
  sep #$20
  rep #$10
  lda #$FF
  sta $192B
  ldy #$0100
@pass_a:
  here $C75E
  lda $192B
  phd
  pea $0F48
  pld
  here $C766
  jsl $00975A
  pld
  inc a
  dec a
  beq @next_a
  php
  rep #$20
.a16
  lda $192B
  and #$00FF
  asl a
  asl a
  tax
  plp
.a8
  lda f:$06B800,x
  cmp $0E91
  bne @next_a
  lda f:$06B803,x
  sta $19EE
  lda #$22
  sta $19EF
  here $C791
  jsr stamp_list_C7ED
@next_a:
  dec $192B
  dey
  bne @pass_a
  lda #$7F
  sta $192B
  ldy #$0080
@pass_b:
  here $C7A2
  lda $192B
  phd
  pea $0F68
  pld
  here $C7AA
  jsl $00975A
  pld
  inc a
  dec a
  beq @next_b
  php
  rep #$20
.a16
  lda $192B
  and #$00FF
  asl a
  asl a
  tax
  plp
.a8
  lda f:$06B8CD,x
  cmp $0E91
  bne @next_b
  lda f:$06B8D0,x
  sta $19EE
  lda #$22
  sta $19EF
  ldx $192B
  phx
  phy
  php
  here $C7DB
  jsl $01B24C
  plp
  ply
  plx
  stx $192B
@next_b:
  dec $192B
  dey
  bne @pass_b
  plp
  here $C7EC
  rts

; ---- $C7ED: stamp block [$19EE]; $F0 and $F1 stand for the block lists at
; $06:B8AD and $06:B8B9, stamped entry by entry with DB = $01. The routine
; goes on at $C800 in bank_01_C800.s.
  here $C7ED
stamp_list_C7ED:
  php
  phx
  phy
  phb
  ldx $192B
  phx
  lda $19EE
  cmp #$F0
  beq $C810
  cmp #$F1
  beq $C815
  .assert * = $C800, error, "$C7ED runs on into the next window"
