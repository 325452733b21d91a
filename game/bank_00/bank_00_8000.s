; Guest code of $00:8000-$87FF: the work-RAM preset $8230, the display-off
; routine $8247, the vertical-blank video update $8337 and its transfer
; subroutines $8504, $8520, $8543, $8751, $876C and $876F. They are rebuilt
; from what the routines do and from the addresses of their entries, call
; sites and returns; where two encodings fit every known address equally the
; choice is marked UNCONFIRMED. Bytes outside them are unknown here and left
; as filler; code marked STAND-IN only gives the interpreter something to run
; where the game's own code goes on (never translated, never compared with
; the game image).
;
; The video update and its subroutines run with D = $4300, so channel 5's
; registers $4350-$4356 are the direct-page cells $50-$56; the PPU and CPU
; registers and the status bytes are reached through DB.
.p816
.smart -
.segment "B00_8000"
.org $8000

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

; STAND-IN code at the interpreter-only row $81F0: it calls the preset, whose
; native body runs for the interpreter's call.
at $81F0
.a8
.i16
  sep #$20
  rep #$10
  jsr preset_8230
  rts

; ---- $8230: work-RAM preset: seven words $0170 from $7E:3007 on (through
; the store chain at $00:9A08) and $0098 at $7E:31B5. DB = $7E by pushing the
; word $007E and pulling one byte, DB = $00 by pulling the other.
at $8230
preset_8230:
  rep #$30
.a16
.i16
  pea $007E
  plb
  lda #$0170
  ldy #$3007
  jsr $9A08
  lda #$0098
  sta a:$31B5
  plb
  rts
  .assert * = $8247, error, "work-RAM preset"

; ---- $8247: display off: NMI, timers and the joypad read off, forced blank.
display_off_8247:
  sep #$30
.a8
.i8
  stz a:$4200
  lda #$80
  sta a:$2100
  rts
  .assert * = $8252, error, "display off"

; STAND-IN code at the interpreter-only row $825C: the sprite-tile
; subroutine with "no tiles", which returns natively at once.
at $825C
.a16
.i16
  rep #$30
  ldx #$FFFF
  jsr tiles_8520
  rts
; STAND-IN pointer of the diversion at $8382 and the return it reaches.
divert_ptr:
  .word divert_end
divert_end:
  rtl

; ---- $8337: the vertical-blank video update. One call serves the first
; request group of the tests below; the paths are named as the callers know
; them: D diversion, S third sprite slot, B block B, R large refresh,
; F finish, K slot records, P sprite pair.
at $8337
.a16
.i16
update_8337:
  rep #$30
  lda #$4300
  tcd
  sep #$20
.a8
  stz a:$420C
  lda #$40
  and a:$00E2
  bne @path_d
  lda #$02
  and a:$00D4
  bne @to_s
  lda #$40
  and a:$00DD
  bne @path_b
  lda #$80
  and a:$00D8
  bne @to_r
  lda #$C0
  and a:$00D2
  bne @finish
  lda #$10
  and a:$00D2
  bne @to_k
  ; UNCONFIRMED: the order of the four long jumps.
  jmp @path_p
@to_s:
  jmp @path_s
@to_r:
  lda #$80
  trb a:$00D8
  jmp refresh_85B7
@to_k:
  jmp records_863D
@path_d:
  lda #$40
  trb a:$00E2
  .assert * = $8382, error, "diversion"
  ; STAND-IN for the game code at $8382 (not translated): a return.
  jmp (divert_ptr)

@path_b:
  ldx #$1801
  stx $50
  ldx a:$01F6
  stx $52
  lda #$7F
  sta $54
  ldx a:$01F4
  stx $55
  ldx a:$01F8
  stx a:$2116
  lda #$84
  sta a:$2115
  lda #$20
  sta a:$420B
@finish:
  lda #$80
  and a:$00D2
  beq @no_block_a
  lda #$80
  sta a:$2115
  ldx #$1801
  stx $50
  ldx a:$01ED
  stx $52
  lda a:$01EF
  sta $54
  ldx a:$01EB
  stx $55
  ldx a:$0048
  stx a:$2116
  lda #$20
  sta a:$420B
@no_block_a:
  lda #$20
  and a:$00D2
  beq @no_oam
  .assert * = $83DA, error, "finish: OAM upload"
  jsr oam_8543
@no_oam:
  lda #$40
  trb a:$00DD
  lda #$A0
  trb a:$00D2
  .assert * = $83E7, error, "finish: return"
  rtl

@path_s:
  lda #$02
  trb a:$00D4
  lda #$80
  sta a:$2115
  ldx #$2200
  stx $50
  lda #$07
  sta $54
  lda #$A8
  ldx a:$0064
  .assert * = $8400, error, "third slot: palette"
  jsr palette_8504
  rep #$30
.a16
  lda #$FFFF
  sta a:$00F0
  ldx a:$0062
  lda #$6080
  cpx #$0001
  beq @fixed_tiles
  .assert * = $8416, error, "third slot: tiles"
  jsr tiles_8520
  rtl
@fixed_tiles:
  phk
  plb
  sta a:$2116
  ldx #$F0C1
  ldy #$0004
  .assert * = $8425, error, "third slot: fixed tiles"
  jmp $8DDF
.a8

@path_p:
  lda #$80
  and a:$00D4
  ; UNCONFIRMED: the finish is out of a branch's reach; the jump at the end
  ; of the small patch takes the branch on.
  beq @patch_done
  lda #$80
  trb a:$00D4
  lda #$80
  sta a:$2115
  lda #$02
  and a:$00D8
  beq @pair
  ldx #$1801
  stx $50
  ldx #$075A
  stx $52
  lda #$7F
  sta $54
  ldx #$0062
  stx $55
  ldx #$3BAD
  stx a:$2116
  lda #$20
  sta a:$420B
  rep #$30
.a16
  lda #$4BED
  sta a:$2116
  lda f:$7F17DA
  sta a:$2118
  lda f:$7F17DC
  sta a:$2118
  sep #$20
.a8
@patch_done:
  jmp @finish
@pair:
  ldx #$2200
  stx $50
  lda #$07
  sta $54
  lda #$88
  ldx a:$00F4
  .assert * = $8487, error, "sprite pair: first palette"
  jsr palette_8504
  lda #$98
  ldx a:$00F7
  .assert * = $848F, error, "sprite pair: second palette"
  jsr palette_8504
  rep #$30
.a16
  lda #$5E8D
  sta a:$2116
  lda f:$7E2D1A
  sta a:$2118
  lda f:$7E2D1C
  sta a:$2118
  lda #$FFFF
  sta a:$00F0
  ldx a:$00F2
  lda #$6000
  .assert * = $84B4, error, "sprite pair: first tiles"
  jsr tiles_8520
  ldx a:$00F5
  lda #$6040
  .assert * = $84BD, error, "sprite pair: second tiles"
  jsr tiles_8520
  sep #$20
.a8
  lda #$10
  and a:$00DA
  bne @pair_done
  ldx #$1801
  stx $50
  ldx #$0380
  stx $55
  lda #$7F
  sta $54
  lda a:$1031
  ldx #$C708
  cmp #$26
  bcc @block
  ldx #$C908
  cmp #$29
  bcc @block
  ldx #$CA48
@block:
  stx $52
  ldx #$6700
  stx a:$2116
  lda #$20
  sta a:$420B
@pair_done:
  ldx #$FFFF
  stx a:$00F2
  stx a:$00F5
  jmp @finish
  .assert * = $8504, error, "video update, first part"

; ---- $8504: palette by offset: eight colours from $07:D8E4 + the low byte
; of X to the CGRAM address in A; the caller has set channel 5 for CGRAM
; with source bank $07.
palette_8504:
  sta a:$2121
  ldy #$0010
  sty $55
  rep #$30
.a16
  txa
  and #$00FF
  clc
  adc #$D8E4
  sta $52
  sep #$20
.a8
  lda #$20
  sta a:$420B
  rts
  .assert * = $8520, error, "palette by offset"

; ---- $8520: sprite tiles: two tiles from $04:X and two from $04:X + $0180
; at the VRAM address in A; X = $FFFF does nothing.
.a16
tiles_8520:
  cpx #$FFFF
  beq @none
  sta a:$2116
  pea $0004
  plb
  phx
  ldy #$0002
  .assert * = $8530, error, "sprite tiles: first call"
  jsl $008DDF
  pla
  clc
  adc #$0180
  tax
  ldy #$0002
  .assert * = $853D, error, "sprite tiles: second call"
  jsl $008DDF
  plb
@none:
  rts
  .assert * = $8543, error, "sprite tiles"

; ---- $8543: OAM upload: the main table from $00:0C00 and the high table
; from $00:0E00, [$01F0] and [$01F2] bytes, at OAM addresses $0000 and $0100.
; UNCONFIRMED: two instructions more than the shortest form; here the source
; bank through A and A loaded with $20 again for the second run.
.a8
oam_8543:
  ldx #$0400
  .assert * = $8546, error, "OAM upload: first channel store"
  stx $50
  ldx #$0C00
  stx $52
  lda #$00
  sta $54
  ldx a:$01F0
  stx $55
  ldx #$0000
  stx a:$2102
  lda #$20
  sta a:$420B
  ldx #$0E00
  stx $52
  ldx a:$01F2
  stx $55
  ldx #$0100
  stx a:$2102
  lda #$20
  sta a:$420B
  rts
  .assert * = $8577, error, "OAM upload"

; ---- the video update, second part: the large refresh with bit 4 of $00DA
; (its test follows the return at $85B6), then the rest of the large refresh
; and the slot records.
.a8
refresh_da_8577:
  ldx #$4400
  stx a:$2116
  ldx #$1801
  stx $50
  ldx #$0480
  stx $52
  lda #$7F
  sta $54
  ldx #$0280
  stx $55
  lda #$20
  sta a:$420B
  ldx #$5820
  stx a:$2116
  ldx #$2040
  stx $52
  lda #$7E
  sta $54
  ldx #$0B00
  stx $55
  lda #$20
  sta a:$420B
  lda #$40
  tsb a:$00D2
  .assert * = $85B3, error, "large refresh: OAM upload"
  jsr oam_8543
  rtl
refresh_85B7:
  lda #$80
  sta a:$2115
  lda #$10
  and a:$00DA
  bne refresh_da_8577
  ldx a:$0042
  stx a:$2116
  ldx #$1801
  stx $50
  ldx #$0040
  stx $52
  lda #$7F
  sta $54
  ldx #$07C0
  stx $55
  lda #$20
  sta a:$420B
  rep #$30
.a16
  lda a:$0042
  clc
  adc #$1000
  sta a:$2116
  sep #$20
.a8
  ldx #$1801
  stx $50
  ldx #$1040
  stx $52
  lda #$7F
  sta $54
  ldx #$07C0
  stx $55
  lda #$20
  sta a:$420B
  lda #$80
  and a:$00D6
  beq @refresh_oam
  ldx #$5820
  stx a:$2116
  ldx #$1801
  stx $50
  ldx #$2040
  stx $52
  lda #$7E
  sta $54
  ldx #$0FC0
  stx $55
  lda #$20
  sta a:$420B
  .assert * = $862C, error, "large refresh: third block"
  rtl
@refresh_oam:
  jsr oam_8543
  lda #$20
  and a:$00D6
  beq @refresh_done
  lda #$78
  tsb a:$00D4
@refresh_done:
  .assert * = $863C, error, "large refresh"
  rtl

records_863D:
  lda #$10
  trb a:$00D2
  lda #$80
  sta a:$2115
  lda #$10
  and a:$00DA
  beq @records
  pea $0004
  plb
  ldx #$60C0
  stx a:$2116
  ldx #$FFFF
  stx a:$00F0
  ldx #$99C0
  ldy #$0004
  .assert * = $8664, error, "slot records: fixed tiles"
  jsl $008DDF
  plb
  lda #$A8
  sta a:$2121
  ldx #$2200
  stx $50
  ldx #$D814
  stx $52
  lda #$07
  sta $54
  ldx #$0010
  stx $55
  lda #$20
  sta a:$420B
  lda #$0D
  sta a:$2121
  stz a:$2122
  stz a:$2122
  lda #$1D
  sta a:$2121
  stz a:$2122
  stz a:$2122
  .assert * = $869C, error, "slot records: fixed set"
  rtl
@records:
  ldx #$2200
  stx $50
  ldx #$D824
  stx $52
  lda #$07
  sta $54
  ldx #$0010
  stx $55
  rep #$30
.a16
  stz a:$00F0
  pea $0004
  plb
  lda #$0040
  and a:$00DE
  beq @all_slots
  lda #$0040
  trb a:$00DE
  lda a:$010D
  and #$FF00
  clc
  adc #$6180
  sta a:$2116
  lda a:$010E
  asl a
  tax
  lda a:$0107,x
  tax
  ; UNCONFIRMED: the record address saved by PHX after the TAX (PHA before
  ; it fits as well).
  phx
  .assert * = $86DE, error, "one slot: tiles"
  jsr record_tiles_8751
  ply
  plb
  lda a:$010E
  clc
  adc #$000D
  asl a
  asl a
  asl a
  asl a
  tax
  .assert * = $86EF, error, "one slot: palette"
  jsr record_palette_876C
  .assert * = $86F2, error, "one slot"
  rtl
@all_slots:
  lda #$6100
  sta a:$2116
  ldx #$9A20
  ldy #$0004
  .assert * = $86FF, error, "all slots: first fixed tiles"
  jsl $008DDF
  ldx #$CD20
  ldy #$0004
  .assert * = $8709, error, "all slots: second fixed tiles"
  jsl $008DDF
  ldx a:$0107
  .assert * = $8710, error, "all slots: first record"
  jsr record_tiles_8751
  lda #$6280
  sta a:$2116
  ldx a:$0109
  .assert * = $871C, error, "all slots: second record"
  jsr record_tiles_8751
  lda #$6380
  sta a:$2116
  ldx a:$010B
  .assert * = $8728, error, "all slots: third record"
  jsr record_tiles_8751
  plb
  lda #$D824
  ldx #$00C0
  .assert * = $8732, error, "all slots: fixed palette"
  jsr palette_876F
  ldy a:$0107
  ldx #$00D0
  .assert * = $873B, error, "all slots: first palette"
  jsr record_palette_876C
  ldy a:$0109
  ldx #$00E0
  .assert * = $8744, error, "all slots: second palette"
  jsr record_palette_876C
  ldy a:$010B
  ldx #$00F0
  .assert * = $874D, error, "all slots: third palette"
  jsr record_palette_876C
  .assert * = $8750, error, "video update"
  rtl

; ---- $8751: record tiles: four tiles from DB:[$00:X] and four from
; DB:[$00:X + 2], continuing at the current VRAM address.
record_tiles_8751:
  phx
  lda f:$000000,x
  tax
  ldy #$0004
  .assert * = $875A, error, "record tiles: first call"
  jsl $008DDF
  plx
  lda f:$000002,x
  tax
  ldy #$0004
  .assert * = $8767, error, "record tiles: second call"
  jsl $008DDF
  rts
  .assert * = $876C, error, "record tiles"

; ---- $876C: record palette: the source address is word 2 of the record at
; DB:Y; $876F: palette by address in A. Eight colours to the CGRAM address in
; the low byte of X through channel 5 as the caller set it.
record_palette_876C:
  lda a:$0004,y
palette_876F:
  sta $52
  txa
  sep #$20
.a8
  sta a:$2121
  ldx #$0010
  stx $55
  lda #$20
  sta a:$420B
  rep #$30
.a16
  rts
  .assert * = $8784, error, "palette by address"
