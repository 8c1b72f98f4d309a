#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# The Debian packages of both architectures are the same bytes wherever the
# tree is checked out: the packages of this checkout (the package stage's
# build, brought up to date and packaged again, which costs little after
# that stage) are compared, byte for byte, with those built from a copy of
# the same files at another path, of another length, under a scratch
# folder. SOURCE_DATE_EPOCH is unset for both, so the changelog's date is
# what dates them. A difference names the files inside the packages that
# differ.
#
# Usage: scripts/ci/reproducible.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
source_dir=$PWD
presets=(package-host package-aarch64)
unset SOURCE_DATE_EPOCH

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The tracked and the untracked but not ignored files: what a clone of this
# state would hold.
copy=$scratch/elsewhere/a-longer-path/checkout
mkdir -p "$copy"
while IFS= read -r -d '' file; do
  [[ -e "$file" || -L "$file" ]] && cp --parents -P -- "$file" "$copy"
done < <(git ls-files -z --cached --others --exclude-standard --deduplicate)

# package PRESET DIR: configures, builds and packages PRESET in checkout DIR.
package() {
  (cd "$2" &&
    cmake --preset "$1" >/dev/null &&
    cmake --build --preset "$1" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" >/dev/null &&
    rm -rf "build/$1/packages" &&
    cd "build/$1" && cpack -G DEB >/dev/null)
}

failures=0
for preset in "${presets[@]}"; do
  package "$preset" "$source_dir"
  package "$preset" "$copy"
  here=$source_dir/build/$preset/packages
  there=$copy/build/$preset/packages
  mapfile -t debs < <(cd "$here" && ls -- *.deb *.ddeb)
  diff <(printf '%s\n' "${debs[@]}") <(cd "$there" && ls -- *.deb *.ddeb) || {
    echo "FAIL: $preset: the two checkouts make different packages" >&2
    failures=$((failures + 1))
  }
  for deb in "${debs[@]}"; do
    if cmp -s "$here/$deb" "$there/$deb"; then
      echo "same bytes: $deb"
      continue
    fi
    echo "FAIL: $preset: $deb differs between the checkouts" >&2
    failures=$((failures + 1))
    for side in here there; do
      dpkg-deb -R "${!side}/$deb" "$scratch/$side"
    done
    diff -rq "$scratch/here" "$scratch/there" >&2 || true
    rm -rf "$scratch/here" "$scratch/there"
  done
done

if [[ $failures -ne 0 ]]; then
  exit 1
fi
echo "reproducible: the packages of ${presets[*]} are the same bytes from $source_dir and $copy"
