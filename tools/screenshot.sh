#!/usr/bin/env bash
# tools/screenshot.sh [OUT.png] [BUILD_DIR]
#
# Mirrors a small generated site (local files, no network) into a project
# with orvalis-cli, opens that project in the window under a virtual X
# display (xvfb-run) and writes a picture of the window to OUT.png (default
# orvalis-window.png). Needs the packages xvfb and xauth.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-orvalis-window.png}")
build=$(realpath -m "${2:-$root/build}")
for f in "$build/bin/orvalis" "$build/bin/orvalis-cli"; do
  [ -x "$f" ] || { echo "$f fehlt: erst bauen (cmake --build $build)" >&2; exit 2; }
done
command -v xvfb-run >/dev/null || { echo "xvfb-run fehlt (Paket xvfb)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
site=$work/site
mkdir -p "$site/Docs"
cat > "$site/logo.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="120" height="40"><rect width="120" height="40" rx="6" fill="#3a6ea5"/><text x="60" y="26" font-size="18" text-anchor="middle" fill="#fff">Beispiel</text></svg>
SVG
page() {  # page FILE TITLE BODY
  printf '<html><head><title>%s</title></head><body><h1>%s</h1>%s</body></html>\n' "$2" "$2" "$3" > "$1"
}
page "$site/index.html" "Beispiel-Website" \
  '<img src="logo.svg"><p>Eine kleine Website zum Ausprobieren.</p><ul><li><a href="Docs/Anleitung.html">Anleitung</a></li><li><a href="Docs/faq.html">Fragen und Antworten</a></li><li><a href="kontakt.html">Kontakt</a></li></ul>'
page "$site/Docs/Anleitung.html" "Anleitung" '<p>Schritt 1, Schritt 2.</p><a href="faq.html">FAQ</a> <a href="../index.html">Start</a>'
page "$site/Docs/faq.html" "Fragen und Antworten" '<p>Warum? Darum.</p><a href="Anleitung.html">Anleitung</a>'
page "$site/kontakt.html" "Kontakt" '<p>Post an die Redaktion.</p><a href="fehlt.html">Alte Seite</a>'

export ORVALIS_CONFIG_DIR=$work/config
# Exit code 1: some pages failed (the site links to a missing page on purpose).
"$build/bin/orvalis-cli" mirror "file://$site/index.html" "$work/projekt" >/dev/null || [ $? -eq 1 ]

ORVALIS_QUIET_DIALOGS=1 ORVALIS_SCREENSHOT="$out" ORVALIS_SCREENSHOT_DELAY="${ORVALIS_SCREENSHOT_DELAY:-5000}" \
  xvfb-run -a -s "-screen 0 1280x900x24" "$build/bin/orvalis" "$work/projekt/projekt.orx" 2>"$work/log" ||
  { cat "$work/log" >&2; exit 1; }
[ -s "$out" ] || { cat "$work/log" >&2; echo "kein Bild entstanden" >&2; exit 1; }
echo "$out"
