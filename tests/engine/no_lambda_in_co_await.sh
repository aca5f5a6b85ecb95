#!/usr/bin/env bash
# Fails when a C++ source writes a lambda inside a co_await expression, which GCC 12
# destroys twice when the awaiting task is destroyed (see engine/task.hpp).
set -u
root="$1"
found=0
while IFS= read -r -d '' file; do
  if perl -0777 -ne 'while (/co_await[^;]*?\[[^\]\n]*\]\s*(?:\([^)]*\)\s*)?(?:mutable\s*)?\{/g) { my $m = $&; $m =~ s/\s+/ /g; print "$ARGV: $m\n"; $bad = 1 } END { exit($bad ? 1 : 0) }' "$file"; then
    :
  else
    found=1
  fi
done < <(find "$root" -path "$root/build" -prune -o \( -name '*.cpp' -o -name '*.hpp' \) -print0)
if [ "$found" -ne 0 ]; then
  echo "name the awaiter before co_await instead of writing the lambda inside it"
  exit 1
fi
echo "no lambda inside a co_await expression"
