#!/usr/bin/env bash
# Builds the module and progsim in the checkout, then runs progsim on the simulated programmer in
# the caller's folder, so that the paths on the line are the caller's. With no arguments it runs
# the default job: a generated image on four sockets with a few factory bad blocks, scheme 1
# ("Skip Bad Blocks"), power-up, erase, blank check, program, verify and power-down. Otherwise the
# arguments go to progsim.
set -euo pipefail
checkout=$(CDPATH='' cd -- "$(dirname -- "$0")" && pwd)
(cd "$checkout" && ./scripts/install-deps.sh)
cmake -S "$checkout" -B "$checkout/build/release" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$checkout/build/release" -j"$(nproc)" --target progsim lm_module >/dev/null
if [ $# -eq 0 ]; then
  set -- run --scheme 1 --bad 1:5,6 --bad 3:100 --bad 4:4095 power-up erase blank-check program verify power-down
fi
exec "$checkout/build/release/tools/progsim" "$@"
