; The field benchmark image: busy backdrop.
BUSY = 1
LAYERS = 0
SOUND = 1
.include "bench_field.inc"
