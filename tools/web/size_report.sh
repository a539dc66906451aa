#!/bin/sh
# Prints the gzip-compressed download size of a kerbside browser build:
# one line each for kerbside.wasm, .js and .data, then the total against the goal.
#   tools/web/size_report.sh build-web [GOAL_MB]
# MB here means 1,000,000 bytes; compression is gzip -9, as the local server sends.
# Exits 1 if a file is missing (a total without it would look better than it is),
# 0 otherwise; the goal is reported, not enforced.
set -eu

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 DIR [GOAL_MB]" >&2
  exit 2
fi
dir=$1
goal=${2:-2.5}
if [ ! -d "$dir" ]; then
  echo "size_report: not a folder: $dir" >&2
  exit 2
fi

total=0
missing=0
for ext in wasm js data; do
  f="$dir/kerbside.$ext"
  if [ ! -f "$f" ]; then
    printf '%-16s missing\n' "kerbside.$ext"
    missing=1
    continue
  fi
  raw=$(wc -c < "$f")
  gz=$(gzip -9 -n -c < "$f" | wc -c)
  total=$((total + gz))
  awk -v n="kerbside.$ext" -v g="$gz" -v r="$raw" \
    'BEGIN { printf "%-16s %6.2f MB gzip  (%.2f MB raw)\n", n, g / 1e6, r / 1e6 }'
done
awk -v t="$total" -v goal="$goal" -v m="$missing" 'BEGIN {
  printf "%-16s %6.2f MB gzip  (goal %.2f MB: %s)\n", "total", t / 1e6, goal,
    m ? "incomplete, a file is missing" : (t / 1e6 <= goal ? "within" : sprintf("over by %.2f MB", t / 1e6 - goal))
}'
exit "$missing"
