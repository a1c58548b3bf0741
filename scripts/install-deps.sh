#!/usr/bin/env bash
# Installs what the build needs from Debian's packages, when any of it is missing.
set -euo pipefail
pkgs=(cmake g++ make libgtest-dev googletest libbenchmark-dev libelf-dev libcli11-dev libfec-dev
      g++-powerpc-linux-gnu qemu-user)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "missing packages: ${missing[*]} (install them as root)" >&2
  exit 1
fi
apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
