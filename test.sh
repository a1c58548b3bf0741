#!/usr/bin/env bash
# Builds and runs every test twice: on this machine with AddressSanitizer and
# UndefinedBehaviorSanitizer, and as a 32-bit big-endian PowerPC build under user-mode emulation.
# Installs the build's packages first when they are missing (needs root, as on a fresh machine).
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc)

./scripts/install-deps.sh

cmake -S . -B build/host-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNANDALG_SANITIZE=ON -DNANDALG_BENCH=ON
cmake --build build/host-asan -j"$jobs"
ctest --test-dir build/host-asan --output-on-failure -j"$jobs"

cmake -S . -B build/ppc -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_TOOLCHAIN_FILE=cmake/ppc-toolchain.cmake \
  -DNANDALG_HOST_TOOLS=OFF
cmake --build build/ppc -j"$jobs"
ctest --test-dir build/ppc --output-on-failure -j"$jobs"
