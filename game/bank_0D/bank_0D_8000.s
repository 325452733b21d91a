; Guest code of $0D:8000-$87FF, the sound link, as far as it runs natively:
; the driver installation $8000 up to its first APU-port read, the
; sound-command entry $8004 with its register-saving prologue, dispatch,
; command-table step and common exit, the first instructions of the
; sound-number command and of the plain send, and the two local subroutines
; $85FA (flat address to LoROM) and $8625 (command of a song load). Every APU
; access hands over, so the listing stops at the first one of each road;
; what follows a stop is STAND-IN code (a jump to the common exit) that lets
; interpreted runs finish through the real exit. Bytes marked STAND-IN are not
; the game's and are never compared with the game image.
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
; Ports 0-1 against the signature: an APU access, the interpreter's.
  cpx $2140
; STAND-IN for the driver test, boot upload and soft reset ($8047-$8146).
  jmp exit_8178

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
; STAND-IN for the rest of the same-number path ($8196-$81EC).
  jmp exit_8178

at $81ED
new_81ED:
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
; STAND-IN for the data-block stream and what follows ($81FF-$85B9).
  jmp exit_8178

; ---- $85BA: plain send: the command goes to B, parameter 3 to port 3 first.
at $85BA
plain_85BA:
  sep #$20
  xba
  lda $03
  .assert * = $85BF, error, "plain send"
  sta $2143
; STAND-IN for the rest of the plain send ($85C2-$85F9).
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
