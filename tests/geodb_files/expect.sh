# Shared by the tool scripts of this folder (sourced): `fail` counts a
# failure, `expect STATUS PATTERN -- command...` runs a command and checks
# its status and that a line of its output matches PATTERN. A script that
# defines `after_expect` has it called with the command after each check.
failures=0

fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

expect() {
  local status=$1 pattern=$2
  shift 3
  local out rc
  out=$("$@" 2>&1 < /dev/null)
  rc=$?
  if [ "$rc" -ne "$status" ]; then fail "$* exited $rc, expected $status"$'\n'"$out"; return; fi
  if ! grep -qE -- "$pattern" <<<"$out"; then fail "$*: no line matches /$pattern/"$'\n'"$out"; fi
  if declare -F after_expect > /dev/null; then after_expect "$@"; fi
}
