#!/usr/bin/env bash
# The replay driver refuses what is no corpus: run with ARGUMENT, the fuzz
# target must end with exit code 1, say MESSAGE on standard error and
# replay nothing.
#
# usage: replay_refusal_test.sh TARGET ARGUMENT MESSAGE
set -uo pipefail
target="$1"
argument="$2"
message="$3"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
"$target" "$argument" >"$scratch/out" 2>"$scratch/err"
status=$?
if [ "$status" -ne 1 ] || ! grep -qxF "$message" "$scratch/err" || [ -s "$scratch/out" ]; then
  echo "FAIL: exit code $status, wanted 1 and the message: $message"
  sed 's/^/  out | /' "$scratch/out"
  sed 's/^/  err | /' "$scratch/err"
  exit 1
fi
echo "refused: $message"
