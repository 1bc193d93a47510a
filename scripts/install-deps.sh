#!/usr/bin/env bash
# Installs the Debian 12 packages the program, its tests and benchmarks need; only the
# missing ones, with sudo when not root.
set -euo pipefail

packages=(
  build-essential cmake ninja-build clang libclang-rt-14-dev pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev
  # libxlsxwriter's pkg-config file links -lz, which its -dev package does not pull in.
  libxlsxwriter-dev zlib1g-dev libsodium-dev
  libbenchmark-dev
  poppler-utils python3 python3-dbf python3-dbfread python3-openpyxl
  # xmllint validates the electronic invoices the tests write against the tax service's schema.
  libxml2-utils
  # CI runs the tests once more under a clock set to another day (.ci/run).
  faketime
  # The forms load DejaVuSansCondensed.ttf and DejaVuSansCondensed-Bold.ttf
  # (src/ui/report/form_painter.cpp), which only fonts-dejavu-extra has.
  fonts-dejavu-core fonts-dejavu-extra
  # The Debian package (scripts/package.sh): the PNG icons are rendered from the SVG, the
  # package's dependencies found by dpkg-shlibdeps, the menu entry checked by
  # desktop-file-validate and the package by lintian.
  librsvg2-bin dpkg-dev desktop-file-utils lintian
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "Не хватает пакетов Debian: ${missing[*]}" >&2
    echo "Команды sudo нет. Установите их от имени root:" >&2
    echo "  su -c 'apt-get update && apt-get install -y --no-install-recommends ${missing[*]}'" >&2
    exit 1
  fi
  sudo_cmd=(sudo)
fi
echo "Installing: ${missing[*]}"
# The variable goes through env, so sudo does not drop it.
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
