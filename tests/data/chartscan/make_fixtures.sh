#!/usr/bin/env bash
# Draws the chart pictures of test_ChartImageScan with gnuplot (gnuplot-nox)
# and writes expected.txt: for each picture, the plot area's edges in picture
# pixels as gnuplot reports them (GPVAL_TERM_*), and the pixels of the curve
# at two chart values (the test clicks near the first). Run once; the pictures
# and expected.txt are committed, so the tests need no gnuplot.
set -euo pipefail
cd "$(dirname "$0")"
rm -f expected.txt

# draw TERMINAL FILE EXTRA_SETTINGS
# Chart: x 0..10 (grid every 2), y 0..2 (grid every 0.5, or 1..1000 on a log
# axis), the straight curve f through (3, 0.75), midway between grid lines.
draw() {
    local terminal=$1 file=$2 extra=$3 height=300
    gnuplot <<GP
set terminal $terminal size 400,$height
set output "$file"
unset key
set xrange [0:10]
set yrange [0:2]
set xtics 2
set ytics 0.5
f(x) = 0.25 * (x - 3) + 0.75
$extra
plot f(x) lw 2 lc rgb "black"
set output
# Terminal y counts up from the bottom row, picture rows down from the top.
# (Terminal units are pixels in GPVAL_TERM_XMIN and its kin, with both the gd
# and the cairo terminals.)
top = $height - 1
px(x) = GPVAL_TERM_XMIN + (x - GPVAL_X_MIN) / (GPVAL_X_MAX - GPVAL_X_MIN) * (GPVAL_TERM_XMAX - GPVAL_TERM_XMIN)
lin(y) = (y - GPVAL_Y_MIN) / (GPVAL_Y_MAX - GPVAL_Y_MIN)
logy(y) = (log10(y) - log10(GPVAL_Y_MIN)) / (log10(GPVAL_Y_MAX) - log10(GPVAL_Y_MIN))
ty(t) = top - (GPVAL_TERM_YMIN + t * (GPVAL_TERM_YMAX - GPVAL_TERM_YMIN))
set print "expected.txt" append
islog = exists("LOGY") ? 1 : 0
cy(x) = islog ? ty(logy(f(x))) : ty(lin(f(x)))
print sprintf("%s left %.3f right %.3f top %.3f bottom %.3f curvex %.3f curvey %.3f curvex2 %.3f curvey2 %.3f decade10 %.3f decade100 %.3f", \
    "$file", GPVAL_TERM_XMIN, GPVAL_TERM_XMAX, top - GPVAL_TERM_YMAX, top - GPVAL_TERM_YMIN, px(3), cy(3), px(3.5), cy(3.5), \
    islog ? ty(logy(10)) : -1, islog ? ty(logy(100)) : -1)
GP
}

# One-pixel black grid.
draw pngcairo thin.png 'set grid lt 1 lc rgb "black" lw 1 dt solid'
# Three-pixel frame and grid.
draw pngcairo thick.png 'set border lw 3; set grid lt 1 lc rgb "black" lw 3 dt solid'
# A black frame over a grey grid.
draw pngcairo grey.png 'set grid lt 1 lc rgb "#a0a0a0" lw 1 dt solid'
# A scan: tinted paper with specks, a two-pixel frame, no antialiasing, JPEG.
draw jpeg scan.jpg 'set border lw 2; set grid lt 1 lc rgb "#303030" lw 1 dt solid
set object 1 rectangle from screen 0,0 to screen 1,1 behind fillcolor rgb "#e8e4d8" fillstyle solid noborder
set samples 4000
plot "+" using (rand(0) * 10):(rand(0) * 2) with dots lc rgb "#8a8678", f(x) lw 2 lc rgb "black"'
# A logarithmic y axis over three decades; the curve through (3, 30).
draw pngcairo log.png 'LOGY = 1
set logscale y; set yrange [1:1000]; set ytics 10; set mytics 10
set grid xtics ytics mytics lt 1 lc rgb "black" lw 1 dt solid
f(x) = 30 * 10 ** (0.2 * (x - 3))'

# Datasheet pictures come scanned: a clean chart of two flat colours would
# give no lines at all. scanify.py blurs and adds noise, as a scanner does.
for picture in thin.png thick.png grey.png log.png; do
    python3 scanify.py "$picture"
done
