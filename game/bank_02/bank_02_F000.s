; Guest code of $02:F000-$F7FF: the OAM transfer start ($F0C0), the BG2
; scroll and OBSEL load ($F0F5), the record stream step ($F1FE), the object
; sprite entry update ($F483 with $F4AB, $F583 and $F5A3), the sprite park
; ($F541) and the handler call through the jump table ($F5C3).
; Bytes marked STAND-IN are not the game's and are never compared with the
; game image.
.p816
.smart -
.segment "B02_F000"
.org $F000

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

.macro here addr
  .assert * = addr, error, "instruction off its address"
.endmacro

; ---- $F0C0: OAM address cleared, then the seven-byte block move of the DMA
; parameter block onto channel 0's registers.
.a8
.i8
at $F0C0
oam_transfer_F0C0:
  phx
  phy
  php
  rep #$30
.a16
.i16
  here $F0C5
  stz a:$2102
  here $F0C8
  ldx #$F0EE
  ldy #$4300
  lda #$0006
  here $F0D1
; STAND-IN: the rest of the transfer start. The block move has no native
; form, so everything from here runs in the interpreter.
  mvn #$02, #$00
  plp
.a8
.i8
  ply
  plx
  rts

; STAND-IN: the DMA parameter block (game data).
at $F0EE
  .byte $00, $04, $00, $0C, $7E, $20, $02

; ---- $F0F5: DB = PB, D = $0A00; with the enable byte set, BG2's scroll
; registers and OBSEL from the display work area.
.a8
.i16
  here $F0F5
display_F0F5:
  phk
  plb
  php
  sep #$30
.i8
  pea $0A00
  pld
  here $F0FE
  lda a:$0AE2
  beq @done
  here $F103
  lda z:$F1
  sta a:$210F
  stz a:$210F
  here $F10B
  lda z:$F3
  sta a:$2110
  stz a:$2110
  here $F113
  ldx z:$F0
  lda a:$F11D,x
  sta a:$2101
@done:
  here $F11B
  plp
.i16
  rtl

; STAND-IN: the OBSEL table (game data) and the code of the interpreter-only
; row $F120, a bare return.
  here $F11D
  .byte $02, $63, $A3
  here $F120
  rts

; ---- $F1FE: one step of the object's record stream: the two bytes at
; $0B:EB4C + offset into the object arrays, the count from the first byte,
; and the offset two further on.
.a8
.i8
at $F1FE
stream_F1FE:
  phx
  phy
  php
  sep #$20
  rep #$10
.i16
  here $F205
  lda f:$7EC3E0,x
  xba
  lda f:$7EC3C0,x
  here $F20E
  phx
  rep #$30
.a16
  tax
  sep #$20
.a8
  rep #$10
  here $F216
  lda f:$0BEB4C,x
  inx
  xba
  here $F21C
  lda f:$0BEB4C,x
  inx
  txy
  here $F222
  plx
  sta f:$7EC420,x
  xba
  sta f:$7EC400,x
  bpl @plain
  cmp #$FF
  bne @counted
  here $F232
  lda #$00
  sta f:$7EC360,x
  lda #$0A
  sta f:$7EC380,x
  bra @offset
@counted:
  here $F240
  and #$7F
  sta f:$7EC380,x
  lda #$00
  sta f:$7EC360,x
  bra @offset
@plain:
  here $F24E
  lda #$00
  sta f:$7EC380,x
  sta f:$7EC360,x
@offset:
  here $F258
  rep #$30
.a16
  tya
  sep #$20
.a8
  rep #$10
  here $F25F
  sta f:$7EC3C0,x
  xba
  sta f:$7EC3E0,x
  here $F268
  lda f:$7EC400,x
  here $F26C
  plp
.i8
  ply
  plx
  here $F26F
  rts

; STAND-IN: the code of the interpreter-only row $F410, a bare return.
at $F410
  rts

; ---- $F483: the object's sprite from the object sprite table (flag bit 6)
; or parked, then the high-table bits of its slot.
.a8
.i8
at $F483
sprite_F483:
  pha
  php
  sep #$30
  here $F487
  lda f:$7EC240,x
  bit #$40
  beq @park
  here $F48F
  jsr sprite_entry_F4AB
  bra @high
@park:
  here $F494
  jsr park_F541
  jsr high_and_F5A3
  bra @done
@high:
  here $F49C
  bit #$20
  beq @set
  here $F4A0
  jsr high_and_F5A3
  bra @done
@set:
  here $F4A5
  jsr high_or_F583
@done:
  here $F4A8
  plp
  pla
  rts

; ---- $F4AB: the four bytes of entry n of the OAM shadow buffer from the
; object sprite table, and entry n's bits in the high table masked.
  here $F4AB
sprite_entry_F4AB:
  pha
  phy
  php
  here $F4AE
  lda f:$7EC260,x
  pha
  phx
  lsr a
  lsr a
  tax
  here $F4B7
  lda $02,s
  and #$03
  tay
  here $F4BC
  lda a:$F53D,y
  and a:$0E00,x
  sta a:$0E00,x
  here $F4C5
  plx
  pla
  rep #$30
.a16
.i16
  and #$00FF
  asl a
  asl a
  tay
  sep #$20
.a8
  rep #$10
  here $F4D3
  lda f:$7EC280,x
  sta a:$0C00,y
  lda f:$7EC2A0,x
  sta a:$0C01,y
  here $F4E1
  lda f:$7EC300,x
  asl a
  asl a
  asl a
  ora f:$7EC320,x
  sec
  rol a
  sta a:$0C03,y
  here $F4F1
  lda f:$7EC240,x
  and #$20
  bne @pairs
  lda a:$0AF0
  beq @tile
  cmp #$01
  beq @layout1
  bra @layout
@tile:
  here $F504
  clc
  adc f:$7EC2C0,x
  sta a:$0C02,y
  here $F50C
  plp
.i8
  ply
  pla
  rts
.i16
@pairs:
  here $F510
  lda f:$7EC2E0,x
  asl a
  ora f:$7EC2E0,x
  and #$F7
  bra @tile
@layout:
  here $F51D
  lda f:$7EC2E0,x
  asl a
  asl a
  ora f:$7EC2E0,x
  and #$33
  asl a
  bra @tile
@layout1:
  here $F52C
  lda f:$7EC2E0,x
  asl a
  asl a
  asl a
  ora f:$7EC2E0,x
  and #$11
  asl a
  asl a
  bra @tile

; STAND-IN: the high-table masks of $F4AB (game data).
  here $F53D
  .byte $FC, $F3, $CF, $3F

; ---- $F541: the object's sprite parked: mask bits set in its high-table
; byte, its low-table entry moved off the screen.
.i8
  here $F541
park_F541:
  pha
  phy
  php
  here $F544
  lda f:$7EC260,x
  pha
  phx
  lsr a
  lsr a
  tax
  here $F54D
  lda $02,s
  and #$03
  tay
  here $F552
  lda a:$F57F,y
  ora a:$0E00,x
  sta a:$0E00,x
  here $F55B
  plx
  pla
  rep #$30
.a16
.i16
  and #$00FF
  asl a
  asl a
  tay
  here $F565
  sep #$20
.a8
  rep #$10
  lda #$80
  here $F56B
  sta a:$0C00,y
  lda #$FF
  sta a:$0C01,y
  sta a:$0C02,y
  lda #$00
  here $F578
  sta a:$0C03,y
  plp
.i8
  ply
  pla
  here $F57E
  rts

; STAND-IN: the park masks (game data).
  here $F57F
  .byte $01, $04, $10, $40

; ---- $F583: entry n's high-table bits set from the mask table.
  here $F583
high_or_F583:
  pha
  phx
  phy
  here $F586
  lda f:$7EC260,x
  pha
  lsr a
  lsr a
  tax
  pla
  and #$03
  tay
  here $F592
  lda a:$0E00,x
  ora a:$F59F,y
  sta a:$0E00,x
  here $F59B
  ply
  plx
  pla
  rts

; STAND-IN: the masks of $F583 (game data).
  here $F59F
  .byte $02, $08, $20, $80

; ---- $F5A3: entry n's high-table bits kept under the mask table.
  here $F5A3
high_and_F5A3:
  pha
  phx
  phy
  here $F5A6
  lda f:$7EC260,x
  pha
  lsr a
  lsr a
  tax
  pla
  and #$03
  tay
  here $F5B2
  lda a:$0E00,x
  and a:$F5BF,y
  sta a:$0E00,x
  here $F5BB
  ply
  plx
  pla
  rts

; STAND-IN: the masks of $F5A3 (game data).
  here $F5BF
  .byte $FD, $F7, $DF, $7F

; ---- $F5C3: with the enable byte set and a handler number k that passes
; the sign test of k - 3, handler k of the table at $F5DB through the
; jump-table call.
  here $F5C3
handlers_F5C3:
  php
  sep #$30
  here $F5C6
  lda a:$0AE2
  beq @done
  lda a:$0AEE
  cmp #$03
  bpl @done
  here $F5D2
  pea $F5DB
  jsl $0097BE
@done:
  here $F5D9
  plp
  rts

; STAND-IN: the handler table (game data): every entry names one stand-in
; handler, a bare return.
  here $F5DB
.repeat 256
  .word $F7DB
.endrepeat
  here $F7DB
  rts
