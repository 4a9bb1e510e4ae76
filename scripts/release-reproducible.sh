#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# release-reproducible.sh: clones this commit twice, into folders of
# different names and depths, runs scripts/release.sh in each and compares
# every file of the two dist/ folders byte for byte. Takes about twice a
# release (a few minutes); not part of the test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
clones=("$scratch/first/rotaphon" "$scratch/second/somewhere/deeper/rotaphon-clone")
for clone in "${clones[@]}"; do
  git clone -q --no-local "$PWD" "$clone"
  git -C "$clone" checkout -q "$(git rev-parse HEAD)"
  echo "== release in $clone"
  "$clone/scripts/release.sh" >"$clone.log" 2>&1 || { tail -n 30 "$clone.log" >&2; exit 1; }
done
first=${clones[0]}/dist second=${clones[1]}/dist
if ! diff <(cd "$first" && find . -type f | sort) <(cd "$second" && find . -type f | sort); then
  echo "FAIL: the two releases hold different files" >&2
  exit 1
fi
differing=0
while IFS= read -r file; do
  if cmp -s "$first/$file" "$second/$file"; then
    printf 'same     %10d  %s\n' "$(stat -c %s "$first/$file")" "$file"
  else
    printf 'DIFFERS  %10d  %s\n' "$(stat -c %s "$first/$file")" "$file"
    differing=$((differing + 1))
  fi
done < <(cd "$first" && find . -type f -printf '%P\n' | sort)
if [[ $differing -gt 0 ]]; then
  echo "FAIL: $differing files differ" >&2
  exit 1
fi
echo "OK: both releases byte-identical"
