15.0
dikes.lst
breaks.tab
0.0
6.0
10.0
4.0
0.0
