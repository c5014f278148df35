#!/usr/bin/env bash
# `zopgeo symbols` as a user meets it: a palette made from CSV, listed,
# exported back to the same CSV, and its file read by Python's XML parser
# as an independent reader; and the failures: missing files and tables,
# bad rows, each with a clear message and a non-zero status.
#
# usage: symbols_commands.sh ZOPGEO
. "$(dirname "$0")/harness.sh"

# A palette with every awkward kind of name: a comma, double quotes, markup
# characters, a name of 43 characters, and a kind name in another case.
cat > palette.csv <<'CSV'
name,category,element,size,colorfg,colorbg,transp,dir,leng
Summit,1,Triangle,7,00000000,000000FF,FALSE,0,0
"Hut ""Alpina"", <b>&</b>",2,Square,5,00004080,0080FFFF,TRUE,0,0
Forty-three characters in this symbol name.,-5,User-Defined,0,00FF0000,00FFFFFF,FALSE,90,40
Pass,3,ArrowTo,6,00008000,00FFFFFF,FALSE,-45,32767
CSV
ok symbols import palette.csv palette.xml --id Alpine
has 'wrote 4 symbols to palette.xml (id "Alpine")'

ok symbols list palette.xml --id "  ALPINE "
has "4 symbols"
has '    1  Triangle         7  00000000  000000FF  no         0     0         1  Summit'
has '    2  Square           5  00004080  0080FFFF  yes        0     0         2  Hut "Alpina", <b>&</b>'
has '    3  User-Defined     0  00FF0000  00FFFFFF  no        90    40        -5  Forty-three characters in this symbol name.'

ok symbols export palette.xml
diff <(printf '%s\n' "$out") palette.csv >/dev/null || fail "export does not give back the imported CSV:"$'\n'"$out"
ok symbols export palette.xml --id alpine --output copy.csv
has "wrote 4 symbols to copy.csv"
cmp -s copy.csv palette.csv || fail "copy.csv differs from palette.csv"

# The symbol file, read by Python's XML parser: its section, the four
# symbols and their names whole.
python3 - palette.xml <<'PY' || fail "palette.xml is no symbol file Python's XML parser reads"
import sys, xml.etree.ElementTree as ET
raw = open(sys.argv[1], 'rb').read()
assert raw.count(b'\r\n') == raw.count(b'\n') == 9, raw
root = ET.fromstring(raw)
assert root.tag == 'lmsymbols' and root.get('sig') == 'ZURIDudid' and root.get('id') == 'Alpine', root.attrib
syms = root.findall('symbol')
assert [s.get('name') for s in syms] == ['Summit', 'Hut "Alpina", <b>&</b>',
                                          'Forty-three characters in this symbol name.', 'Pass'], syms
assert [s.get('element') for s in syms] == ['Triangle', 'Square', 'User-Defined', 'ArrowTo']
assert syms[3].get('leng') == '32767' and syms[3].get('dir') == '-45' and syms[1].get('transp') == 'TRUE'
PY

# Import from standard input; an empty table.
out=$(printf 'Dot,0,circle,2,0,FFFFFF,false,0,0\n' | "$zopgeo" symbols import - one.xml 2>&1) ||
  fail "import from standard input: $out"
ok symbols list one.xml
has "1 symbol"
has '    1  Circle           2  00000000  00FFFFFF  no         0     0         0  Dot'
printf '' > empty.csv
ok symbols import empty.csv empty.xml
ok symbols list empty.xml --id SYMBOLS
has "0 symbols"

# Failures.
refused_sub 1 "cannot open absent.xml" symbols list absent.xml
refused_sub 1 'holds no symbol table with the identifier "other"' symbols list palette.xml --id other
printf '<geomap sig="ZURIDudid" id="map">\r\n</geomap>\r\n' > map.xml
refused_sub 1 "map.xml holds no symbol table$" symbols export map.xml
printf 'x,1,Star,1,0,0,FALSE,0,0\n' > bad-kind.csv
refused_sub 2 'line 1: unknown element "Star"' symbols import bad-kind.csv bad.xml
printf 'name,category,element,size,colorfg,colorbg,transp,dir,leng\nx,1,Plus,40000,0,0,FALSE,0,0\n' > big.csv
refused_sub 2 "line 2: size 40000 is outside 0..32767" symbols import big.csv bad.xml
printf 'x,1,Plus,1,0,0,FALSE,0\n' > short.csv
refused_sub 2 "line 1: expected 9 fields" symbols import short.csv bad.xml
printf 'x,1,Plus,1,GG,0,FALSE,0,0\n' > colour.csv
refused_sub 2 'line 1: bad colorfg "GG"' symbols import colour.csv bad.xml
printf '%s,1,Plus,1,0,0,FALSE,0,0\n' "$(printf 'n%.0s' {1..44})" > long.csv
refused_sub 2 "longer than 43 characters" symbols import long.csv bad.xml
[ -e bad.xml ] && fail "a refused import wrote bad.xml"
refused_sub 2 "missing symbol file" symbols import palette.csv
run symbols
[ "$rc" -eq 2 ] && [[ "$out" == "usage: zopgeo symbols"* ]] || fail "zopgeo symbols without a subcommand: status $rc"

# Help and options, as every command with subcommands has them.
run symbols --help
subs=$(awk '/^subcommands:/ { on = 1; next } on && /^  [a-z]/ { print $1 }' <<<"$out")
[ "$(tr '\n' ' ' <<<"$subs")" = "list export import " ] || fail "zopgeo symbols --help lists: $subs"
for sub in $subs; do
  run symbols "$sub" --help
  [ "$rc" -eq 0 ] && [[ "$out" == "usage: zopgeo symbols $sub "* ]] || fail "zopgeo symbols $sub --help: $rc $out"
  sentence=$(sed -n 3p <<<"$out")
  [[ "$sentence" =~ ^[A-Z].*\.$ ]] || fail "zopgeo symbols $sub --help: summary \"$sentence\" is no sentence"
  grep -q '^example: zopgeo symbols '"$sub" <<<"$out" || fail "zopgeo symbols $sub --help shows no example"
  refused_sub 2 'unknown option --no-such-option' symbols "$sub" x.xml --no-such-option
  for opt in $(grep -oE -- '--[a-z][a-z-]+' <<<"$out" | grep -v -- '--help' | sort -u); do
    run symbols "$sub" palette.xml "$opt"
    [[ "$err" != *"unknown option $opt"* ]] || fail "zopgeo symbols $sub --help names $opt, which it refuses"
  done
done

if [ "$failures" -ne 0 ]; then echo "$failures failure(s)"; exit 1; fi
echo "zopgeo symbols behaves"
