#!/usr/bin/env bash
# Set-up on a fresh Debian 12 machine, as root or through sudo.
#   tools/setup.sh run            install packages, build, start the window
#                                 (orvalis; without a display: orvalis-cli)
#   tools/setup.sh test           install packages, build, run all tests
#   tools/setup.sh test-sanitize  the same with AddressSanitizer and UBSan
#   tools/setup.sh deps           only install the packages
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_deps() {
  mapfile -t wanted < <(grep -v '^#' tools/packages.txt | sed '/^\s*$/d')
  missing=()
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
}

build() {  # build <dir> [cmake options...]
  local dir=$1
  shift
  cmake -S "$root" -B "$dir" -G Ninja "$@"
  cmake --build "$dir"
}

case "${1:-}" in
  deps)
    install_deps
    ;;
  run)
    install_deps
    build build
    shift
    if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
      exec build/bin/orvalis "$@"
    fi
    cat >&2 <<'MSG'
Kein Bildschirm gefunden (weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt):
das Fenster (build/bin/orvalis) kann hier nicht starten.

Ohne Fenster arbeitet das Befehlszeilenwerkzeug:
  build/bin/orvalis-cli help                          alle Befehle
  build/bin/orvalis-cli mirror URL ORDNER             eine Website in ORDNER spiegeln
  build/bin/orvalis-cli tree ORDNER                   den Baum des Projekts zeigen
Ein Bild des Fensters ohne Bildschirm: tools/screenshot.sh
MSG
    exec build/bin/orvalis-cli "$@"
    ;;
  test)
    install_deps
    build build
    ctest --test-dir build --output-on-failure -j "$(nproc)"
    ;;
  test-sanitize)
    install_deps
    build build-asan -DCMAKE_BUILD_TYPE=Debug -DORVALIS_SANITIZE=ON
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
      ctest --test-dir build-asan --output-on-failure -j "$(nproc)"
    ;;
  *)
    sed -n '2,8p' "$0"
    exit 2
    ;;
esac
