; A Cx4 program end to end. The S-CPU writes the 8 24-bit vectors
; (x, y) = (k, 2k), k = 1..8, to data RAM $000-$02F, points the chip at the
; HG51B program below (program ROM base `hg_origin`, page 0), starts it at
; PC 0 through $7F4F and waits for its IRQ. The chip stores each squared
; length x*x + y*y = 5k*k as 24 bits at $100 + 3(k - 1) and the data-ROM
; reciprocal entry k ($800000 / k) at $200 + 3(k - 1), and stops. The IRQ
; handler acknowledges the chip ($7F51) and marks $7E:0010; the S-CPU then
; copies $6000-$62FF to $7E:1000-$12FF.
;
; The chip executes 365 instructions: 5 before `loop`, 44 in each of the 8
; passes of the loop (up to and including the jz), 7 jumps back, the stop.
.p816
.smart -
.include "coproc_header.inc"
.include "hg51b.inc"

DONE = $0010
COPY = $1000

.segment "CODE"
reset:
    sei
    clc
    xce
    rep #$38
    .a16
    .i16
    ldx #$01FF
    txs
    lda #$0000
    tcd
    sep #$20
    .a8
    pha
    plb
    stz DONE
    ldx #$0000
vectors_in:
    lda vectors,x
    sta $6000,x
    inx
    cpx #48
    bne vectors_in
    lda #<hg_origin             ; program ROM base
    sta $7F49
    lda #>hg_origin
    sta $7F4A
    lda #^hg_origin
    sta $7F4B
    stz $7F4D                   ; program page 0
    stz $7F4E
    lda #$80
    sta $4200                   ; NMI
    cli
    stz $7F4F                   ; start at PC 0
wait_irq:
    wai
    lda DONE
    beq wait_irq
    rep #$20
    .a16
    ldx #$0000
copy:
    lda $6000,x
    sta COPY,x
    inx
    inx
    cpx #$0300
    bne copy
    sep #$20
    .a8
done:
    wai
    bra done

irq:
    rep #$30
    pha
    sep #$20
    .a8
    lda #$01
    sta $7F51                   ; clears the chip's interrupt line
    sta DONE
    rep #$20
    .a16
    pla
    rti

nmi:
    rep #$30
    pha
    sep #$20
    .a8
    lda $4210
    rep #$20
    .a16
    pla
    rti

vectors:
.repeat 8, i
    .faraddr i + 1, 2 * (i + 1)
.endrepeat

    .res $1000 - (* - reset), $EA

; ---- the HG51B program, at $00:9000 ----
; R0 the vectors' offset, R1 the results' offset, R2 k.
hg_origin:
    hg_ldai 0
    hg_sta HG_R0
    hg_sta HG_R1
    hg_ldai 1
    hg_sta HG_R2
loop:
    hg_lda HG_R0
    hg_sta HG_DPR
    hg_ldramd 0, 0              ; RAM data = x
    hg_ldramd 1, 1
    hg_ldramd 2, 2
    hg_lda HG_RAMDATA
    hg_mul HG_RAMDATA           ; product = x * x
    hg_lda HG_PRODLO
    hg_sta HG_R4
    hg_ldramd 0, 3              ; RAM data = y
    hg_ldramd 1, 4
    hg_ldramd 2, 5
    hg_lda HG_RAMDATA
    hg_mul HG_RAMDATA
    hg_lda HG_PRODLO
    hg_add 0, HG_R4             ; A = y * y + x * x
    hg_sta HG_RAMDATA
    hg_lda HG_R1
    hg_add 0, HG_K14            ; + $100
    hg_sta HG_DPR
    hg_stramd 0, 0
    hg_stramd 1, 1
    hg_stramd 2, 2
    hg_lda HG_R2
    hg_rdrom                    ; ROM data = data ROM[k]
    hg_lda HG_ROMDATA
    hg_sta HG_RAMDATA
    hg_lda HG_DPR
    hg_add 0, HG_K14            ; $200 + 3(k - 1)
    hg_sta HG_DPR
    hg_stramd 0, 0
    hg_stramd 1, 1
    hg_stramd 2, 2
    hg_lda HG_R0
    hg_addi 0, 6
    hg_sta HG_R0
    hg_lda HG_R1
    hg_addi 0, 3
    hg_sta HG_R1
    hg_lda HG_R2
    hg_addi 0, 1
    hg_sta HG_R2
    hg_cmpi 0, 9                ; Z once k has passed 8
    hg_jz finish
    hg_jmp loop
finish:
    hg_stop

coproc_header "CX4 PROGRAM TEST     ", $20, $F3, $05, $00, $10, reset, nmi, irq
