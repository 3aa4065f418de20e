#!/bin/sh
# Makes the disc's three videos: a few seconds each, MPEG-1 video with MPEG-1 layer II sound
# in an MPEG program stream, 352 x 288 like the video area.
# Usage: make_videos.sh FFMPEG OUTPUT_FOLDER
set -eu
ffmpeg=$1
out=$2
mkdir -p "$out"

clip() { # name, video source, tone frequency
    "$ffmpeg" -hide_banner -loglevel error -nostdin -y \
        -f lavfi -i "$2" -f lavfi -i "sine=frequency=$3:sample_rate=44100" -t 4 \
        -c:v mpeg1video -b:v 1150k -c:a mp2 -b:a 128k -f mpeg "$out/$1.tmp"
    mv "$out/$1.tmp" "$out/$1"
}

clip Realgr8x.mpg "mandelbrot=size=352x288:rate=25:start_scale=2.5:end_scale=0.05:end_pts=100" 440
clip D5-Reliz.mpg "life=size=88x72:rate=25:mold=8:ratio=0.25:life_color=#FFD800:death_color=#D80000:mold_color=#101048,scale=352:288:flags=neighbor" 523
clip 7Rulezzov.mpg "testsrc=size=352x288:rate=25" 659
