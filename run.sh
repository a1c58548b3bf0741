#!/usr/bin/env bash
# Builds the module and progsim, then runs progsim on the simulated programmer. With no arguments
# it runs the default job; otherwise the arguments go to progsim.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j"$(nproc)" --target progsim lm_module >/dev/null
if [ $# -eq 0 ]; then
  set -- info
fi
exec build/release/tools/progsim "$@"
