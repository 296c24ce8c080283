#!/usr/bin/env bash
# The README's two entry scripts hand their arguments to make unchanged: none when given none
# (an empty argument made the game refuse to start), and each one whole, spaces included.
set -euo pipefail
src="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/repo/scripts" "$work/bin"
cp "$src/play" "$src/run-tests" "$work/repo/"
printf '#!/usr/bin/env bash\nexit 0\n' > "$work/repo/scripts/install-deps"
# A make that prints what it was asked, one argument a line.
printf '#!/usr/bin/env bash\nprintf "[%%s]\\n" "$@"\n' > "$work/bin/make"
chmod +x "$work/bin/make"
fail=0
check() {  # name, expected output, command...
    local name="$1" want="$2"; shift 2
    local got
    got="$(PATH="$work/bin:$PATH" "$@")"
    if [[ "$got" != "$want" ]]; then
        printf 'FAIL %s\n  want: %q\n  got:  %q\n' "$name" "$want" "$got"
        fail=1
    else
        printf 'ok   %s\n' "$name"
    fi
}
check "play with no arguments" "$(printf '[play]\n[ARGS=]')" "$work/repo/play"
check "play with arguments" "$(printf '[play]\n[ARGS=--data-dir /tmp/a\\ b --seed 3 ]')" \
    "$work/repo/play" --data-dir "/tmp/a b" --seed 3
check "run-tests" "[test]" "$work/repo/run-tests"
exit "$fail"
