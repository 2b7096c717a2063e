#!/usr/bin/env bash
# Renders the program's three message boxes from the real qUENTAro.exe under wine into docs/*.png, and its icon,
# on a private display. QUENTARO_EXE picks another build (the 64-bit twin, build/win32/win64/qUENTAro.exe, starts
# at once where 32-bit wine is emulated).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
export PYTHONDONTWRITEBYTECODE=1  # no byte-code cache beside the sources
exec python3 scripts/render_boxes.py "$@"
