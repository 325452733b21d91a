; The auto-joypad word as coloured squares: the NMI handler waits for the
; auto read, then writes row 4 of the BG1 map: for each bit of JOY1 from
; bit 15 down, a green square (tile 2) when set, a red one (tile 1) when
; clear, every other column.
.p816
.smart -
.include "fd_common.inc"

.segment "CODE"
reset:
    boot_native
    upload_palette
    hide_sprites
    wr $2115, $80
    ldx #$1000
    stx $2116
    dma0 $01, $18, bar_tiles, 4096
    ldx #$0000
    stx $2116
    dma0 $09, $18, zero, 2048   ; clear the map (fixed source)
    bars_layer
    wr $2100, $0F
    wr $4200, $81               ; NMI and auto-joypad on
main:
    wai
    bra main

nmi:
    sep #$20
    .a8
:   lda $4212
    lsr
    bcs :-                      ; auto read still busy
    rep #$30
    .a16
    lda $4218
    sta SCRATCH
    ldx #$0080                  ; map row 4
    stx $2116
    ldy #16
@bit:
    lda #$0001
    asl SCRATCH
    bcc @off
    lda #$0002
@off:
    sta $2118
    stz $2118
    dey
    bne @bit
    inc NMI_COUNT
    sep #$20
    .a8
    rti

irq:
    rti

.segment "RODATA"
zero:
    .word 0
.segment "CODE"

bar_data
lorom_header "FD JOYPAD TEST       ", reset, nmi, irq
