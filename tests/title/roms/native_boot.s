; Boots the game listing's image into a row of calls to recompiled entries
; of several units, each result stored in work RAM at $1D00-$1E7F, then
; waits on WAI for good. NMI and IRQ stay off, so every instruction runs in
; the scheduled runs of the frame driver.
;   $1E00 word, $1E02 word  $00:96B3 software multiply $1234 x $0567 ($9E, $A0)
;   $1E04 word              $00:971E hardware multiply $12 x $34 (yields at its STA $4203)
;   $1E06 word, $1E08 byte  $00:9B8A script selection n = 5 ($17, $19)
;   $1E0A, $1E0B            $00:B908 at M1X0: $0505 and P after its PLP
;   $1E0C, $1E0D            $00:B912 at M0X0: $0505 and P after its PLP
;   $1E0E word              $00:951C condition code of the record pair
;   $1E10                   P after $01:8320 (which returns with M = 1)
;   $1E11                   P after $02:D0FE (its PLP gives P back)
;   $1D00-$1D3F             $00:9891 word copy of $1C00-$1C3F
;   $1E7F                   $A5 once every call returned
.p816
.smart -

.segment "BOOT"
reset:
  sei
  clc
  xce
  rep #$30
.a16
.i16
  ldx #$01FF
  txs
  lda #$0000
  tcd
  sep #$20
.a8
  lda #$80
  sta $2100             ; forced blank: the picture does not matter
  stz $4200             ; no NMI, no IRQ, no auto-joypad read
  lda #$7E
  pha
  plb                   ; DB = $7E
  rep #$30
.a16

  ; Software multiply: $009E/$00A0 = $0098 x $009C.
  lda #$1234
  sta $98
  lda #$0567
  sta $9C
  jsl $0096B3
  lda $9E
  sta a:$1E00
  lda $A0
  sta a:$1E02

  ; Word copy $1C00-$1C3F -> $1D00-$1D3F (DB:X -> DB:Y).
  ldx #$003E
@pattern:
  txa
  eor #$A55A
  sta a:$1C00,x
  dex
  dex
  bpl @pattern
  ldx #$1C00
  ldy #$1D00
  jsr $9891

  ; Script selection n = 5: $17-$19 from the word at $03:D5E5 + 10.
  lda #$0005
  sta $20
  jsr $9B8A
  lda $17
  sta a:$1E06
  sep #$20
.a8
  lda $19
  sta a:$1E08

  ; $B908 with an 8-bit A on arrival (M1X0), then $B912 at M0X0: both
  ; store to DB:$0505 and give P back with their PLP.
  sep #$20
  rep #$10
  jsr $B908
  php
  lda a:$0505
  sta a:$1E0A
  pla
  sta a:$1E0B
  rep #$30
.a16
  jsr $B912
  php
  sep #$20
.a8
  lda a:$0505
  sta a:$1E0C
  pla
  sta a:$1E0D

  ; The condition code of the record pair: $102F bit 0 gives $0015.
  rep #$30
.a16
  ldx #$00FE
@clear:
  stz a:$1000,x
  dex
  dex
  bpl @clear
  lda #$0001
  sta a:$102F
  jsr $951C
  sta a:$1E0E

  ; $01:8320 with $19A5 non-zero: only its PHB/PLB and the width switch.
  sep #$20
.a8
  lda #$01
  sta a:$19A5
  rep #$30
.a16
  jsl $018320
  php
  sep #$20
.a8
  pla
  sta a:$1E10

  ; $02:D0FE resets the presentation bytes of page $0A00.
  rep #$30
.a16
  ldx #$00FE
  lda #$AAAA
@page:
  sta a:$0A00,x
  dex
  dex
  bpl @page
  jsl $02D0FE
  php
  sep #$20
.a8
  pla
  sta a:$1E11

  ; The hardware multiply yields to the interpreter at its STA $4203 with DB = $00.
  lda #$12
  sta f:$004202         ; DB is still $7E here
  pea $0000
  plb
  plb                   ; DB = $00
  lda #$34
  jsl $00971E
  nop
  nop
  nop
  nop
  rep #$20
.a16
  lda $4216
  sta $1E04             ; DB = $00: the low-RAM mirror
  sep #$20
.a8
  lda #$7E
  pha
  plb

  lda #$A5
  sta a:$1E7F
@wait:
  wai
  bra @wait

nmi:
irq:
  rti

.segment "HEADER"
  .byte "VORNHOLLOW NATIVE RUN"   ; 21 bytes
  .byte $20                       ; map mode: LoROM, SlowROM
  .byte $00                       ; cartridge type: ROM only
  .byte $09                       ; ROM size: 2^9 KiB = 512 KiB
  .byte $00                       ; SRAM size: none
  .byte $01                       ; region: North America
  .byte $00                       ; developer id
  .byte $00                       ; version
  .word $FFFF                     ; checksum complement (patched)
  .word $0000                     ; checksum (patched)

.segment "VECTORS"
  .word 0, 0                      ; $FFE0 unused
  .word irq, irq, irq, nmi        ; native COP, BRK, ABORT, NMI
  .word 0, irq                    ; native unused, IRQ
  .word 0, 0                      ; $FFF0 unused
  .word irq, 0, irq, nmi          ; emulation COP, unused, ABORT, NMI
  .word reset, irq                ; emulation RESET, IRQ/BRK
