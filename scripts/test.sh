#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test offscreen; then builds the tests of the
# code that takes outside bytes and rows (the indicator's frames, the windowed list) once more with the
# address and undefined-behaviour sanitizers, in a folder of their own, and runs those.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# An include names a file by its layer's folders ("frame/datamodule.h"), never by climbing out of the
# including file's folder: a quoted include is looked for beside that file first, so "../" would pass by
# the layer fence.
if grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^">]*/)?\.\./' src tests bench tools app; then
    echo 'scripts/test.sh: the includes above climb out of their folder with "../"; name the file from src/ instead' >&2
    exit 1
fi
# Every source keeps the one format of .clang-format; a file that strays fails here, before the build.
find src tests bench tools app \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format --dry-run -Werror
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j"$(nproc)"

sanitized=(test_frameparser test_windowedlistmodel test_indicatorlink)
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPONDERIX_SANITIZE=ON -DPONDERIX_BENCH=OFF
cmake --build build-asan -j"$(nproc)" --target "${sanitized[@]}"
# Qt and fontconfig keep allocations until the process ends, which the leak checker would report as
# leaks; every other finding ends the test with its stack.
ASAN_OPTIONS=detect_leaks=0 \
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
QT_QPA_PLATFORM=offscreen \
    ctest --test-dir build-asan --output-on-failure -j"$(nproc)" -R "^($(IFS='|'; echo "${sanitized[*]}"))\$"
