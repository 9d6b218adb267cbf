generated case
seed 555
test
  interpolation  snapshots  stations
R1     2       2       2       0
  dt theta report mindepth weight flowlimit
R2 2.000   0.500  20.000  0.0010   0.500  10.000
  cover timeunit control boundary
R3     0       2       0       3
  rainfactor dikecoef variogram loss wet
R4  1.00  1.0000  0.0500  1.0000  0.0100
  variant rainmode output rough krig idx coord source
R5     0       4       0       1       1       0       1       0
  xman nt start end slope ground
R60.0350       1    0.00   19.37   50.00   20.00
  stationvariant river inner
R7     1       1       1
  pumpstep pumps solverlimit factor
R8   193       0       1    1.00
  fc f0 k s factor
R9  1.00   5.000   0.0013600.000   0.000
snapshot times
----
SN   2.4     7.7
output stations
----
ST     4       6        0.0000        0.0000   1.000
       7       7        0.0000        0.0000   1.000
halving time
----
HT   9.6
