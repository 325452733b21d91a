; Guest code of $01:E800-$EFFF as far as it is reconstructed: the end of
; $01:E7F5 (its entry lies in bank_01_E000.s), the tile
; expanders that write through the WRAM data port ($E811-$E95D), the request
; dispatch $E9B3 with its shared tail at $E9EA, and the gate entries
; $EBD9-$ECA5 that test the walker's surroundings. Bytes marked STAND-IN are
; not the game's and are never compared with the game image.
.p816
.smart -
.segment "B01_E800"
.org $E800

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

.macro here addr
  .assert * = addr, error, "instruction off its address"
.endmacro

; The end of $01:E7F5 (its entry lies in bank_01_E000.s): the high byte of
; its LDX #$7F42, the port address, the source and the 16 calls of $E90D.
.a8
.i16
tiles_E7F5_tail:
  .byte $7F
  here $E801
  stx $2182             ; port address $7F:4200
  ldy #$F720
  ldx #$0010
@tile:
  here $E80A
  jsr $E90D
  dex
  bne @tile
  here $E810
  rts

; ---- $E811: the address of a tile block from the byte at $E83F; the block
; copy from $E82D runs in the interpreter.
at $E811
.a8
.i16
block_E811:
  rep #$20
.a16
  ldx #$0000
  ldy #$C488
  here $E819
  lda $01E83F,x
  and #$00FF
  asl a
  asl a
  asl a
  asl a
  here $E824
  adc #$D824
  phb
  phx
  tax
  lda #$000F
  here $E82D
; STAND-IN: the copy and the return (a block move, then the pulls).
  .byte $54, $7F, $01    ; mvn: 16 bytes from $01:X to $7F:Y
  plx
  plb
  sep #$20
.a8
  rts

; STAND-IN: test data, the block number at $E83F (its neighbour is ignored).
at $E83F
  .byte $03, $A5

; ---- $E846: one 3bpp tile to 4bpp, rows reversed, bytes through $02:E236.
at $E846
.a8
.i16
expand_rev_map_E846:
  phd
  phx
  pea $2100
  pld
  here $E84C
  rep #$20
.a16
  tya
  clc
  adc #$0018
  pha
  dec a
  pha
  sbc #$0008
  tay
  lda #$0000
  here $E85D
  sep #$20
.a8
  ldx #$0008
@planes01:
  here $E862
  phx
  lda $0000,y
  iny
  tax
  lda $02E236,x
  here $E86C
  sta $80
  lda $0000,y
  dey
  tax
  lda $02E236,x
  sta $80
  dey
  dey
  plx
  dex
  bne @planes01
  here $E87F
  ply
  ldx #$0008
@plane2:
  here $E883
  phx
  lda $0000,y
  dey
  tax
  lda $02E236,x
  sta $80
  stz $80
  plx
  dex
  bne @plane2
  here $E895
  ply
  plx
  pld
  rts

; ---- $E899: one 3bpp tile to 4bpp, bytes through $02:E236.
expand_map_E899:
  here $E899
  phd
  phx
  pea $2100
  pld
  lda #$00
  xba
  ldx #$0010
@planes01:
  here $E8A5
  phx
  lda $0000,y
  iny
  tax
  lda $02E236,x
  here $E8AF
  sta $80
  plx
  dex
  bne @planes01
  ldx #$0008
@plane2:
  here $E8B8
  phx
  lda $0000,y
  iny
  tax
  lda $02E236,x
  sta $80
  stz $80
  plx
  dex
  bne @plane2
  here $E8CA
  plx
  pld
  rts

; ---- $E8CD: one 3bpp tile to 4bpp, rows reversed.
expand_rev_E8CD:
  here $E8CD
  phd
  phx
  pea $2100
  pld
  here $E8D3
  rep #$20
.a16
  tya
  clc
  adc #$0018
  pha
  dec a
  pha
  sbc #$0008
  tay
  lda #$0000
  here $E8E4
  sep #$20
.a8
  ldx #$0008
@planes01:
  here $E8E9
  lda $0000,y
  iny
  here $E8ED
  sta $80
  lda $0000,y
  dey
  sta $80
  dey
  dey
  dex
  bne @planes01
  here $E8FA
  ply
  ldx #$0008
@plane2:
  here $E8FE
  lda $0000,y
  dey
  sta $80
  stz $80
  dex
  bne @plane2
  here $E909
  ply
  plx
  pld
  rts

; ---- $E90D: one 3bpp tile to 4bpp with a zero fourth plane.
expand_E90D:
  here $E90D
  phd
  phx
  pea $2100
  pld
  ldx #$0010
@planes01:
  here $E916
  lda $0000,y
  iny
  here $E91A
  sta $80
  dex
  bne @planes01
  ldx #$0008
@plane2:
  here $E922
  lda $0000,y
  iny
  sta $80
  stz $80
  dex
  bne @plane2
  here $E92D
  plx
  pld
  rts

; ---- $E930: the fourth plane of each row of the 4bpp tile at DB:Y becomes
; the OR of the other three.
merge_E930:
  here $E930
  phx
  ldx #$0008
@row:
  here $E934
  lda $0000,y
  ora $0010,y
  iny
  ora $0000,y
  here $E93E
  sta $0010,y
  iny
  dex
  bne @row
  here $E945
  plx
  rts

; ---- $E947: a blank 4bpp tile.
blank_E947:
  here $E947
  phd
  phx
  pea $2100
  pld
  ldx #$0008
@four:
  here $E950
  stz $80
  stz $80
  stz $80
  stz $80
  dex
  bne @four
  here $E95B
  plx
  pld
  rts

; STAND-IN: test data, the command list at $E95E that $01:E76B reads (two
; plain tiles, one reversed, one mapped, one both, then the end).
  here $E95E
  .byte $02, $41, $81, $C1, $00

; ---- $E9B3: fill the request word, withdraw two requests on a cell with a
; movement code, and dispatch on the highest request.
at $E9B3
.a8
.i16
dispatch_E9B3:
  ldx a:$0092
  stx $1A60
  lda #$01
  here $E9BB
  pha
  plb
  lda $0E91
  beq second_E9F2
  here $E9C2
  stz $194B
  stz $194C
  lda $0E8D
  bne select_tail_E9EA
  here $E9CD
  lda $19CC
  bmi select_tail_E9EA
  xba
  lda $19CB
  asl a
  xba
  rol a
  and #$0F
  sta $194B
  beq select_tail_E9EA
  here $E9E0
  lda #$40
  trb $1A60
  lda #$50
  trb $1A61
; ---- $E9EA: rank the requests, double the rank and jump through the
; handler table.
select_tail_E9EA:
  here $E9EA
  jsr $F1F3
  asl a
  tax
  here $E9EF
; STAND-IN: the table's address; the interpreter runs the jump.
  jmp ($E800,x)
second_E9F2:
  here $E9F2
  lda $1A5B
  bne rank_E9FD
  ldx a:$0015
  stx $1A60
rank_E9FD:
  here $E9FD
  jsr $F1F3
  asl a
  tax
  here $EA02
; STAND-IN: the table's address; the interpreter runs the jump.
  jmp ($E800,x)

; ---- $EA05: a forced or one-shot step from the movement code of the cell
; under the walker, or the step flags reset.
at $EA05
.a8
.i16
forced_step_EA05:
  stz $19AF
  lda $194B
  beq @no_code
  bit #$08
  beq body_forced_EA3E
  and #$07
  bne body_one_shot_EA31
  bra @none
@no_code:
  here $EA17
  lda $1929
  bne @reset
  lda $1993
  cmp #$10
  beq @none
@reset:
  here $EA23
  lda #$10
  sta $1993
  stz $1929
  lda #$04
  here $EA2D
  rts
@none:
  lda #$00
  here $EA30
  rts

; ---- The movement body, set-up part: the one-shot step (table index 6),
; the forced step (index $194B), then the direction and the speed from the
; tables at $F400 and $F407.
body_one_shot_EA31:
  here $EA31
  inc $194C
  lda #$83
  sta $1929
  ldx #$0006
  bra body_tables_EA4B
body_forced_EA3E:
  here $EA3E
  lda $194B
  tax
  here $EA42
  sep #$10
.i8
  rep #$10
.i16
body_forced_flags_EA46:
  here $EA46
  lda #$80
  sta $1929
body_tables_EA4B:
  here $EA4B
  stz $19F9
  lda #$10
  sta $1993
  here $EA53
  lda $F400,x
  sta $19D7
  here $EA59
  lda $F407,x
  here $EA5C
  sta $1928
  jmp body_step_EAB0

; ---- $EA62, $EA65: one step in the direction [$F42D + X], unless the cell
; under the walker forces one.
step_EA62:
  here $EA62
  stz $19AF
step_EA65:
  here $EA65
  lda #$01
  here $EA67
  sta $1928
  lda #$10
  sta $1993
  stz $1929
  here $EA72
  lda $F42D,x
  sta $19D7
  sta $0E8B
  lda $194B
  beq @keep
  bit #$08
  beq @forced
  and #$07
  beq @keep
  here $EA88
  lda $194C
  bne @keep
  bra body_one_shot_EA31
@forced:
  here $EA8F
  tax
  sep #$10
.i8
  rep #$10
.i16
  here $EA94
  lda $F400,x
  cmp $19D7
  beq @double
  here $EA9C
  lda $19F9
  beq @keep
  jmp body_forced_flags_EA46
@double:
  here $EAA4
  lda $F407,x
  asl a
  here $EAA8
  sta $1928
@keep:
  here $EAAB
  lda #$01
  sta $19F9

; ---- The movement body, step part: the cell and the object ahead, the
; level check, the step and its events.
body_step_EAB0:
  here $EAB0
  jsr $F212
  jsr $F2CB
  bcc @cell
  here $EAB8
  jmp body_object_EB46
@cell:
  here $EABB
  lda $19D0
  bmi body_level_EAD2
  bit #$04
  beq body_level_EAD2
  and #$03
  beq @flags
  here $EAC8
  lda $194C
  beq body_refused_EB39
@flags:
  here $EACD
  lda #$03
  tsb $1929
body_level_EAD2:
  here $EAD2
  ldy #$0000
  lda $19CF
  and #$07
  beq body_taken_EAFA
  cmp #$07
  beq body_refused_EB39
  here $EAE0
  sta $192B
  lda $19B4
  and #$07
  beq body_taken_EAFA
  cmp $192B
  beq body_taken_EAFA
  dec a
  bne body_refused_EB39
  lda $19CF
  and #$08
  beq body_refused_EB39
  dey
body_taken_EAFA:
  here $EAFA
  tya
  sta $0E8D
  ldx $19CF
  inc a
  beq @moved
  txa
  here $EB05
  jsr $8860
@moved:
  here $EB08
  lda $19D3
  sta $193B
  lda $19D5
  sta $19D3
  ldx $19CF
  stx $19CB
  lda $19D0
  ldy $19F1
  here $EB20
  jsr $F36A
  lda $193B
  eor $19D5
  bmi @toggle
  lda #$02
  here $EB2D
  rts
@toggle:
  here $EB2E
  lda #$08
  eor $19B4
  sta $19B4
  lda #$03
  here $EB38
  rts
body_refused_EB39:
  here $EB39
  lda $194B
  bit #$08
  beq @four
  lda #$00
  here $EB42
  rts
@four:
  lda #$04
  here $EB45
  rts
body_object_EB46:
  here $EB46
  lda $1A7F,x
  bit #$08
  bne @flags
  and #$03
  cmp #$01
  bne body_refused_EB39
  lda #$07
  here $EB55
  rts
@flags:
  here $EB56
  bit #$10
  beq @two_cells
  here $EB5A
  lda $1A80,x
  and #$07
  sta $192B
  lda $19CF
  and #$F8
  ora $192B
  sta $19CF
  here $EB6D
  jmp body_level_EAD2
@two_cells:
  here $EB70
  lda #$20
  sta $1993
  ldx $19E8
  stx $19EA
  lda $19E6
  sta $19E7
  lda $19EC
  sta $19ED
  here $EB87
  jsr $F21F
  lda $19B4
  and #$07
  beq body_refused_EB39
  eor $19D1
  and #$07
  bne body_refused_EB39
  here $EB98
  jsr $F2CB
  bcs body_refused_EB39
  here $EB9D
  lda $19D6
  lsr a
  lsr a
  lsr a
  lsr a
  eor $19B4
  and #$08
  bne body_refused_EB39
  here $EBAB
  lda #$01
  sta $1926
  ldy $19F1
  ldx #$0000
  here $EBB6
  jsr $F298
  jsr $F326
  bcc @post
  inc $1926
@post:
  here $EBC1
  lda $19D5
  sta $19D3
  ldx $19CF
  stx $19CB
  lda $19D0
  ldy $19F1
  here $EBD3
  jsr $F36A
  lda #$0C
  here $EBD8
  rts

; ---- $EBD9: the cell and the object ahead in the caller's direction.
at $EBD9
.a8
.i16
gate_ahead_EBD9:
  lda $0E8B
  sta $19D7
  here $EBDF
  jsr $F212
  jsr $F2CB
  here $EBE5
  bcc gate_code_EC0C
  here $EBE7
  lda $1A7F,x
  and #$03
  asl a
  tax
  lda a:$0094
  and #$80
  beq @code
  here $EBF5
  sep #$10
.i8
  rep #$10
.i16
  here $EBF9
; STAND-IN: the table's address; the interpreter runs the jump.
  jmp ($E800,x)
@code:
  here $EBFC
  lda $1031
  cmp #$26
  bcc @kind
  cmp #$29
  here $EC05
  bcc gate_code_EC0C
@kind:
  here $EC07
  txa
  cmp #$06
  bne give_up_EC56
; ---- $EC0C: the handler for the code at $1031, $20-$2B.
gate_code_EC0C:
  here $EC0C
  lda $1031
  sec
  sbc #$20
  cmp #$0C
  bcs give_up_EC56
  asl a
  tax
  here $EC18
  sep #$10
.i8
  rep #$10
.i16
  here $EC1C
; STAND-IN: the table's address; the interpreter runs the jump.
  jmp ($E800,x)

; ---- $EC1F, $EC29, $EC33: a result code when bit 7 of $0094 is set.
gate_EC1F:
  here $EC1F
  lda a:$0094
  bit #$80
  beq give_up_EC56
  lda #$08
  here $EC28
  rts
gate_EC29:
  lda a:$0094
  bit #$80
  beq give_up_EC56
  lda #$07
  here $EC32
  rts
gate_EC33:
  lda a:$0094
  bit #$80
  beq give_up_EC56
  lda #$09
  here $EC3C
  rts

; ---- $EC3D: return unless the walker is leaving a level, stands on a
; cell with bit 3 of its code, or on an attribute of kind $30; otherwise
; drop the caller's return and select again.
check_EC3D:
  here $EC3D
  lda $0E8D
  bne @drop
  lda $194B
  beq @kind
  bit #$08
  bne @drop
@kind:
  here $EC4B
  lda $19CB
  and #$70
  cmp #$30
  beq @drop
  here $EC54
  rts
@drop:
  here $EC55
  plx
; ---- $EC56: the give-up tail: keep at most bit 6 of $1A60 and select
; again.
give_up_EC56:
  lda #$BF
  trb $1A60
  jmp select_tail_E9EA

; ---- $EC5E, $EC82: post the event of the cell ahead (bit 5 or bit 6 of
; its attribute) and end the step with code $0A or $0B.
event_EC5E:
  here $EC5E
  jsr check_EC3D
  lda $19D0
  bpl @end
  bit #$20
  beq @end
  and #$1F
  sta $19EE
  lda #$0F
  sta $19EF
  inc $19B0
@end:
  here $EC77
  stz $1929
  lda #$10
  sta $1993
  lda #$0A
  here $EC81
  rts

event_EC82:
  here $EC82
  jsr check_EC3D
  lda $19D0
  bpl @end
  bit #$40
  beq @end
  and #$1F
  sta $19EE
  lda #$0E
  sta $19EF
  inc $19B0
@end:
  here $EC9B
  stz $1929
  lda #$10
  sta $1993
  lda #$0B
  here $ECA5
  rts

; ---- $ECA6: the forced step when the cell under the walker has a movement
; code with bit 3 clear.
at $ECA6
.a8
.i16
forced_ECA6:
  lda $194B
  beq @none
  bit #$08
  bne @none
  here $ECAF
  jmp body_forced_EA3E
@none:
  here $ECB2
  lda #$00
  here $ECB4
  rts

; ---- $ECB5: count the entry; the one-shot step for code $0B, else the rank
; of the low requests of $1A61 as a word index for the jump at $ECD2.
one_shot_ECB5:
  here $ECB5
  inc $19AF
lead_ECB8:
  here $ECB8
  lda $194B
  cmp #$0B
  bne @rank
  here $ECBF
  jmp body_one_shot_EA31
@rank:
  here $ECC2
  stz $1A60
  lda #$F0
  here $ECC7
  trb $1A61
  here $ECCA
  jsr $F1F3
  asl a
  tax
  here $ECCF
  inc $194C
  here $ECD2
; STAND-IN: the table's address; the interpreter runs the jump.
  jmp ($E800,x)

; ---- $ECD5: the forward tile scan. Only the first call after $19AF was
; cleared scans, and only when neither the step mode, the attribute kind $30
; nor a movement code with bit 3 asks for the one-shot step: it counts the
; tiles ahead of the level the run started on (at most six) and stops at an
; object of kind $10. $1926 the count, $1927 $FF or 0 at an object.
at $ECD5
.a8
.i16
scan_ECD5:
  lda $19AF
  here $ECD8
  bne one_shot_ECB5
  inc $19AF
  lda $0E8D
  bne lead_ECB8
  lda $19CB
  and #$70
  cmp #$30
  beq lead_ECB8
  lda $194B
  beq @setup
  bit #$08
  bne lead_ECB8
@setup:
  stz $1929
  lda #$10
  sta $1993
  ldx #$FF01
  stx $1926
  lda $19B4
  and #$07
  sta $1933
  ldx $0E89             ; the tile stood on
  stx $193B
  ldx $19CB
  stx $193D
  lda $19D3
  sta $193F
  ldx $19F1             ; the tile ahead, as the last step looked it up
  stx $1943
  ldx $19CF
  stx $1945
  lda $19D5
  sta $1947
@scan:
  lda $193F
  eor $1947
  bmi @blocked_here
  lda $1946
  bmi @open
  bit #$04
  beq @open
@blocked_here:
  jmp @blocked
@open:
  lda $1945
  and #$70
  cmp #$30
  beq @blocked_here
  ldy $1943
  here $ED4E
  jsr $F2CB
  bcc @level
  here $ED53
  lda $1A7F,x
  and #$18
  cmp #$10
  beq @stop
  cmp #$18
  bne @blocked
  here $ED60
  lda $1A80,x           ; the object lends its level
  and #$07
  sta $192B
  lda $1945
  and #$F8
  ora $192B
  sta $1945
@level:
  lda $1945
  and #$07
  beq @blocked
  cmp #$07
  beq @blocked
  sta $192B
  lda $1933
  bne @reference
  lda $192B
  sta $1933
@reference:
  cmp $192B
  bcc @blocked
  inc $1926
  lda $1926
  cmp #$07
  beq @blocked
  ldy $1943
  ldx $1945
  lda $1947
  sty $193B
  stx $193D
  sta $193F
  here $EDAD
  jsr $F232
  sty $1943
  stx $1945
  sta $1947
  jmp @scan
@blocked:
  dec $1926
  lda #$0D
  here $EDC1
  rts
@stop:
  inc $1927
  ldx $193B
  stx $19F1
  ldx $193D
  stx $19CB
  lda $193F
  sta $19D3
  lda #$0D
  here $EDD9
  rts

; ---- $EDDA: accept or refuse the tile ahead after the handlers' gate; a
; tile with bit 3 of its attribute's high byte posts request $0D unless the
; mask at $F453 + (bit 2 of A) clears it.
at $EDDA
accept_ahead_EDDA:
  lsr a
  lsr a
  and #$01
  sta $1926
  tax
  sep #$10
.i8
  rep #$10
.i16
  here $EDE6
  lda $F453,x
  sta $193B
  here $EDEC
  jsr check_EC3D
  lda $19D3
  eor $19D5
  bmi @refuse
  lda $19CF
  and #$07
  sta $192B
  beq @refuse
  cmp #$07
  beq @attribute
  lda $19B4
  and #$07
  beq @attribute
  cmp $192B
  bne @refuse
@attribute:
  here $EE11
  lda $19D0
  bpl @flagged
  xba
  lda $192B
  cmp #$07
  beq @refuse
  bra @accept
@flagged:
  here $EE20
  bit #$08
  beq @refuse
  and $193B
  beq @accept
  ldy $19F1
  inc $19B0
  lda #$0D
  sta $19EF
@accept:
  here $EE34
  stz $1929
  lda #$10
  sta $1993
  lda #$0E
  here $EE3E
  rts
@refuse:
  lda #$00
  here $EE41
  rts

; ---- $EE42: the far target along the movement line: up to four tiles from
; the one ahead, listed at $192B while no object, layer change or higher
; level stops the walk; the last one becomes the target at $19F1 (request
; $0D) when its attribute's high byte has bit 3 and bit 4 or 5 set.
at $EE42
.a8
.i16
far_target_EE42:
  jsr check_EC3D
  ldx $19F1
  stx $193B
  ldx $19CF
  stx $193D
  lda $19D5
  sta $193F
  lda $19B4
  and #$07
  sta $1943
  stz $1926
@walk:
  lda $1926
  asl a
  asl a
  tax
  inc $1926
  sep #$10
.i8
  rep #$30
.a16
.i16
  lda $193D
  here $EE72
  sta $192D,x
  lda $193B
  here $EE78
  sta $192B,x
  sep #$20
.a8
  ldy $193B
  here $EE80
  jsr $F2CB
  bcc @layer
  here $EE85
  lda $1A7F,x
  and #$18
  cmp #$18
  bne @reject
@layer:
  lda $19D3
  eor $193F
  bmi @reject
  lda $193D
  and #$07
  beq @end
  cmp #$07
  bne @level
  lda $193E
  bmi @reject
  bit #$08
  beq @reject
  ldy $193B
  bra @take
@level:
  sta $1944
  lda $1943
  bne @reference
  lda $1944
  sta $1943
@reference:
  cmp $1944
  bcc @reject
  lda $1926
  cmp #$04
  beq @end
  ldy $193B
  here $EECC
  jsr $F232
  sty $193B
  stx $193D
  sta $193F
  bra @walk
@reject:
  dec $1926
@end:
  lda $1926
  beq @none
  dec a
  asl a
  asl a
  tax
  sep #$10
.i8
  rep #$10
.i16
  lda $1943
  beq @high
  here $EEEF
  lda $192D,x
  and #$07
  beq @high
  cmp $1943
  bne @done
@high:
  here $EEFB
  lda $192E,x
  bmi @done
  here $EF00
  ldy $192B,x
  bit #$08
  beq @done
@take:
  bit #$30
  beq @done
  inc $19B0
  lda #$0D
  sta $19EF
  sty $19F1
@done:
  stz $1929
  lda #$10
  sta $1993
  lda #$0F
  here $EF20
  rts
@none:
  lda #$00
  here $EF23
  rts

; ---- $EF24: the two-tile move: unless the gate sends it to the request
; selection, look up the tiles one and two ahead, let the objects on them
; lend or close their levels, decide a move of 0, 1 or 2 tiles into $1926
; ($1927 $FF over a lower tile), post the request of the landing tile and
; test the player's, the landing and the next tile for a standing object.
; The handler runs on into $F000 (bank_01_F000.s).
move_EF24:
  here $EF24
  lda $194B
  bne @reselect
  lda $0E8D
  bne @reselect
  lda $19CB
  and #$70
  cmp #$30
  beq @reselect
  cmp #$20
  bne @move
@reselect:
  stz $19AF
  lda #$E0
  trb $1A61
  here $EF43
  jmp select_tail_E9EA
@move:
  lda #$01
  sta $19F9
  sta $1928
  lda #$10
  sta $1993
  stz $1929
  lda $0E8B
  sta $19D7
  here $EF5C
  jsr $F212
  here $EF5F
  jsr $F21F
  lda $19B4
  and #$07
  sta $193B             ; h0
  lda $19CF
  and #$07
  sta $193C             ; h1
  lda $19D1
  and #$07
  sta $193D             ; h2
  ldx #$0000
  stx $193F             ; r1, r2
  ldy $19F1
  here $EF83
  jsr $F2CB
  bcc @two_ahead
  here $EF88
  lda $1A7F,x
  and #$03
  dec a
  bne @counts
  lda #$07
  here $EF92
  rts
@counts:
  inc $193F
  here $EF96
  lda $1A7F,x
  bit #$08
  beq @two_ahead
  bit #$10
  beq @beyond
  here $EFA1
  lda $1A80,x           ; the object lends its level
  and #$07
  sta $193C
  lda $19CF
  and #$F8
  ora $193C
  sta $19CF
  stz $193F
  bra @two_ahead
@beyond:
  ldy $19F1
  ldx #$0000
  here $EFBF
  jsr $F298
  here $EFC2
  jsr $F326
  bcc @two_ahead
  lda #$07
  sta $193C
@two_ahead:
  ldy $19F3
  here $EFCF
  jsr $F2CB
  bcc @closed_one
  inc $1940
  here $EFD7
  lda $1A7F,x
  and #$18
  cmp #$18
  bne @closed_one
  here $EFE0
  lda $1A80,x
  and #$07
  sta $193D
  lda $19D1
  and #$F8
  ora $193D
  sta $19D1
  stz $1940
@closed_one:
  lda $19D3
  eor $19D5
  bmi $F01C
  here $EFFE
  .byte $AD, $CF        ; lda $19CF: its high byte lies at $F000
