; STAND-IN data: the script table at $03:D5E5 (one script address per
; script number). The game's own table comes from the user's image.
.p816
.segment "B03_D000"
.org $D000
  .res $D5E5 - *, $FF
  .word $8000, $8100, $8200, $8300, $8400, $8500, $8600, $8700
