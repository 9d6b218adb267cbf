#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (run as root on Debian).
# python3-gdal, gdal-bin and python3-matplotlib serve floodreport; chromium its page test.
set -euo pipefail
need=()
# floodens: CLI11 for its command line, GDAL for the GeoTIFF maps, nlohmann-json for the
# run summaries, Slurm and munge for the single-node cluster of tests/slurm/run.sh.
# clang and libclang-rt-14-dev build the libFuzzer targets of fuzz/.
for pkg in cmake g++ make libgtest-dev libbenchmark-dev libcli11-dev python3 time \
           python3-gdal gdal-bin python3-matplotlib chromium \
           libgdal-dev nlohmann-json3-dev slurm-wlm munge clang libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || need+=("$pkg")
done
if ((${#need[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${need[@]}"
fi
