#!/usr/bin/env bash
# Configures and builds one configuration: release (default), asan, devtools (the
# developer build with the cheat panel, unoptimised, without the window and the
# benchmarks), or fuzz (the libFuzzer targets under fuzz/, built with clang; with no
# targets named it builds just those). XIUXIAN_WERROR=ON (or OFF) in the environment
# sets the option of that name, so warnings fail the build.
set -euo pipefail
cd "$(dirname "$0")/.."
config="${1:-release}"
shift || true
case "$config" in
  release) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  asan)    flags=(-DCMAKE_BUILD_TYPE=Debug -DXIUXIAN_SANITIZE=ON -DXIUXIAN_BENCH=OFF) ;;
  devtools) flags=(-DCMAKE_BUILD_TYPE=Debug -DXIUXIAN_DEVELOPER_TOOLS=ON -DXIUXIAN_BENCH=OFF -DXIUXIAN_APP=OFF) ;;
  fuzz)    flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
                  -DXIUXIAN_FUZZ=ON -DXIUXIAN_BENCH=OFF -DXIUXIAN_APP=OFF)
           if [ $# -eq 0 ]; then set -- --target fuzz_targets; fi ;;
  *) echo "build.sh: unknown configuration '$config' (release, asan, devtools or fuzz)" >&2; exit 2 ;;
esac
dir="build/$config"
if [ -n "${XIUXIAN_WERROR:-}" ]; then
  flags+=(-DXIUXIAN_WERROR="$XIUXIAN_WERROR")
fi
if [ ! -f "$dir/build.ninja" ] || [ -n "${XIUXIAN_WERROR:-}" ]; then
  cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
fi
cmake --build "$dir" "$@"
