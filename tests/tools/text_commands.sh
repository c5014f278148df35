#!/usr/bin/env bash
# Text in every language as a user meets it: place names the code page
# cannot hold are refused before anything is written (or stored with '?'
# under --lossy), a UTF-8 choice keeps them, a search for a letter the page
# cannot hold says why it finds nothing, and the files say their encoding
# to an independent XML reader.
#
# usage: text_commands.sh ZOPGEO
. "$(dirname "$0")/harness.sh"

cat > places.csv <<'CSV'
55.75,37.62,150,Москва
35.68,139.69,40,東京
33.3,44.4,0,Warīsān
48.1,11.6,520,München
CSV

# Windows-1252, the default: refused, nothing written.
refused_sub 1 '^zopgeo landmarks import: 3 texts would lose letters in the code page windows-1252, the first "Москва"' \
  landmarks import places.csv places.xml
[ -e places.xml ] && fail "a refused import wrote places.xml"

# Lossy on request, with a note of what was lost.
run landmarks import places.csv lossy.xml --lossy
[ "$rc" -eq 0 ] || fail "landmarks import --lossy: status $rc ($err)"
grep -qF '3 texts lost letters in the code page windows-1252' <<<"$err" || fail "no note of the lost letters: $err"
grep -qF 'captext="War?s?n"' lossy.xml || fail "lossy.xml does not hold War?s?n"

# UTF-8 keeps every letter; the file declares it, and Python reads it.
export ZOPGEO_CODEPAGE=utf-8
ok landmarks import places.csv places.xml
ok landmarks list places.xml
contains "Москва"
contains "東京"
contains "Warīsān"
head -1 places.xml | grep -qF '<?xml version="1.0" encoding="UTF-8"?>' || fail "places.xml declares no UTF-8"
python3 - places.xml <<'PY' || fail "Python's XML parser does not read places.xml whole"
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
caps = [lm.get('captext') for lm in root.iter('landmark')]
assert caps == ['Москва', '東京', 'Warīsān', 'München'], caps
PY

# Another page: read in its own declared page.
ZOPGEO_CODEPAGE=1251 ok landmarks import <(head -1 places.csv) kyiv.xml
head -1 kyiv.xml | grep -qF 'encoding="windows-1251"' || fail "kyiv.xml declares no windows-1251"
ok landmarks list kyiv.xml
contains "Москва"
unset ZOPGEO_CODEPAGE

# A database: refused without a word lost; under UTF-8 the names and a
# search by them.
printf '55.75 37.62 Москва\n30.0 70.0 Shahpur\n' > towns.txt
ok db create latin
refused_sub 1 'texts? would lose letters' db add-town latin --file towns.txt
ok db add-town latin Shahpur 30.0 70.0
refused_sub 1 'cannot hold every letter of the pattern' db search latin "Shāhpur"
ZOPGEO_CODEPAGE=utf-8 ok db create world
ZOPGEO_CODEPAGE=utf-8 ok db add-town world --file towns.txt
ZOPGEO_CODEPAGE=utf-8 ok db search world "Москва"
contains "Москва"

# A code page the tool does not know.
run landmarks list places.xml
ZOPGEO_CODEPAGE=cp437 run landmarks list places.xml
[ "$rc" -eq 2 ] && grep -qF 'ZOPGEO_CODEPAGE=cp437 names no code page' <<<"$err" || fail "cp437 not refused: $rc $err"

[ "$failures" -eq 0 ] && echo "text commands: all passed"
exit $((failures > 0))
