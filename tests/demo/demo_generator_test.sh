#!/usr/bin/env bash
# The committed demo is what the demo generator makes: a copy of demo/ with
# every generated file (pictures, fonts, pointers, modules, skin files) taken
# away is given to the generator, which must make each of them again byte
# for byte, renew the skin quotation in data/authors.htm as committed, leave
# the hand-written files alone and add nothing.
#
# usage: demo_generator_test.sh GENERATOR DEMO_DIR
set -uo pipefail
generator="$1"
demo="$2"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

copy="$scratch/demo"
cp -a "$demo" "$copy" || exit 1
find "$copy" -type f \( -name '*.png' -o -name '*.jpg' -o -name '*.tga' -o -name '*.mod' -o -name '*.s3m' \
  -o -name '*.skn' \) -delete
left="$(find "$copy" -type f | wc -l)"
made="$(( $(find "$demo" -type f | wc -l) - left ))"

if ! "$generator" "$copy"; then
  echo "FAIL: the generator ended with exit code $?"
  exit 1
fi
if ! diff -r "$demo" "$copy" >"$scratch/diff.txt"; then
  echo "FAIL: the generated demo differs from the committed one:"
  sed 's/^/  | /' "$scratch/diff.txt" | head -n 40
  exit 1
fi
echo "the generator made all $made generated files as committed; $left other files unchanged"
