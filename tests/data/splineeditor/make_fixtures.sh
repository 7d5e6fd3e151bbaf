#!/usr/bin/env bash
# Draws the charts of test_SplineEditor's digitizing test with gnuplot
# (gnuplot-nox) and writes plotarea.txt: for each picture, the plot area's
# edges in picture pixels as gnuplot reports them (GPVAL_TERM_*), and its
# axis ranges. The gd terminal draws crisp lines (saved as JPEG, whose
# noise spreads the grey levels as a scan does): the frame and the curve in
# black, the grid light grey, so that the analysis finds the frame (the
# outermost lines of the darkest ink) and a click snapped to the ink lands on
# the curve, not on the grid. Run once; the pictures and
# plotarea.txt are committed, so the tests need no gnuplot.
set -euo pipefail
cd "$(dirname "$0")"
rm -f plotarea.txt

# draw FILE FUNCTION SETTINGS
draw() {
    local file=$1 function=$2 settings=$3 width=800 height=600
    gnuplot <<GP
set terminal jpeg size $width,$height
set output "$file"
unset key
set grid lt 1 lc rgb "#b0b0b0" lw 1 dt solid
set tics out nomirror
set border 15 lw 2 lc rgb "black"
$settings
f(x) = $function
set samples 2000
plot f(x) lw 2 lc rgb "black"
set output
# Terminal y counts up from the bottom row, picture rows down from the top.
top = $height - 1
set print "plotarea.txt" append
print sprintf("%s left %.3f right %.3f top %.3f bottom %.3f xmin %g xmax %g ymin %g ymax %g", "$file", \
    GPVAL_TERM_XMIN, GPVAL_TERM_XMAX, top - GPVAL_TERM_YMAX, top - GPVAL_TERM_YMIN, \
    GPVAL_X_MIN, GPVAL_X_MAX, GPVAL_Y_MIN, GPVAL_Y_MAX)
GP
}

# An exponential on linear axes.
draw exp.jpg 'exp(x)' 'set xrange [0:3]; set yrange [0:25]'
# A power law on logarithmic axes, four decades of y over two of x.
draw power.jpg '2 * x ** 1.5' 'set logscale xy; set xrange [1:100]; set yrange [1:10000]'
