#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on the database in the working
# folder given (default: the current folder), which it passes to the program as its argument.
# A folder without a database gets a new one.
# CMake configures only when the build folder is new or a CMake file changed since; ninja
# then rebuilds only what changed.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
folder=${1:-$PWD}
build_dir=${BUILD_DIR:-$here/build}

# The window needs a desktop session; without one Qt would stop with an English message.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Нет графического сеанса (не заданы DISPLAY и WAYLAND_DISPLAY): окно программы открыть негде." >&2
  echo "Запустите программу из рабочего стола или задайте QT_QPA_PLATFORM (например, offscreen для проверок)." >&2
  exit 1
fi

"$here/scripts/install-deps.sh"
stamp="$build_dir/.configured"
configure=0
if [ ! -f "$build_dir/build.ninja" ] || [ ! -f "$stamp" ]; then
  configure=1
elif [ -n "$(find "$here" -path "$build_dir" -prune -o \( -name CMakeLists.txt -o -name '*.cmake' \) -newer "$stamp" -print -quit)" ]; then
  configure=1
fi
if [ "$configure" -eq 1 ]; then
  cmake -S "$here" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  touch "$stamp"
fi
ninja -C "$build_dir"
mkdir -p "$folder"
cd "$folder"
exec "$build_dir/src/invoice-journal" "$PWD"
