#!/usr/bin/env bash
# Builds the save reader's fuzz target with clang and runs it for a bounded time.
#   tests/fuzz/run.sh [SECONDS]   (default 60; FUZZ_JOBS sets parallel workers, default 1)
#   tests/fuzz/run.sh build       only builds it
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
seconds="${1:-60}"
out="${FUZZ_OUT:-$root/build-fuzz}"
mkdir -p "$out/work"
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$root/src" \
    "$here/save_reader_fuzz.cpp" "$root/src/gameflow/SaveFormat.cpp" "$root/src/engine/Nrbf.cpp" "$root/src/engine/NrbfReader.cpp" \
    "$root/src/engine/NrbfWriter.cpp" "$root/src/construction/LbSlabs.cpp" \
    "$root/src/engine/Json.cpp" "$root/src/ledger/Items.cpp" "$root/src/engine/Log.cpp" -o "$out/save_reader_fuzz"
[ "$seconds" = build ] && exit 0
# New inputs go to the work folder; the committed corpus is only read.
"$out/save_reader_fuzz" -max_total_time="$seconds" -rss_limit_mb=2048 -max_len=262144 \
    -jobs="${FUZZ_JOBS:-1}" -workers="${FUZZ_JOBS:-1}" -print_final_stats=1 \
    "$out/work" "$here/corpus"
