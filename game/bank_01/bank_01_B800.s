; Guest code of $01:B800-$BFFF as far as it is reconstructed: the sound
; requests ($B817, $B8C6, $B8DC, $BA92), the block copy ($B829) and job 1
; ($B8B4), the two-object step sequences ($B9C1, $BA71) and
; their pieces ($B9FE, $BA3B, $B9EB), the handlers of the argument byte $19EE
; ($BAA7 with the sound-effect request service $BAAD it runs into, $BB54, $BC1B,
; $BE93), the byte stores ($BABF, $BACA), the map patch event ($BAD7), the
; metatile copy list entry ($BAE7), the object frame redraw ($BAFA), the
; object step routines ($BB96,
; $BF56, $BFA6, and the lone RTS $BF55), the allocation and release entries
; for the owner id in $19EE ($BEB2, $BEBA), the pose-$3E command ($BEEC) and
; the event object's high-table byte ($BF01, $BF1D).
; Bytes marked STAND-IN are not the game's and are never compared with the
; game image; the routines of other units stand there as a lone RTS so that
; the interpreter returns from them.
.p816
.smart -
.segment "B01_B800"
.org $B800

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

.macro here addr
  .assert * = addr, error, "instruction off its address"
.endmacro


; ---- $B817: the direct command $F5 with the parameter 3, kept in $19F6;
; returns with M=1.
at $B817
.a8
.i16
sound_B817:
  sep #$20
  rep #$10
  here $B81B
  lda #$03
  sta $19F6
  sta $050B
  here $B823
  lda #$F5
  sta $050A
  here $B828
  rts

; ---- $B829: the eight words at $07:DB14 to $7F:C508.
at $B829
.a16
.i16
copy_B829:
  phb
  ldx #$02F0
  ldy #$C508
  here $B830
  pea $7F00
  plb
  plb
  here $B835
  lda #$0008
@word:
  here $B838
  pha
  lda f:$07D824,x
  sta a:$0000,y
  here $B840
  inx
  inx
  iny
  iny
  pla
  dec a
  here $B846
  bne @word
  plb
  rts
.a8
at $B84A
  rts  ; STAND-IN: interpreter only

; ---- $B8B4: frame job 1, posted once the job byte is free, and waited for.
at $B8B4
job1_B8B4:
  php
  sep #$20
  rep #$10
  here $B8B9
  jsr $8DF3
  lda #$01
  sta $1A46
  here $B8C1
  jsr $8DF3
  plp
  rts

; ---- $B8C6: the direct command $81 with the parameter $80, then $D6BD with
; A = $14; the caller's status given back.
at $B8C6
sound_B8C6:
  php
  sep #$20
  rep #$10
  here $B8CB
  lda #$80
  sta $050B
  lda #$81
  sta $050A
  here $B8D5
  lda #$14
  jsr $D6BD
  here $B8DA
  plp
  rts

; ---- $B8DC: request again the previous command-1 number ([$0609]).
.a16
sound_B8DC:
  here $B8DC
  lda $0609
  sta $19EE
  here $B8E2
  jmp sound_BA92
.a8
at $B8E5
  rts  ; STAND-IN: interpreter only
at $B90D
  rts  ; STAND-IN: interpreter only
at $B935
  rts  ; STAND-IN: interpreter only
at $B95D
  rts  ; STAND-IN: interpreter only
at $B985
  rts  ; STAND-IN: interpreter only
at $B994
  rts  ; STAND-IN: interpreter only
at $B9A3
  rts  ; STAND-IN: interpreter only
at $B9B2
  rts  ; STAND-IN: interpreter only

; ---- $B9C1: the objects of owner ids 0 and 1 walk 12 steps in direction 0
; and 4 in direction 1; then owner id 0 turns to direction 2.
at $B9C1
.a8
.i16
walk_B9C1:
  sep #$20
  rep #$10
  here $B9C5
  jsr $D120
  bcc @done
  stz $192B
  ldy #$000C
  here $B9D0
  jsr step_both_B9FE
  lda #$01
  sta $192B
  ldy #$0004
  here $B9DB
  jsr step_both_B9FE
  jsr restore_B9EB
  here $B9E1
  ldx #$4420
  stx $19EE
  here $B9E7
  jsr turn_BC1B
@done:
  here $B9EA
  rts

; ---- $B9EB: the saved state bytes [$1938] and [$193C] back into the two
; objects' slots.
restore_B9EB:
  here $B9EB
  ldx $1935
  lda $1938
  sta $1A72,x
  here $B9F4
  ldx $1939
  lda $193C
  sta $1A72,x
  here $B9FD
  rts

; ---- $B9FE: the first step of both objects in direction [$192B], then Y
; steps in all through $BA3B.
step_both_B9FE:
  here $B9FE
  phy
  ldx $1935
  lda #$10
  sta $1A72,x
  sta $193D
  here $BA0A
  lda $1A80,x
  and #$CF
  sta $1A80,x
  here $BA12
  lda $192B
  asl a
  asl a
  asl a
  asl a
  ora $1A80,x
  sta $1A80,x
  here $BA1F
  jsr $CC82
  ldx $1939
  lda $192B
  ora #$90
  sta $1A72,x
  sta $193E
  here $BA30
  jsr $CC82
  ply
  ldx $1935
  here $BA37
  jsr wait_BA3B
  rts

; ---- $BA3B: wait for the watched slot's step, then start the next step of
; both objects, until Y steps are done.
wait_BA3B:
  here $BA3B
  phy
  inc $19F7
@pass:
  here $BA3F
  phx
  php
  jsr $CAED
  here $BA44
  jsr $82D0
  plp
  plx
  here $BA49
  lda $1A72,x
  bne @pass
  ply
  dey
  here $BA50
  beq @done
  phy
  ldx $1935
  lda $193D
  sta $1A72,x
  here $BA5C
  jsr $CC82
  ldx $1939
  lda $193E
  sta $1A72,x
  here $BA68
  jsr $CC82
  inc $19F7
  here $BA6E
  bra @pass
@done:
  here $BA70
  rts

; ---- $BA71: the objects of owner ids 0 and 1 walk 3 steps in direction 1
; and 2 in direction 0.
walk_BA71:
  here $BA71
  sep #$20
  rep #$10
  here $BA75
  jsr $D120
  bcc @done
  lda #$01
  sta $192B
  ldy #$0003
  here $BA82
  jsr step_both_B9FE
  stz $192B
  ldy #$0002
  here $BA8B
  jsr step_both_B9FE
  jsr restore_B9EB
@done:
  here $BA91
  rts

; ---- $BA92: the command-1 request [$19EE] AND $1F with the parameters $08
; and $0F; the caller's status given back.
at $BA92
.a16
sound_BA92:
  lda #$0F08
  sta $0501
  here $BA98
  php
  sep #$20
  rep #$10
.a8
  here $BA9D
  lda $19EE
  and #$1F
  sta $0500
  here $BAA5
  plp
  rts

; ---- $BAA7: the sound-effect request for the effect number [$19EE]; runs on
; into $BAAD.
at $BAA7
.a16
effect_BAA7:
  lda $19EE
  and #$00FF
; ---- $BAAD: post sound-effect request A (parameters $0F, $88); every
; register and flag but N and Z given back.
effect_BAAD:
  here $BAAD
  phx
  php
  sep #$20
  rep #$10
.a8
  here $BAB3
  ldx #$880F
  stx $0506
  sta $0505
  here $BABC
  plp
  plx
  here $BABE
  rts

; ---- $BABF: $1915 := [$19EE]; returns with M=1.
at $BABF
param_BABF:
  sep #$20
  rep #$10
  here $BAC3
  lda $19EE
  sta $1915
  here $BAC9
  rts

; ---- $BACA: $0E88 := [$19EE], the caller's status given back.
param_BACA:
  here $BACA
  php
  sep #$20
  rep #$10
  here $BACF
  lda $19EE
  sta $0E88
  here $BAD5
  plp
  rts

; ---- $BAD7: the patch [$19EE] with the kind byte $22, then the redraw.
at $BAD7
.a16
.i16
patch_BAD7:
  here $BAD7
  sep #$20
.a8
  here $BAD9
  rep #$10
  here $BADB
  lda #$22
  here $BADD
  sta $19EF
  here $BAE0
  jsr $B73C
  here $BAE3
  jsr $C6A1
  here $BAE6
  rts

; ---- $BAE7: $19EF := $23, the metatile copy list of [$19EE] applied
; ($B743), the field redrawn ($C6A1).
at $BAE7
.a16
.i16
metatiles_BAE7:
  here $BAE7
  lda $19EE
  and #$00FF
  ora #$2300
  sta $19EE
  here $BAF3
  jsr $B743
  here $BAF6
  jsr $C6A1
  here $BAF9
  rts

; ---- $BAFA: redraw the object slot whose owner id is [$19EE]: direction
; bits 4-5 of byte 14 := 1, the sprite words from frame 1 of its pose
; ($AE8A), copied into bytes 2-3 of its four OAM-buffer entries. Without such
; a slot it returns with M=1 and changes nothing.
redraw_BAFA:
  here $BAFA
  sep #$20
  rep #$10
.a8
  here $BAFE
  lda $19EE
  here $BB01
  jsr $B1EB
  here $BB04
  bcc @none
  here $BB06
  sta $192D
  here $BB09
  lda $1A80,x
  and #$CF
  ora #$10
  sta $1A80,x
  here $BB13
  lda $1A82,x
  rep #$30
.a16
  and #$00FF
  asl a
  here $BB1C
  phx
  tax
  lda f:$00FDCA,x
  clc
  adc #$0008
  tay
  plx
  here $BB28
  jsr $AE8A
  here $BB2B
  lda $192D
  and #$00FF
  asl a
  asl a
  phx
  tax
  lda $01A63A,x
  tay
  plx
  here $BB3B
  lda $1A73,x
  sta $0C02,y
  lda $1A75,x
  sta $0C06,y
  lda $1A77,x
  sta $0C0A,y
  lda $1A79,x
  sta $0C0E,y
@none:
  here $BB53
  rts
.a8

; ---- $BB54: $1916 := [$19EE] AND $1F (bits 5-7 cleared first).
at $BB54
.a8
field_byte_BB54:
  sep #$20
  rep #$10
  here $BB58
  lda $1916
  and #$E0
  sta $1916
  here $BB60
  lda $19EE
  and #$1F
  sta $1916
  here $BB68
  rts
at $BB69
  rts  ; STAND-IN: interpreter only

; ---- $BB96: turn the object of $19EE's owner id to direction [$19EF] AND 3
; and walk it [$19EE] >> 4 steps, waiting for each.
at $BB96
walk_BB96:
  sep #$20
  rep #$10
  here $BB9A
  jsr $CF9E
  bcc @done
  here $BB9F
  lda $1A72,x
  pha
  here $BBA3
  lda #$10
  sta $1A72,x
  here $BBA8
  lda $1A80,x
  and #$CF
  sta $1A80,x
  here $BBB0
  lda $19EF
  and #$03
  sta $192B
  asl a
  asl a
  asl a
  asl a
  ora $1A80,x
  sta $1A80,x
  here $BBC2
  jsr $CC82
  lda #$00
  xba
  lda $19EE
  lsr a
  lsr a
  lsr a
  lsr a
  tay
  phy
@pass:
  here $BBD1
  phx
  php
  jsr $CAED
  here $BBD6
  jsr $82D0
  plp
  plx
  lda $1A72,x
  bne @pass
  here $BBE0
  ply
  dey
  beq @restore
  here $BBE4
  phy
  lda #$10
  sta $1A72,x
  jsr $CC82
  bra @pass
@restore:
  here $BBEF
  pla
  sta $1A72,x
@done:
  here $BBF3
  rts
at $BBF4
  rts  ; STAND-IN: interpreter only

; ---- $BC1B: turn the object of $19EE's owner id to direction bits 4-5 of
; [$19EE] and redraw it.
at $BC1B
turn_BC1B:
  sep #$20
  rep #$10
  here $BC1F
  jsr $CF9E
  bcc @done
  sta $192B
  here $BC27
  lda $19EE
  lsr a
  lsr a
  lsr a
  lsr a
  sta $192C
  here $BC31
  jsr $8AE5
@done:
  here $BC34
  rts
at $BC35
  rts  ; STAND-IN: interpreter only
at $BC69
  rts  ; STAND-IN: interpreter only
at $BCDC
  rts  ; STAND-IN: interpreter only
at $BD1D
  rts  ; STAND-IN: interpreter only
at $BD63
  rts  ; STAND-IN: interpreter only
at $BD9E
  rts  ; STAND-IN: interpreter only
at $BDC9
  rts  ; STAND-IN: interpreter only
at $BDD2
  rts  ; STAND-IN: interpreter only
at $BDDB
  rts  ; STAND-IN: interpreter only
at $BDF4
  rts  ; STAND-IN: interpreter only
at $BE29
  rts  ; STAND-IN: interpreter only
at $BE68
  rts  ; STAND-IN: interpreter only

; ---- $BE93: the step speed class (bits 6-7 of slot byte 14) of $19EE's
; owner id := bits 4-5 of [$19EE].
at $BE93
speed_BE93:
  sep #$20
  rep #$10
  here $BE97
  jsr $CF9E
  bcc @done
  here $BE9C
  lda $1A80,x
  and #$3F
  sta $1A80,x
  here $BEA4
  lda $19EE
  and #$30
  asl a
  asl a
  ora $1A80,x
  sta $1A80,x
@done:
  here $BEB1
  rts

; ---- $BEB2: allocate a slot for $19EE's owner id, in any accumulator width.
at $BEB2
allocate_BEB2:
  sep #$20
  rep #$10
.a8
.i16
  here $BEB6
  jsr $B169
  rts

; ---- $BEBA: release the slot of $19EE's owner id.
release_BEBA:
  here $BEBA
  sep #$20
  rep #$10
  here $BEBE
  jsr $B1AE
  rts

at $BEC2
  rts  ; STAND-IN: interpreter only
at $BEDC
  rts  ; STAND-IN: interpreter only

; ---- $BEEC: pose $3E for the object of $19EE's owner id. Without a slot the
; RTS pulls the pushed status byte as part of its return address.
at $BEEC
pose_BEEC:
  php
  sep #$20
  rep #$10
  here $BEF1
  jsr $CF9E
  bcc @none
  sta $19E7
  here $BEF9
  plp
.a16
  lda #$003E
  here $BEFD
  jsr $CACF
@none:
  here $BF00
  rts
.a8


; ---- $BF01, $BF1D: the high-table byte of the slot of $19EE's owner id :=
; $00 or $55. Without a slot the RTS pulls the pushed status byte as part of
; its return address.
at $BF01
high_BF01:
  php
  sep #$20
  rep #$10
  here $BF06
  jsr $CF9E
  bcc @none
  here $BF0B
  plp
.a16
  and #$00FF
  asl a
  asl a
  tay
  here $BF12
  ldx $A63C,y
  sep #$20
  rep #$10
.a8
  here $BF19
  stz $0C00,x
@none:
  here $BF1C
  rts

high_BF1D:
  here $BF1D
  php
  sep #$20
  rep #$10
  here $BF22
  jsr $CF9E
  bcc @none
  here $BF27
  plp
.a16
  and #$00FF
  asl a
  asl a
  tay
  here $BF2E
  ldx $A63C,y
  sep #$20
  rep #$10
.a8
  here $BF35
  lda #$55
  sta $0C00,x
@none:
  here $BF3A
  rts
at $BF3B
  rts  ; STAND-IN: interpreter only

; ---- $BF55: a lone RTS.
at $BF55
  rts

; ---- $BF56: walk the object of $19EE's owner id [$19EE] >> 4 steps in
; direction ([$19EF] + 1) AND 3, keeping the way it faces.
walk_BF56:
  here $BF56
  sep #$20
  rep #$10
  here $BF5A
  jsr $CF9E
  bcc @done
  here $BF5F
  lda $1A72,x
  pha
  here $BF63
  lda $19EF
  inc a
  and #$03
  sta $192B
  ora #$90
  sta $1A72,x
  here $BF71
  jsr $CC82
  lda #$00
  xba
  lda $19EE
  lsr a
  lsr a
  lsr a
  lsr a
  tay
  phy
@pass:
  here $BF80
  phx
  php
  jsr $CAED
  here $BF85
  jsr $82D0
  plp
  plx
  lda $1A72,x
  bne @pass
  here $BF8F
  ply
  dey
  beq @restore
  here $BF93
  phy
  lda $192B
  ora #$90
  sta $1A72,x
  jsr $CC82
  bra @pass
@restore:
  here $BFA1
  pla
  sta $1A72,x
@done:
  here $BFA5
  rts

; ---- $BFA6: as $BF56, with the object shown in pose $3E while it walks.
; Its last store's operand and its RTS lie in the next window's listing
; (bank_01_C000.s).
walk_BFA6:
  here $BFA6
  sep #$20
  rep #$10
  here $BFAA
  jsr $CF9E
  bcc walk_BFA6_done
  here $BFAF
  lda $1A72,x
  pha
  lda $1A82,x
  pha
  here $BFB7
  lda #$3E
  sta $1A82,x
  here $BFBC
  lda $19EF
  inc a
  and #$03
  sta $192B
  ora #$90
  sta $1A72,x
  here $BFCA
  jsr $CC82
  lda #$00
  xba
  lda $19EE
  lsr a
  lsr a
  lsr a
  lsr a
  tay
  phy
@pass:
  here $BFD9
  phx
  php
  jsr $CAED
  here $BFDE
  jsr $82D0
  plp
  plx
  lda $1A72,x
  bne @pass
  here $BFE8
  ply
  dey
  beq @restore
  here $BFEC
  phy
  lda $192B
  ora #$90
  sta $1A72,x
  jsr $CC82
  bra @pass
@restore:
  here $BFFA
  pla
  sta $1A82,x
  here $BFFE
  pla
  ; STA $1A72,X: the opcode here, its operand at $C000-$C001.
  .byte $9D
  here $C000

; The RTS of $BFA6 in the next window ($C002).
walk_BFA6_done = $C002
