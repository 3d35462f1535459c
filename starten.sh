#!/usr/bin/env bash
# Installs what is missing, builds Zuvo and starts it. Arguments go to the program
# (for example: ./starten.sh --lang en --theme dark).
set -euo pipefail
cd "$(dirname "$0")"
source tools/pakete.sh
pakete_installieren bau
npm_pakete
bauen build
exec build/src/main/zuvo "$@"
