; Guest code of $01:C800-$CFFF as far as it is reconstructed: the end of the
; stamp with block lists $01:C7ED (its entry lies in bank_01_C000.s), the cell
; advance with redraw ($C95F), both walker figure groups off ($CAB8), the
; object sprite frame ($CACF), the object update pass ($CAED) and object step
; ($CB53), the cell step ($CC82), the VRAM clear ($CCC2) and DMA write
; ($CF31), the cell-ahead sum ($CECA) and the object lookup by key ($CF9E).
; Bytes marked STAND-IN are not the game's and are never compared with the
; game image; the window's interpreter-only entries stand there as a lone RTS
; so that the interpreter returns from them.
.p816
.smart -
.segment "B01_C800"
.org $C800

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

.macro here addr
  .assert * = addr, error, "instruction off its address"
.endmacro

.a8
.i16
; $C7ED, a single block: stamp it with the caller's DB.
stamp_list_C7ED_tail:
  phy
  php
  here $C802
  jsr $B73C
  plp
  ply
@end:
  here $C807
  plx
  stx $192B             ; the word $192B-$192C as at entry
  plb
  ply
  plx
  plp
  rts
  here $C810
  ldx #$B8AD            ; the list of $F0
  bra @list
  here $C815
  ldx #$B8B9            ; the list of $F1
@list:
  pea $0006
  plb
  pla
@entry:
  here $C81D
  lda a:$0000,x
  cmp #$FF
  beq @end
  sta $19EE
  lda #$22
  sta $19EF
  phx
  php
  phb
  phk
  plb
  here $C831
  jsr $B73C
  plb
  plp
  plx
  inx
  bra @entry
  here $C83A

  rts  ; STAND-IN: interpreter only
at $C8A9
  rts  ; STAND-IN: interpreter only
at $C8F4
  rts  ; STAND-IN: interpreter only

; ---- $C95F: advance the field-map cell at field_pos by one value and set up
; its redraw: the new value's tiles and attribute from the bank $7F tables,
; the four tile words by $96D3, the tilemap address of the background cell 8
; columns right and 4 rows down, then $82D0. P as at entry.
at $C95F
advance_C95F:
  php
  sep #$20
  rep #$10
.a8
.i16
  lda #$01
  sta $194B
  stz $1951
  inc $19D3             ; cur_cell_byte
  ldx $0E89
  stx $192D
  here $C975
  jsr $880C             ; X := the cell index
  lda #$00
  xba
  lda $7F8000,x
  inc a
  sta $7F8000,x
  and #$7F
  tax
  lda $7FD0F4,x         ; cell_tile_attr_table
  sta $19C9
  php
  rep #$30
.a16
  txa
  asl a
  asl a
  tax
  lda $7FCEF4,x         ; cell_tile_table
  sta $19C5
  lda $7FCEF6,x
  sta $19C7
  here $C9A3
  jsr $96D3
  here $C9A6
  jsr $9058
  lda $19BD             ; bg_col
  clc
  adc #$0008
  and #$001F
  sta $19BD
  lda $19BF             ; bg_row
  clc
  adc #$0004
  and #$000F
  sta $19BF
  here $C9C3
  jsr $88CD
  plp
.a8
  ldx $192B
  stx $195F
  here $C9CD
  jsr $82D0
  plp
  here $C9D1
  rts

  here $C9D2
  rts  ; STAND-IN: interpreter only
at $CA4B
  rts  ; STAND-IN: interpreter only

; ---- $CAB8: both walker figure groups off the picture when field_map_id is
; not 0, then $82D0; P as at entry.
at $CAB8
groups_off_CAB8:
  php
  sep #$20
  rep #$10
  lda $0E91
  beq @done
  lda #$55
  sta $0E04
  sta $0E0C
  here $CACA
  jsr $82D0
@done:
  plp
  here $CACE
  rts

; ---- $CACF: the record at X takes frame 0 of kind A (low byte); record
; [$19E7]'s tile words go into its OAM entries. P, X and Y as at entry.
  here $CACF
sprite_frame_CACF:
  php
  phx
  phy
  rep #$30
.a16
  phx
  and #$00FF
  asl a
  tax
  lda f:$00FDCA,x       ; object_kind_frames
  tay
  plx
  here $CAE0
  jsr $AE8A
  lda $19E7
  here $CAE6
  jsr $B119
  ply
  plx
  plp
.a8
  here $CAEC
  rts

; ---- $CAED: one update pass over records 0-21: each active record gets an
; object step, then its four tile words go into its OAM entries. P and D as
; at entry.
  here $CAED
update_pass_CAED:
  php
  phd
  sep #$20
  rep #$10
  pea $1A72
  pld
  ldx #$0000
  stx $1975             ; record offset
  stx $1973             ; record index
@record:
  here $CB00
  sep #$20
  rep #$10
.a8
  ldx $1975
  lda $00,x             ; flags
  bit #$10
  beq @next
  cmp #$FF
  beq @next
  here $CB11
  jsr $CB53
  rep #$30
.a16
  phx
  lda $1973
  asl a
  asl a
  tax
  lda f:$01A63A,x       ; object_oam_slots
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
  rep #$30
  inc $1973
  lda $1973
  cmp #$0016
  beq @done
  clc
  lda $1975
  adc #$001A
  sta $1975
  bra @record
@done:
  pld
  plp
.a8
  here $CB52
  rts

; ---- $CB53: one object step of the record at X (D = $1A72): speed and
; facing, the step counter and the animation bit, the tile words through
; $AE8A, one move in the motion direction kept to 10 bits, the finish test.
  here $CB53
object_step_CB53:
  sep #$20
  rep #$10
  lda $0E,x             ; motion byte: speed in bits 7-6
  and #$C0
  lsr a
  lsr a
  lsr a
  lsr a
  lsr a
  lsr a
  sta $197D
  sta $197F
  bne @moving
  lda #$01              ; speed 0: one pixel on every second call
  sta $197F
  lda $17,x
  lsr a
  sta $197E
  dec $17,x
  lda $17,x
  lsr a
  cmp $197E
  bne @moving
  here $CB7E
  rts
@moving:
  lda $0E,x             ; facing in bits 5-4
  and #$30
  lsr a
  lsr a
  lsr a
  lsr a
  sta $1980
  sta $197E
  lda $00,x
  bpl @kind
  and #$03              ; the direction of the flags byte
  sta $197E
@kind:
  phx
  lda #$00
  xba
  lda $10,x
  rep #$20
.a16
  asl a
  tax
  here $CBA0
  lda f:$00FDCA,x       ; object_kind_frames
  sta $1977
  plx
  sep #$20
  rep #$10
.a8
  lda $197D
  bne @fast
  lda $17,x
  lsr a
  bra @bit
@fast:
  lda $17,x
  sec
  sbc $197F
  sta $17,x
@bit:
  and #$08
  lsr a
  lsr a
  lsr a
  sta $1979             ; animation bit
  lda $00,x
  and #$B0
  cmp #$B0
  beq @steps            ; tile words kept
  lda $10,x
  cmp #$3E
  beq @one
  lda $1980
  asl a
  clc
  adc $1979
  bra @frame
@one:
  lda $1979
@frame:
  rep #$20
.a16
  and #$00FF
  asl a
  asl a
  asl a
  clc
  adc $1977
  sta $1977             ; the frame's source offset
  sep #$20
  rep #$10
.a8
  ldy $1977
  here $CBF7
  jsr $AE8A
@steps:
  sep #$20
  rep #$10
  phx
  lda #$00
  xba
  lda $197E
  rep #$20
.a16
  and #$0003
  asl a
  tax
  here $CC0C
  lda f:$0190D5,x       ; direction_steps
  sta $1977
  plx
  sep #$20
.a8
  lda $197D
  cmp #$02
  bne @x
  lda $1977             ; speed 2: only the signs of the doubled bytes count
  asl a
  sta $1977
  lda $1978
  asl a
  sta $1978
@x:
  lda $1977
  beq @y
  and #$80
  bne @left
  lda $197F
  xba
  lda #$00
  bra @add_x
@left:
  lda $197F
  eor #$FF
  inc a
  xba
  lda #$FF
@add_x:
  xba
  rep #$20
.a16
  clc
  adc $13,x
  and #$03FF
  sta $13,x
  sep #$20
.a8
@y:
  lda $1978
  beq @finish
  and #$80
  bne @up
  lda $197F
  xba
  lda #$00
  bra @add_y
@up:
  lda $197F
  eor #$FF
  inc a
  xba
  lda #$FF
@add_y:
  xba
  rep #$20
.a16
  clc
  adc $15,x
  and #$03FF
  sta $15,x
  sep #$20
.a8
@finish:
  lda $17,x
  bpl @done
  lda #$00
  sta $00,x             ; finished
@done:
  here $CC81
  rts

; ---- $CC82: the cell step of the record at X: its step counter from its
; speed, its cell moved one step in direction [$192B] by $AEE7, then the
; handler of the cell ahead by $AFF0. P and D as at entry.
  here $CC82
cell_step_CC82:
  php
  phd
  sep #$20
  rep #$10
  pea $1A72
  pld
  lda $0E,x
  and #$C0
  bne @fast
  lda #$1F
  bra @set
@fast:
  lda #$0F
@set:
  sta $17,x             ; step counter
  lda $192B
  sta $1979
  sta $1981
  lda $0B,x
  sta $197F
  lda $0C,x
  sta $1980
  phx
  here $CCAE
  jsr $AEE7
  plx
  lda $197F
  sta $0B,x
  lda $1980
  sta $0C,x
  here $CCBC
  jsr $AFF0
  pld
  plp
  here $CCC1
  rts

; ---- $CCC2: clear [$192F] VRAM words (0: 65536) from [$192D] + [$192B],
; one every 16 words. Returns with 16-bit A and index registers.
  here $CCC2
clear_CCC2:
  lda #$80
  here $CCC4
  sta $2115
  lda #$00
  xba
  lda $192B
  rep #$30
.a16
  clc
  adc $192D
  tax
  stx $2116
  ldy $192F
@word:
  here $CCDA
  stz $2118
  clc
  adc #$0010
  sta $2116
  dey
  bne @word
  here $CCE7
  rts
.a8

; ---- $CECA: spot_pos := field_pos + the direction_steps entry of field_dir.
at $CECA
ahead_CECA:
  lda #$00
  xba
  lda $19D7
  asl a
  tax
  lda $90D5,x
  clc
  adc $0E89
  sta $19F1
  lda $90D6,x
  clc
  adc $0E8A
  sta $19F2
  here $CEE6
  rts

; ---- $CF31: VRAM write by DMA channel 0 as vram_dma_desc ($1935) gives it.
at $CF31
vram_write_CF31:
  lda #$80
  here $CF33
  sta $2115
  ldx $1935
  stx $2116
  lda #$01
  sta $4300
  lda #$18
  sta $4301
  lda $1937
  sta $4304
  ldx $1938
  stx $4302
  ldx $193A
  stx $4305
  lda #$01
  sta $420B
  here $CF5D
  rts

  here $CF5E
  rts  ; STAND-IN: interpreter only

; ---- $CF9E: the first object record whose key byte is [$19EE] AND $0F, by
; $B1EB.
at $CF9E
lookup_CF9E:
  lda $19EE
  and #$0F
  jsr $B1EB
  here $CFA6
  rts

  here $CFA7
  rts  ; STAND-IN: interpreter only
