# Sourced by the benchmark scripts: dependencies, a build, the shared corpus and small helpers.
scripts/install-deps --bench
scripts/build
corpus=bench/corpus/mixed-1m.nmea
[[ -f $corpus ]] || python3 bench/make_corpus.py "$corpus"
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
