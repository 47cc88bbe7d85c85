#!/usr/bin/env bash
# Sets up the machine, builds, makes the demo program folder demo/ and starts the full program on it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Only what the demo runs: the program, the database maker and the indicator simulator (not the tests).
cmake --build build -j"$(nproc)" --target Quillon ponderix-mkdb indicator_sim
bash scripts/make-demo-folder.sh build demo
cd demo
# A scale without hardware: the simulator streams a truck driving on, standing and driving off, on COM1.
../build/indicator_sim --link "$PWD/com1" --format stx --sequence 0:5s,12000:20s,0:10s --loop &
sim=$!
trap 'kill $sim 2>/dev/null' EXIT
sleep 1
PONDERIX_HOME="$PWD" ../build/Quillon "$@"
