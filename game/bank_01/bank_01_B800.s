; Guest code of $01:B800-$BFFF as far as it is reconstructed: the
; allocation and release entries for the owner id in $19EE ($BEB2, $BEBA)
; and the pose-$3E command ($BEEC).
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

at $B817
  rts  ; STAND-IN: an entry of another unit
at $B829
  rts  ; STAND-IN: an entry of another unit
at $B84A
  rts  ; STAND-IN: interpreter only
at $B8B4
  rts  ; STAND-IN: an entry of another unit
at $B8C6
  rts  ; STAND-IN: an entry of another unit
at $B8DC
  rts  ; STAND-IN: an entry of another unit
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
at $B9C1
  rts  ; STAND-IN: an entry of another unit
at $B9EB
  rts  ; STAND-IN: an entry of another unit
at $B9FE
  rts  ; STAND-IN: an entry of another unit
at $BA3B
  rts  ; STAND-IN: an entry of another unit
at $BA71
  rts  ; STAND-IN: an entry of another unit
at $BA92
  rts  ; STAND-IN: an entry of another unit
at $BAA7
  rts  ; STAND-IN: an entry of another unit
at $BAAD
  rts  ; STAND-IN: an entry of another unit
at $BABF
  rts  ; STAND-IN: an entry of another unit
at $BACA
  rts  ; STAND-IN: an entry of another unit
at $BAD7
  rts  ; STAND-IN: an entry of another unit
at $BAE7
  rts  ; STAND-IN: an entry of another unit
at $BAFA
  rts  ; STAND-IN: an entry of another unit
at $BB54
  rts  ; STAND-IN: an entry of another unit
at $BB69
  rts  ; STAND-IN: interpreter only
at $BB96
  rts  ; STAND-IN: an entry of another unit
at $BBF4
  rts  ; STAND-IN: interpreter only
at $BC1B
  rts  ; STAND-IN: an entry of another unit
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
at $BE93
  rts  ; STAND-IN: an entry of another unit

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

at $BF01
  rts  ; STAND-IN: an entry of another unit
at $BF1D
  rts  ; STAND-IN: an entry of another unit
at $BF3B
  rts  ; STAND-IN: interpreter only
at $BF55
  rts  ; STAND-IN: an entry of another unit
at $BF56
  rts  ; STAND-IN: an entry of another unit
at $BFA6
  rts  ; STAND-IN: an entry of another unit
