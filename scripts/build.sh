#!/usr/bin/env bash
# Configures and builds one configuration: release (default), asan, or fuzz (the
# libFuzzer targets under fuzz/, built with clang; with no targets named it builds
# just those).
set -euo pipefail
cd "$(dirname "$0")/.."
config="${1:-release}"
shift || true
case "$config" in
  release) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  asan)    flags=(-DCMAKE_BUILD_TYPE=Debug -DXIUXIAN_SANITIZE=ON -DXIUXIAN_BENCH=OFF) ;;
  fuzz)    flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
                  -DXIUXIAN_FUZZ=ON -DXIUXIAN_BENCH=OFF -DXIUXIAN_APP=OFF)
           if [ $# -eq 0 ]; then set -- --target fuzz_targets; fi ;;
  *) echo "build.sh: unknown configuration '$config' (release, asan or fuzz)" >&2; exit 2 ;;
esac
dir="build/$config"
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
fi
cmake --build "$dir" "$@"
