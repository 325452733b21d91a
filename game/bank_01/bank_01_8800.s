; Guest code of $01:8800-$8FFF as far as it is reconstructed: the end of the
; field position step that begins at $87E1 in bank_01_8000.s, the position
; index through the multiplier ($880C), the figure slot choice ($8860), the
; tile-map address of a block ($88CD), the phase step with its list calls
; ($8A2D), the bits $4030 of the word at $008E ($8B76, $8B83), the value for
; $0A9C ($8B90), the coordinate wraps ($8C1F, $8C3D), the offset-table copy
; ($8C5B), the step velocity ($8C84), the wait on $1A46 ($8DF3) and the two
; OAM transfer set-ups ($8F0E, $8F2E).
; Bytes marked STAND-IN are not the game's and are never compared with the
; game image; the other entries of the window ($8AE5, $8B30, $8CB0, $8E07,
; $8E1E, $8EA7, $8EB9, $8F50, $8F6F, $8F8E) are filler here and run in the
; interpreter.
.p816
.smart -
.segment "B01_8800"
.org $8800

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

.macro here addr
  .assert * = addr, error, "instruction off its address"
.endmacro

; ---- $8800-$880B: the end of $87E1: the last byte of its ADC $192E, the
; store, the two coordinate wraps and the return with the caller's P.
.a8
.i16
  .byte $19
  here $8801
  sta $192E
  here $8804
  jsr wrap_8C1F
  jsr wrap_8C3D
  plp
  here $880B
  rts

; ---- $880C: index = [$192D] + [$192E] * [$1924], in X and A.
index_880C:
  php
  sep #$20
  rep #$10
  lda #$00
  xba
  lda $192D
  tax
  lda $192E
  here $881B
  sta $4202
  lda $1924
  here $8821
  sta $4203
  rep #$30
.a16
  txa
  clc
  here $8828
  adc $4216
  tax
  plp
.a8
  here $882D
  rts

; STAND-IN: $882E-$885F are not described.

; ---- $8860: the figure's slot choice in bits 0-2 of $19B4 and its slot.
at $8860
slot_8860:
  pha
  and #$07
  pha
  pha
  lda $19B4
  and #$F8
  sta $19B4
  here $886D
  pla
  ora $19B4
  sta $19B4
  here $8874
  pla
  cmp #$00            ; UNCONFIRMED: the zero test (it leaves the carry set)
  beq @out
  cmp #$01
  bne @high
  here $887D
  lda #$40
  sta $1994
  ldx #$0204
  stx $1995
  ldx #$020C
  stx $1997
  bra @out
@high:
  here $8890
  lda #$C0
  sta $1994
  ldx #$020C
  stx $1995
  ldx #$0204
  stx $1997
@out:
  here $88A1
  pla
  rts

; STAND-IN: $88A3-$88CC are not described.

; ---- $88CD: [$192B] = VRAM word address of the block ($19BD, $19BF).
at $88CD
block_88CD:
  php
  sep #$20
  rep #$10
  lda $19BF
  here $88D5
  sta $4202
  lda #$40
  sta $4203
  here $88DD
  lda #$00
  xba
  lda $19BD
  pha
  and #$0F
  asl a
  rep #$30
.a16
  clc
  here $88EA
  adc $4216
  sta $192B
  sep #$20
  rep #$10
.a8
  ldx #$4000
  here $88F7
  pla
  and #$10            ; UNCONFIRMED: the screen bit test (BIT #$10 is as long)
  beq @sum
  ldx #$4400
@sum:
  here $88FF
  rep #$30
.a16
  txa
  clc
  adc $192B
  sta $192B
  plp
.a8
  here $890A
  rts

; STAND-IN: $890B-$8A2C are not described.

; ---- $8A2D: the phase step of $19AC with its list calls.
at $8A2D
phase_8A2D:
  sep #$20
  rep #$10
  phk
  plb
  lda $19AC
  bit #$01
  bne @done
  here $8A3A
  pha
  inc a
  and #$03
  sta $19AC
  pla
  bit #$02
  bne @lists
  here $8A46
  jsl $079030
  rts
@lists:
  here $8A4B
  jsr $A2A6
  jsr $A34B
@done:
  here $8A51
  rts

; STAND-IN: $8A52-$8B75 (the object sprite words of $8AE5 and $8B30 among
; them) are not described here.

; ---- $8B76: clear the bits $4030 of the word at $008E.
at $8B76
clear_8B76:
  php
  sep #$20
  rep #$30
.a16
  lda #$4030
  trb a:$008E
  plp
.a8
  rts

; ---- $8B83: set them.
  here $8B83
set_8B83:
  php
  sep #$20
  rep #$30
.a16
  lda #$4030
  tsb a:$008E
  plp
.a8
  rts

; ---- $8B90: $0A9C := u = [$1914] AND $1F, or u raised by its step.
  here $8B90
value_8B90:
  sep #$20
  rep #$10
  lda #$00
  xba
  lda $1914
  and #$1F
  sta $192B
  here $8B9F
  cmp #$14
  bcc @record
  here $8BA3
  lda $1917
  rol a
  rol a
  rol a
  and #$03
  inc a
  here $8BAC
  jsl $009776
  beq @plain
  here $8BB2
  lda $192B
  clc
  adc #$08
  bra @store
@plain:
  here $8BBA
  lda $192B
@store:
  here $8BBD
  sta $0A9C
  rts
@record:
  here $8BC1
  ldx $19E8
  lda $1A7F,x
  and #$20            ; UNCONFIRMED: the bit-5 test (BIT #$20 is as long)
  beq @plain
  here $8BCB
  lda $192B
  inc a
  bra @store

; STAND-IN: $8BD1-$8C1E are not described.

; ---- $8C1F: wrap $192D into the extent $1924; $8C3D: $192E into $1925.
at $8C1F
wrap_8C1F:
  php
  sep #$20
  rep #$10
  lda $192D
  here $8C27
  bpl @positive
  clc
  adc $1924
  bra @store
@positive:
  here $8C2F
  cmp $1924
  bcc @keep
  sec
  sbc $1924
@store:
  here $8C38
  sta $192D
@keep:
  here $8C3B
  plp
  rts

  here $8C3D
wrap_8C3D:
  php
  sep #$20
  rep #$10
  lda $192E
  bpl @positive
  clc
  adc $1925
  bra @store
@positive:
  cmp $1925
  bcc @keep
  sec
  sbc $1925
@store:
  here $8C56
  sta $192E
@keep:
  here $8C59
  plp
  rts

; ---- $8C5B: the eight bytes at $01:832F into $199D-$19A4; DB := $01.
  here $8C5B
offsets_8C5B:
  php
  phx
  phy
  rep #$30
.a16
  phk
  plb
  ldx #$199D
  ldy #$832F
  here $8C68
  lda a:$0000,y
  sta a:$0000,x
  lda a:$0002,y
  sta a:$0002,x
  lda a:$0004,y
  sta a:$0004,x
  lda a:$0006,y
  sta a:$0006,x
  here $8C80
  ply
  plx
  plp
.a8
  rts

; ---- $8C84: the step velocity: [$1928] times the direction's factor into
; $1908 (odd direction) or $190A (even).
  here $8C84
velocity_8C84:
  php
  lda $1928
  here $8C88
  sta $211B
  stz $211B
  lda #$00
  xba
  lda $19D7
  tax
  here $8C95
  lda $8CAC,x
  sta $211C
  rep #$20
.a16
  here $8C9D
  txa
  inc a
  and #$0001
  asl a
  tax
  here $8CA4
  lda $2134
  sta $1908,x
  plp
.a8
  here $8CAB
  rts
; STAND-IN: the factors of the four directions (game data).
  .byte $FF, $01, $FF, $01

; STAND-IN: $8CB0-$8DF2 (the figure of $8CB0 among them) are not described
; here.

; ---- $8DF3: wait until the request byte $1A46 is 0.
at $8DF3
wait_8DF3:
  php
  sep #$20
  rep #$10
@poll:
  here $8DF8
  lda $1A46
  bne @poll
  plp
  here $8DFE
  rts

; STAND-IN: $8DFF-$8F0D (the routines of $8E07, $8E1E, $8EA7 and $8EB9
; among them) are not described here.

; ---- $8F0E: channel 0 for the OAM low table of sprites 16-127.
at $8F0E
oam_low_8F0E:
  lda #$20
  here $8F10
  sta $2102
  stz $2103
  stz $4300
  lda #$04
  sta $4301
  ldx #$0C40
  here $8F21
  stx $4302
  stz $4304
  ldx #$01C0
  here $8F2A
  stx $4305
  rts

; ---- $8F2E: channel 0 for the high-table bytes of sprites 16-127.
  here $8F2E
oam_high_8F2E:
  lda #$02
  sta $2102
  lda #$01
  here $8F35
  sta $2103
  stz $4300
  lda #$04
  sta $4301
  ldx #$0E04
  here $8F43
  stx $4302
  stz $4304
  ldx #$001C
  here $8F4C
  stx $4305
  rts
  here $8F50

; STAND-IN: $8F50-$8FFF (the routines of $8F50, $8F6F and $8F8E among them)
; are not described here.
