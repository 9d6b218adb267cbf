10.0
dikes.lst
breaks.tab
0.0
4.0
6.0
2.0
0.0
