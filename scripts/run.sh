#!/usr/bin/env bash
# Builds qUENTAro.exe when needed and runs it once under wine on this desktop's clipboard, or on a private display.
# Usage: scripts/run.sh ["text to place on the clipboard first"]
# QUENTARO_EXE picks another build (e.g. build/win32/win64/qUENTAro.exe, the 64-bit twin, which starts at once where
# 32-bit wine is emulated); QUENTARO_BUILD_DIR another build folder; QUENTARO_WINEPREFIX another prefix of our own.
set -euo pipefail
cd "$(dirname "$0")/.."

# Installs only what is missing, and says so when that needs root.
scripts/setup.sh
# The scripts folder stays as checked out: no byte-code cache beside the sources.
export PYTHONDONTWRITEBYTECODE=1
exec python3 scripts/run.py "$@"
