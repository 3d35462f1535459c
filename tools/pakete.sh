# Installs what is missing on a Debian 12 machine; sourced by starten.sh and testen.sh.
# Usage: pakete_installieren bau|test
set -euo pipefail

PAKETE_BAU="build-essential cmake pkg-config libsimdjson-dev libcurl4-openssl-dev libssl-dev
  libarchive-dev libicu-dev libbrotli-dev zlib1g-dev libgtk-3-dev libwebkit2gtk-4.1-dev"
PAKETE_TEST="libgtest-dev libgmock-dev python3 openssl curl xvfb xauth dbus yt-dlp ffmpeg
  chromium webkit2gtk-driver findutils procps"

pakete_installieren() {
  local gewuenscht="$PAKETE_BAU"
  [ "$1" = test ] && gewuenscht="$gewuenscht $PAKETE_TEST"
  command -v node >/dev/null 2>&1 || gewuenscht="$gewuenscht nodejs npm"
  local fehlend=()
  for p in $gewuenscht; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || fehlend+=("$p")
  done
  if [ ${#fehlend[@]} -gt 0 ]; then
    local als_root=()
    [ "$(id -u)" -ne 0 ] && als_root=(sudo)
    echo "Installiere: ${fehlend[*]}"
    "${als_root[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${als_root[@]}" apt-get install -y -qq "${fehlend[@]}"
  fi
}

# npm packages (fonts, test tools) exactly as the lock file pins them; again only when it changed.
npm_pakete() {
  local marke=node_modules/.zuvo-lock
  if [ ! -f "$marke" ] || ! cmp -s package-lock.json "$marke"; then
    npm ci --no-audit --no-fund
    cp package-lock.json "$marke"
  fi
}

# bauen ORDNER [cmake options...]
bauen() {
  local ordner="$1"; shift
  cmake -S . -B "$ordner" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$ordner" -j"$(nproc)"
}
