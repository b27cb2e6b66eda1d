# Shared by the packaging tests: `check DESCRIPTION COMMAND...` runs the
# command, counts it as passed or failed and shows a failure's output;
# `finish` prints the count line and gives the test's exit status.
# Expects $scratch to name the test's scratch folder.
passed=0
failed=0

check() {
  local description="$1"
  shift
  if "$@" >"$scratch/check.out" 2>&1; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL: $description"
    sed 's/^/  | /' "$scratch/check.out"
  fi
}

finish() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}
