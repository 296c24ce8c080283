#!/usr/bin/env bash
# Rebuilds packaging/oikist.png from make-icon.cpp (deterministic; the PNG is committed).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
c++ -std=c++20 -O1 -I"$here/../src" "$here/make-icon.cpp" "$here/../src/engine/Png.cpp" -lpng -o "$tmp/make-icon"
"$tmp/make-icon" "$here/oikist.png"
