#!/usr/bin/env bash
# The platform serializer's time on the 2,500-building benchmark city, for the ratio against
# our codec (bench/SaveBench.cpp). Not part of CI: Mono is slow to start and to warm up.
#   tests/interop/bench_mono.sh [BENCH_BINARY] [ROUNDS]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
bench="${1:-$root/build/oikist_bench}"
rounds="${2:-50}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Our benchmark writes the very graph it times.
OIKIST_BENCH_SAVE_OUT="$work/city2500.sav" "$bench" --benchmark_filter='BM_SaveEncode2500|BM_SaveDecode2500' \
    --benchmark_repetitions=3 --benchmark_report_aggregates_only=true 2>/dev/null | grep -E '_(mean|median) '
mcs -nologo -out:"$work/Oikist.exe" "$here/SaveInterop.cs"
echo "platform serializer (Mono), $rounds rounds each:"
mono "$work/Oikist.exe" bench "$work/city2500.sav" "$rounds"
