; Guest code of $0D:8000-$87FF, the sound link: the driver installation
; $8000 with its driver test, soft reset and boot upload; the sound-command
; entry $8004 with its register-saving prologue, dispatch, command-table step
; and common exit; the sound-number command (argument update, song load with
; its data stream, sample slot planning, sample upload and directory upload);
; the plain send; and the two local subroutines $85FA (flat address to LoROM)
; and $8625 (command of a song load). Every APU-port and multiplier access is
; made with DB = $00, so the native functions hand over at the first one of
; each road and the interpreter runs the protocol on these same bytes. Bytes
; marked STAND-IN are not the game's and are never compared with the game
; image.
.p816
.smart -
.segment "B0D_8000"
.org $8000

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

; ---- $8000: driver installation.
  jmp setup_802C
; STAND-IN byte at $8003.
  .byte $FF

; ---- $8004: sound-command entry.
  jmp prologue_8147
; STAND-IN byte at $8007.
  .byte $FF

; STAND-IN ROM data at $8008-$801F (boot block addresses and destinations)
; and filler at $8020-$802B.
  .res $802C - *, $FF

; ---- $802C: set-up of the installation: save DB, D, P, A, X, Y; DB = $00,
; D = $0600; X = the boot ROM's ready signature.
at $802C
setup_802C:
  phb
  phd
  php
  rep #$20
  rep #$10
.a16
.i16
  pha
  phx
  phy
  sep #$20
.a8
  lda #$00
  pha
  plb
  ldx #$0600
  phx
  pld
  ldx #$BBAA
  .assert * = $8044, error, "installation set-up"
; ---- $8044: driver test. Ports 0-1 reading the boot ROM's signature, no
; marker, a marker other than slot 0's start or a command other than $F0 take
; the boot upload; otherwise the driver is reset softly.
  cpx $2140
  beq boot_8077
  ldy $F8
  beq boot_8077
  cpy $48
  bne boot_8077
  lda $00
  cmp #$F0
  bne boot_8077
; ---- $8057: soft reset: announce it, forget everything below $06F8 but the
; sample area base, and send $F0 through the dispatch.
  .assert * = $8057, error, "soft reset"
  lda #$08
  sta $2141
  lda #$00
  sta $2140
  ldx #$00F7
@forget:
  stz $0600,x
  dex
  bpl @forget
  sty $48
  lda #$FF
  sta $05
  lda #$F0
  sta $00
  jmp dispatch_815C

; ---- $8077: boot upload through the boot ROM's transfer protocol: six
; blocks, each byte acknowledged by its counter on port 0, each block opened
; by a kick; then the start at $0200 and the fresh work area.
boot_8077:
  .assert * = $8077, error, "boot upload"
  ldx #$BBAA
@ready:
  cpx $2140
  bne @ready
  lda f:$0D8014
  sta $2142
  lda f:$0D8015
  sta $2143
  lda #$01
  sta $2141
  lda #$CC
  sta $2140
@first:
  cmp $2140
  bne @first
  ldx #$0000
@block:
  lda f:$0D8008,x
  sta $14
  lda f:$0D8009,x
  sta $15
  lda #$0D
  sta $16
; The block ends at its length word + 2: the word itself is not sent.
  rep #$20
.a16
  lda [$14]
  clc
  adc #$0002
  sta $10
  sep #$20
.a8
  lda #$00
  xba
  ldy #$0002
@byte:
  lda [$14],y
  sta $2141
  xba
  sta $2140
@echo:
  cmp $2140
  bne @echo
  inc a
  xba
  iny
  cpy $10
  bne @byte
; The kick: the next counter + 3, never $00.
  xba
  clc
  adc #$03
  bne @kick
  inc a
@kick:
  inx
  inx
  cpx #$000C
  beq @start
  xba
  lda f:$0D8014,x
  sta $2142
  lda f:$0D8015,x
  sta $2143
  xba
  sta $2141
  sta $2140
@opened:
  cmp $2140
  bne @opened
  bra @block
@start:
  ldx #$0200
  stx $2142
  xba
  lda #$00
  sta $2141
  xba
  sta $2140
@started:
  cmp $2140
  bne @started
  lda #$00
  sta $2140
  ldx #$00FF
@clear:
  stz $00,x
  dex
  bpl @clear
  lda #$FF
  sta $05
  rep #$20
.a16
  lda f:$0D9D78
  clc
  adc #$4800
  sta $F8
  sta $48
  ldx #$0800
@settle:
  dex
  bne @settle
  sep #$20
.a8
  lda #$80
  sta $FA
  lda #$0D
  sta $FB
  .assert * = $8145, error, "boot upload end"
  bra exit_8178

; ---- $8147: prologue of the sound-command entry, as the set-up above but
; with D loaded through X.
at $8147
prologue_8147:
  phb
  phd
  php
  rep #$20
  rep #$10
  pha
  phx
  phy
  sep #$20
  lda #$00
  pha
  plb
  ldx #$0600
  phx
  pld
; ---- $815C: dispatch: take the command byte and clear it.
dispatch_815C:
  sep #$20
  lda $00
  stz $00
  beq exit_8178
  bmi plain_8172
  cmp #$01
  beq song_8183
  cmp #$03
  beq song_8183
  cmp #$70
  bcs table_8175
plain_8172:
  jmp plain_85BA
table_8175:
  jmp table_860E

; ---- $8178: common exit: restore Y, X, A, P, D, DB; return long.
exit_8178:
  rep #$20
  rep #$10
  ply
  plx
  pla
  plp
  pld
  plb
  rtl

; ---- $8183: sound-number command ($01, $03): the command goes to B.
song_8183:
  sep #$20
  xba
  lda $01
  cmp $05
  bne new_81ED
; The same number: keep the parameter word, send its low nibble first.
  ldx $02
  stx $06
  txa
  and #$0F
  .assert * = $8193, error, "same-number path"
  sta $2141
; $84 announces the low nibble, $81 the high nibble of argument 1 and then
; the masked byte: each a handshake followed by $00 on port 0.
  lda #$84
@busy84:
  cmp $2140
  beq @busy84
  sta $2140
@echo84:
  cmp $2140
  bne @echo84
  lda #$00
  sta $2140
  lda $03
  lsr a
  lsr a
  lsr a
  lsr a
  sta $2141
  lda #$81
@busy81:
  cmp $2140
  beq @busy81
  sta $2140
@echo81:
  cmp $2140
  bne @echo81
  lda #$00
  sta $2140
  lda $02
  and #$F0
  sta $02
  lda $03
  and #$0F
  ora $02
  sta $2141
  lda #$81
@busy81b:
  cmp $2140
  beq @busy81b
  sta $2140
@echo81b:
  cmp $2140
  bne @echo81b
  lda #$00
  sta $2140
  .assert * = $81EA, error, "same-number path end"
  jmp exit_8178

; ---- $81ED: a new number: choose the driver command, save the current pair,
; announce number and arguments, start number x 3 on the multiplier.
new_81ED:
  .assert * = $81ED, error, "new-number path"
  jsr kind_8625
; A current number becomes the saved pair.
  lda $05
  bmi @announce
  sta $09
  ldx $06
  stx $0A
@announce:
  lda $01
  .assert * = $81FC, error, "new-number path"
  sta $2141
  sta $05
  sta $4202
  lda #$03
  sta $4203
  ldx $02
  stx $2142
  stx $06
  xba
@busy:
  cmp $2140
  beq @busy
  sta $2140
@echo:
  cmp $2140
  bne @echo
; ---- $821E: the song data block to audio RAM $1C00 by the word stream, two
; bytes per handshake from counter $05 on.
  .assert * = $821E, error, "song data stream"
  lda #$02
  sta $2141
  ldx #$1C00
  stx $2142
  sta $2140
@request:
  cmp $2140
  bne @request
  ldx $4216
  lda f:$0DBDAE,x
  sta $14
  lda f:$0DBDAF,x
  sta $15
  lda f:$0DBDB0,x
  sta $16
  .assert * = $8246, error, "song block conversion"
  jsr flat_85FA
; From here [$14],Y reads bank:Y; past $FFFF it goes on at $8000 of the
; next bank.
  ldy $14
  lda #$00
  sta $14
  sta $15
  lda [$14],y
  iny
  bne @length_high
  inc $16
  ldy #$8000
@length_high:
  xba
  lda [$14],y
  iny
  bne @length
  inc $16
  ldy #$8000
@length:
  xba
  tax
  lda #$05
  xba
@pair:
  lda [$14],y
  sta $2142
  iny
  bne @second
  inc $16
  ldy #$8000
@second:
  lda [$14],y
  sta $2143
  iny
  bne @send
  inc $16
  ldy #$8000
@send:
  xba
  sta $2140
@ack:
  cmp $2140
  bne @ack
  inc a
  bne @counted
  inc a
@counted:
  xba
  dex
  dex
  bpl @pair

; ---- $8297: the song's sample list against the resident slots: kept marks
; per slot, the list in order, and what is still to load.
  .assert * = $8297, error, "sample list comparison"
  lda #$20
  sta $4203
  rep #$20
.a16
  ldx #$0000
@clear_lists:
  stz $88,x
  stz $C8,x
  inx
  inx
  cpx #$0020
  bne @clear_lists
  lda $4216
  tax
  clc
  adc #$0020
  sta $12
  lda #$06A8
  sta $14
  lda #$06C8
  sta $16
@wanted:
  lda f:$0DBEA1,x
  sta ($14)
  inc $14
  inc $14
  ldy #$0000
@search:
  cmp $0628,y
  beq @resident
  iny
  iny
  cpy #$0020
  bne @search
  sta ($16)
  inc $16
  inc $16
  bra @next_wanted
@resident:
  sta $0688,y
@next_wanted:
  inx
  inx
  cpx $12
  bne @wanted
  lda $C8
  .assert * = $82EC, error, "nothing to load"
  bne total_82F1
  jmp directory_84DD

; ---- $82F1: the total length of the samples to load.
total_82F1:
  stz $17
  sep #$20
.a8
  lda #$03
  .assert * = $82F7, error, "sample total"
  sta $4202
  ldx #$0000
@sum:
  lda $C8,x
  beq @fit
  dec a
  sta $4203
  nop
  nop
  phx
  ldx $4216
  lda f:$0DBDFF,x
  sta $14
  lda f:$0DBE00,x
  sta $15
  lda f:$0DBE01,x
  sta $16
  .assert * = $831D, error, "sample length conversion"
  jsr flat_85FA
  ldy $14
  stz $14
  stz $15
  lda [$14],y
  clc
  adc $17
  sta $17
  iny
  bne @length_high
  inc $16
  ldy #$8000
@length_high:
  lda [$14],y
  adc $18
  sta $18
  plx
  inx
  inx
  bra @sum
; The fit test: behind the first free slot, below $D200.
@fit:
  ldx #$0000
  rep #$20
.a16
  .assert * = $8345, error, "fit test"
@free:
  lda $28,x
  beq @end
  inx
  inx
  bra @free
@end:
  lda $48,x
  clc
  adc $17
  .assert * = $8352, error, "fit carry"
  bcs compact_835C
  cmp #$D200
  bcs compact_835C
  jmp open_840E

; ---- $835C: compaction: drop the slots the song no longer needs and move
; the kept samples down over the gaps, three words per move under $07.
compact_835C:
  ldx #$001E
@last_kept:
  lda $86,x
  bne @end_found
  dex
  dex
  bne @last_kept
@end_found:
  stx $24
  ldx #$0000
@first_gap:
  lda $88,x
  beq @gap_found
  inx
  inx
  cpx #$0020
  bne @first_gap
@gap_found:
  cpx $24
  bne @move
@release:
  stz $28,x
  inx
  inx
  cpx #$0020
  bne @release
  .assert * = $8384, error, "release without moves"
  jmp open_840E
@move:
  sep #$20
.a8
  lda #$07
  sta $2141
  stz $10
  ldy #$0000
  rep #$20
.a16
@slot:
  lda $0688,y
  beq @hole
  iny
  iny
  cpy $24
  bne @slot
  bra @release_rest
@hole:
  tyx
@above:
  inx
  inx
  cpx $24
  beq @release_rest
  lda $88,x
  beq @above
  stz $28,x
  stz $88,x
  sta $0628,y
  lda $48,x
  sta $2142
  sep #$20
.a8
  lda $10
  sta $2140
@source:
  cmp $2140
  bne @source
  inc $10
  rep #$20
.a16
  lda $0648,y
  sta $2142
  sep #$20
.a8
  lda $10
  sta $2140
@destination:
  cmp $2140
  bne @destination
  inc $10
  rep #$20
.a16
  lda $68,x
  sta $2142
  sta $0668,y
  clc
  adc $0648,y
  sta $064A,y
  sep #$20
.a8
  lda $10
  sta $2140
@moved:
  cmp $2140
  bne @moved
  inc $10
  rep #$20
.a16
  iny
  iny
  cpy $24
  bne @slot
@release_rest:
  .assert * = $8404, error, "release after moves"
  tyx
@free_rest:
  stz $28,x
  inx
  inx
  cpx #$0020
  bne @free_rest

; ---- $840E: the sample stream opens at the first free slot.
open_840E:
  .assert * = $840E, error, "sample stream"
  sep #$20
.a8
  lda #$03
  .assert * = $8412, error, "sample stream multiplier"
  sta $4202
  sta $2141
  ldx #$0000
@free:
  lda $28,x
  beq @found
  inx
  inx
  bra @free
@found:
  stx $24
  lda $48,x
  sta $2142
  lda $49,x
  sta $2143
  lda #$00
  sta $2140
@opened:
  cmp $2140
  bne @opened
  inc a
  sta $10
; ---- $843C: the walk over the samples to load.
  ldx #$0000
load_843F:
  .assert * = $843F, error, "load walk"
  sep #$20
  lda $C8,x
  bne upload_8448
  jmp directory_84DD

; ---- $8448: one sample into the next slot: its slot entries, then its bytes
; three per handshake, the counter running on from block to block.
upload_8448:
  ldy $24
  sta $0628,y
  dec a
  .assert * = $844E, error, "sample block multiplier"
  sta $4203
  nop
  nop
  phx
  ldx $4216
  lda f:$0DBDFF,x
  sta $14
  lda f:$0DBE00,x
  sta $15
  lda f:$0DBE01,x
  sta $16
  .assert * = $8469, error, "sample block conversion"
  jsr flat_85FA
  ldy $14
  stz $14
  stz $15
  lda [$14],y
  iny
  bne @length_high
  inc $16
  ldy #$8000
@length_high:
  xba
  lda [$14],y
  iny
  bne @length
  inc $16
  ldy #$8000
@length:
  xba
  rep #$20
.a16
  pha
  ldx $24
  sta $68,x
  clc
  adc $48,x
  sta $4A,x
  inx
  inx
  stx $24
  plx
  sep #$20
.a8
@unit:
  lda [$14],y
  .assert * = $849D, error, "sample unit"
  sta $2141
  iny
  bne @second
  inc $16
  ldy #$8000
@second:
  lda [$14],y
  sta $2142
  iny
  bne @third
  inc $16
  ldy #$8000
@third:
  lda [$14],y
  sta $2143
  iny
  bne @send
  inc $16
  ldy #$8000
@send:
  lda $10
  .assert * = $84C4, error, "sample unit handshake"
  sta $2140
@ack:
  cmp $2140
  bne @ack
  inc $10
  bne @counted
  inc $10
@counted:
  dex
  dex
  dex
  bne @unit
  plx
  inx
  inx
  .assert * = $84DA, error, "sample upload end"
  brl load_843F

; ---- $84DD: the directory: three tables staged at $0700-$07FF from the
; song's list, sent whole by the word stream to $1A40, $1B80 and $1AC0.
directory_84DD:
  rep #$20
.a16
  lda $A8
  bne @stage
  jmp finish_85AD
@stage:
  lda #$06A8
  sta $14
  lda #$0700
  sta $16
  lda #$0740
  sta $18
  lda #$07C0
  sta $1A
@entry:
  lda ($14)
  beq send_853B
  inc $14
  inc $14
  ldy #$0000
@slot:
  cmp $0628,y
  beq @found
  iny
  iny
  bra @slot
@found:
  dec a
  asl a
  tax
  lda f:$0DBE59,x
  sta ($16)
  inc $16
  inc $16
  lda $0648,y
  sta ($18)
  inc $18
  inc $18
  clc
  adc f:$0DBE35,x
  sta ($18)
  inc $18
  inc $18
  lda f:$0DBE7D,x
  sta ($1A)
  inc $1A
  inc $1A
  bra @entry

send_853B:
  .assert * = $853B, error, "directory transfer"
  sep #$20
.a8
  lda #$02
  sta $2141
  ldx #$0700
  phx
  pld
  ldy #$1A40
  sty $2142
  lda #$00
  ldx #$FFFE
  bra @send1
@word1:
  ldy $00,x
  sty $2142
@send1:
  sta $2140
@ack1:
  cmp $2140
  bne @ack1
  inc a
  inx
  inx
  cpx #$0040
  bne @word1
  ldy #$1B80
  sty $2142
  lda #$00
  ldx #$FFFE
  bra @send2
@word2:
  ldy $40,x
  sty $2142
@send2:
  sta $2140
@ack2:
  cmp $2140
  bne @ack2
  inc a
  inx
  inx
  cpx #$0080
  bne @word2
  ldy #$1AC0
  sty $2142
  lda #$00
  ldx #$FFFE
  bra @send3
@word3:
  ldy $C0,x
  sty $2142
@send3:
  sta $2140
@ack3:
  cmp $2140
  bne @ack3
  inc a
  inx
  inx
  cpx #$0040
  bne @word3
finish_85AD:
  .assert * = $85AD, error, "directory end"
  sep #$20
  lda #$00
  sta $2141
  sta $2140
  jmp exit_8178

; ---- $85BA: plain send: parameters 3, 2, 1 to their ports, then the
; command to port 0 once the driver shows another value; $F0 and $F1 retire
; the current number.
plain_85BA:
  .assert * = $85BA, error, "plain send"
  sep #$20
  xba
  lda $03
  .assert * = $85BF, error, "plain send"
  sta $2143
  lda $02
  sta $2142
  lda $01
  sta $2141
  xba
@busy:
  cmp $2140
  beq @busy
  sta $2140
  cmp #$F0
  bcc @wait
  cmp #$F2
  bcs @wait
  xba
  lda $05
  bmi @retired
  sta $09
  ldx $06
  stx $0A
@retired:
  lda #$FF
  sta $05
  xba
@wait:
  cmp $2140
  bne @wait
  lda #$00
  sta $2140
  jmp exit_8178

; ---- $85FA: flat address to LoROM: word D+$15 += (itself AND $FF80) -
; word D+$FA; A and P preserved.
at $85FA
.a8
.i16
flat_85FA:
  php
  rep #$20
.a16
  pha
  lda $15
  and #$FF80
  sec
  sbc $FA
  clc
  adc $15
  sta $15
  pla
  plp
.a8
  rts

; ---- $860E: command-table step: the block of entry (command AND $0F)
; replaces the command block, then the dispatch takes it.
table_860E:
.a8
  rep #$20
.a16
  and #$000F
  asl a
  asl a
  tax
  lda f:$0D8648,x
  sta $02
  lda f:$0D8646,x
  sta $00
  jmp dispatch_815C
.a8

; ---- $8625: command of a song load: B = 3 when it is 3 or the number at
; D+$01 is in the list at $8686 (ended by a byte with bit 7 set), else 1;
; X = where the scan stopped; P restored.
kind_8625:
  php
  sep #$20
  xba
  cmp #$03
  beq @done
  ldx #$0000
@scan:
  lda f:$0D8686,x
  bmi @unlisted
  cmp $01
  beq @listed
  inx
  bra @scan
@unlisted:
  lda #$01
  bra @done
@listed:
  lda #$03
@done:
  xba
  plp
  rts
  .assert * = $8646, error, "command kind"

; STAND-IN command table at $8646 (16 entries: command, parameter 1-3):
; entry 0 returns at once, 1 chains to entry 2, 2 is a plain send, 3 a
; sound number; the rest return at once with their own parameters.
  .byte $00, $11, $22, $33
  .byte $72, $44, $55, $66
  .byte $05, $77, $88, $99
  .byte $01, $10, $20, $30
  .repeat 12, n
  .byte $00, $A0 + n, $B0 + n, $C0 + n
  .endrepeat
; STAND-IN list of the numbers loaded with command 3 at $8686.
  .byte $05, $0A, $21, $FF

  .assert plain_8172 = $8172, error, "dispatch layout"
  .assert table_8175 = $8175, error, "dispatch layout"
  .assert exit_8178 = $8178, error, "exit layout"
  .assert song_8183 = $8183, error, "sound-number command layout"
  .assert table_860E = $860E, error, "command-table step layout"
  .assert kind_8625 = $8625, error, "command kind layout"
