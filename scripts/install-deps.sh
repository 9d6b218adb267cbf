#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (run as root on Debian).
set -euo pipefail
need=()
# clang and libclang-rt-14-dev build the libFuzzer targets of fuzz/.
for pkg in cmake g++ make libgtest-dev libbenchmark-dev python3 clang libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || need+=("$pkg")
done
if ((${#need[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${need[@]}"
fi
