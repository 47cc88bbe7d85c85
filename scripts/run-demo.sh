#!/usr/bin/env bash
# Sets up the machine, builds, makes the demo program folder demo/ and starts the full program on it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
bash scripts/make-demo-folder.sh build demo
cd demo
PONDERIX_HOME="$PWD" exec ../build/Quillon "$@"
