#!/usr/bin/env bash
# Sets up the machine, builds, makes the demo program folder demo/ and starts the full program on it;
# with --plain as the first argument the second build QuillonPlain instead. Other arguments go to the program.
set -euo pipefail
program=Quillon
if [ "${1:-}" = "--plain" ]; then
    program=QuillonPlain
    shift
fi
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Only what the demo runs and the tools the README tells a user to run (not the tests): the program, the
# database maker, the indicator simulator, the super user's password, the analysis forms, the layout seed.
cmake --build build -j"$(nproc)" --target "$program" ponderix-mkdb indicator_sim superuser analysisform layoutseed
bash scripts/make-demo-folder.sh build demo
cd demo
# A scale without hardware on COM1, until the program ends: a loaded truck drives on (32000 kg, its first
# pass), stands and drives off; later it comes back empty (12000 kg, its second pass); again and again.
# The bytes come at the line's pace (9600 baud) in random pieces, as a real indicator's do.
../build/indicator_sim --link "$PWD/com1" --format stx --paced --baud 9600 \
    --sequence 0:5s,32000:25s,0:10s,12000:25s,0:10s --loop &
sim=$!
trap 'kill $sim 2>/dev/null' EXIT
sleep 1
PONDERIX_HOME="$PWD" "../build/$program" "$@"
