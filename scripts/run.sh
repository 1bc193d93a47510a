#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on the database in the working
# folder given (default: the current folder). A folder without a database gets a new one.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
folder=${1:-$PWD}
"$here/scripts/install-deps.sh"
BUILD_DIR=${BUILD_DIR:-$here/build} "$here/scripts/build.sh" -DCMAKE_BUILD_TYPE=RelWithDebInfo
mkdir -p "$folder"
cd "$folder"
exec "${BUILD_DIR:-$here/build}/src/invoice-journal"
