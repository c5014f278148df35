# The common ground of the zopgeo command tests, sourced by each of them:
# `zopgeo` from the first argument, a scratch working directory removed at
# exit, a failure count, and the helpers that run a command and check it.
# Each test ends with the summary its own way, from `failures`.
set -u
zopgeo=$(realpath "$1")
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# run ARGS...: sets rc, out (standard output) and err (standard error).
run() {
  out=$("$zopgeo" "$@" 2>"$work/stderr" </dev/null); rc=$?
  err=$(cat "$work/stderr")
}
# ok ARGS...: status 0, nothing on standard error.
ok() {
  run "$@"
  [ "$rc" -eq 0 ] && [ -z "$err" ] || fail "zopgeo $*: status $rc, standard error: $err"$'\n'"$out"
}
# has TEXT: the last output holds the line TEXT.
has() { grep -qxF -- "$1" <<<"$out" || fail "no line \"$1\" in the output of the last command:"$'\n'"$out"; }
# contains TEXT: the last output holds TEXT somewhere.
contains() { grep -qF -- "$1" <<<"$out" || fail "no \"$1\" in the output of the last command:"$'\n'"$out"; }
# refused_as WHO STATUS PATTERN ARGS...: fails with STATUS, nothing on
# standard output, one line "WHO: ..." matching PATTERN.
refused_as() {
  local who=$1 status=$2 pattern=$3
  shift 3
  run "$@"
  [ "$rc" -eq "$status" ] || fail "zopgeo $*: exit status $rc, expected $status ($err)"
  [ -z "$out" ] || fail "zopgeo $*: printed on standard output when failing: $out"
  [ "$(grep -c '' <<<"$err")" -eq 1 ] || fail "zopgeo $*: expected one line on standard error:"$'\n'"$err"
  [[ "$err" == "$who: "* ]] || fail "zopgeo $*: message does not name $who: $err"
  grep -qE -- "$pattern" <<<"$err" || fail "zopgeo $*: message does not match /$pattern/: $err"
}
# refused_sub STATUS PATTERN CMD SUB ARGS...: refused, the message naming
# "zopgeo CMD SUB".
refused_sub() { refused_as "zopgeo $3 $4" "$@"; }
# refused_cmd STATUS PATTERN CMD ARGS...: refused, the message naming
# "zopgeo CMD".
refused_cmd() { refused_as "zopgeo $3" "$@"; }
