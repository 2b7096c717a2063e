#!/usr/bin/env bash
# Every test: installs what is missing, builds the host tree and both Windows trees, and runs the host tests
# (unit tests, fuzzer), then the Windows ones (executable properties, end to end under Wine).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
# One C++ style for the whole tree, the one .clang-format describes: the tracked sources in a clone, every source
# outside the build folders in an unpacked source archive, which has no .git.
if [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$(pwd -P)" ]; then
    git ls-files -z '*.cpp' '*.h'
else
    echo "test: no git checkout here: checking the style of every .cpp and .h outside build/"
    find . -path ./build -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print0
fi | xargs -0 clang-format --dry-run --Werror
# Here, as in CI, a warning fails the build; the presets alone only warn.
cmake --preset host -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --build --preset host
# Building win32 also configures and builds win64: the 64-bit twin and the end-to-end helpers.
cmake --preset win32 -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --build --preset win32
cmake --build --preset win32 --target package

status=0
ctest --preset host || status=1
ctest --preset win32 || status=1
exit $status
