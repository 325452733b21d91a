; An S-DD1 board (chip $43, maker $33). The test grows the image to 2 MiB
; and writes a compressed block at ROM offset $108000 ($D0:8000 with the
; reset bank registers) and a small routine at $C2:FC40 (NOP; RTL, called
; only when present) before loading it.
; The S-CPU then moves the block three ways into work RAM:
;   $7E:2000  DMA on channel 0 to $2180 with $4800 = $4801 = $01 (decompressed)
;   $7E:3000  the same DMA with $4800 = 0 (the raw bytes)
;   $7E:4000  4,096 reads of $D0:8000 with channel 1's source and size set
;             and $4800 = $4801 = $02 (decompressed, no DMA)
; and leaves $4801 at $7E:0100 and $A5 at $7E:0101 when done.
.p816
.smart -
.include "coproc_header.inc"
.include "native_start.inc"

.segment "CODE"
reset:
    native_start_wide
    sep #$20
    .a8
    pha
    plb
    lda f:$C2FC40               ; the watched routine, when the test placed it
    cmp #$EA
    bne :+
    jsl $C2FC40
:
    lda #$01
    sta $4800
    ldx #$2000
    jsr dma_block_to_x
    stz $4800                   ; decompression off: raw bytes
    ldx #$3000
    jsr dma_block_to_x
    ; Channel 1's source and size, snooped by the chip; no DMA starts.
    lda #$00
    sta $4312
    lda #$80
    sta $4313
    lda #$D0
    sta $4314
    lda #$00
    sta $4315
    lda #$10
    sta $4316
    lda #$02
    sta $4800
    sta $4801
    ldx #$0000
cpu_loop:
    lda f:$D08000
    sta f:$7E4000,x
    inx
    cpx #$1000
    bne cpu_loop
    lda $4801
    sta f:$7E0100
    lda #$A5
    sta f:$7E0101
done:
    bra done

; A 4,096-byte DMA on channel 0 from $D0:8000 to $2180, work RAM from
; $7E:X on; $4801 = $01, $4800 as the caller set it.
dma_block_to_x:
    lda #$01
    sta $4801
    stx $2181
    stz $2183
    stz $4300                   ; A to B, one register, increment
    lda #$80
    sta $4301
    ldy #$8000
    sty $4302
    lda #$D0
    sta $4304
    ldy #$1000
    sty $4305
    lda #$01
    sta $420B
    rts

nmi:
irq:
    rti

coproc_header "SDD1 DMA TEST        ", $20, $43, $0B, $00, $00, reset, nmi, irq
