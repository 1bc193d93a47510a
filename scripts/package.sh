#!/usr/bin/env bash
# Builds the Debian package: installs what is missing (with lintian and dpkg-dev), builds
# both programs in Release into build-package/, writes build-package/invoice-journal_<version>_<arch>.deb
# with cpack, and checks the menu entry with desktop-file-validate and the package with
# lintian. Fails when either finds an error; lintian's warnings are printed.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$here/build-package}
"$here/scripts/install-deps.sh"

# Debian's hardening flags (fortified functions, stack protector, read-only relocations).
export CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
export LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
cmake -S "$here" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DJOURNAL_PACKAGE=ON -DJOURNAL_TESTS=OFF -DJOURNAL_BENCH=OFF >/dev/null
# JOBS, when set, limits the parallel compilations.
ninja -C "$build_dir" ${JOBS:+-j"$JOBS"}
rm -f "$build_dir"/*.deb
(cd "$build_dir" && cpack -G DEB >/dev/null)
deb=$(ls "$build_dir"/*.deb)
echo "Пакет: $deb"
desktop-file-validate "$here/packaging/invoice-journal.desktop"
# lintian refuses to run as root unless told to; errors make it exit non-zero.
lintian --allow-root --tag-display-limit 0 "$deb"
