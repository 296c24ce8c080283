#!/usr/bin/env bash
# Builds the fuzz targets of the preference store, the map image reader and the console's
# command parser with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and runs
# each for a bounded time, then runs the save reader's target through run.sh.
#   tests/fuzz/run-all.sh [SECONDS]   seconds per target (default 60)
#   FUZZ_TARGETS="prefs_fuzz map_image_fuzz"  runs only these (default: all, save reader too)
#   FUZZ_OUT=DIR                               build and work folder (default build-fuzz)
#   FUZZ_BUILD_ONLY=1                          builds the targets into DIR and runs none
# The committed corpora (corpus-<target>/) are only read; new inputs go to DIR/work-<target>.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
seconds="${1:-60}"
out="${FUZZ_OUT:-$root/build-fuzz}"
targets="${FUZZ_TARGETS:-prefs_fuzz map_image_fuzz console_fuzz save_reader_fuzz}"
flags=(-std=c++20 -g -O1 -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
       -DOIKIST_VERSION='"fuzz"' -DOIKIST_ASSET_DIR="\"$root/assets\"" -I"$root/src")
mkdir -p "$out/obj"

# The game without a front end, instrumented once and shared by the targets that need it.
lib="$out/libgame_fuzz.a"
mapfile -t sources < <(cd "$root/src" && ls engine/*.cpp gameflow/*.cpp ledger/*.cpp campaigns/*.cpp \
    construction/*.cpp citylife/*.cpp world/*.cpp battle/*.cpp events/*.cpp tutorial/*.cpp \
    presentation/*.cpp console/*.cpp | grep -v '^console/main.cpp$')
build_lib() {
    local objs=()
    # Any changed header rebuilds every object: records change size under the callers.
    local newest
    newest="$(ls -t "$root"/src/*/*.h | head -1)"
    for s in "${sources[@]}"; do objs+=("$out/obj/${s//\//_}.o"); done
    printf '%s\n' "${sources[@]}" | xargs -P "${FUZZ_BUILD_JOBS:-4}" -I{} sh -c '
        o="$1/obj/$(echo {} | tr / _).o"
        if [ ! -e "$o" ] || [ "$2/src/{}" -nt "$o" ] || [ "$3" -nt "$o" ]; then shift 3
            # clang 14 cannot emit some coroutine frames with UBSan on; those files go without it.
            clang++ "$@" -c "'"$root"'/src/{}" -o "$o" 2>/dev/null ||
                clang++ "$@" -fno-sanitize=undefined -c "'"$root"'/src/{}" -o "$o"
        fi
    ' sh "$out" "$root" "$newest" "${flags[@]}"
    rm -f "$lib"
    ar qc "$lib" "${objs[@]}"
}

build_target() {
    clang++ "${flags[@]}" -fsanitize=fuzzer "$here/$1.cpp" "$lib" -lpng -lz -o "$out/$1"
}

run_target() {
    local t="$1"
    mkdir -p "$out/work-$t"
    build_target "$t"
    echo "== $t: $seconds s"
    "$out/$t" -max_total_time="$seconds" -rss_limit_mb=2048 -max_len="${2:-65536}" -timeout=20 \
        -print_final_stats=1 -artifact_prefix="$out/$t-" "$out/work-$t" "$here/corpus-$t"
}

needs_lib=0
for t in $targets; do [ "$t" != save_reader_fuzz ] && needs_lib=1; done
[ "$needs_lib" = 1 ] && build_lib
if [ "${FUZZ_BUILD_ONLY:-0}" = 1 ]; then
    for t in $targets; do
        if [ "$t" = save_reader_fuzz ]; then FUZZ_OUT="$out" "$here/run.sh" build; else build_target "$t"; fi
    done
    exit 0
fi
for t in $targets; do
    case "$t" in
        save_reader_fuzz) FUZZ_OUT="$out" "$here/run.sh" "$seconds" ;;
        console_fuzz) run_target "$t" 4096 ;;
        *) run_target "$t" ;;
    esac
done
