#!/usr/bin/env bash
# Configures and builds into BUILD_DIR (default: build/ in the project). Extra arguments go
# to cmake's configure step.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$here/build}
cmake -S "$here" -B "$build_dir" -G Ninja "$@" >/dev/null
ninja -C "$build_dir"
