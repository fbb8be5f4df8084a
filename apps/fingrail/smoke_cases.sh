#!/usr/bin/env bash
# Runs Fingrail.exe --smoke under Wine in the cases whose outcome is fixed: the exit code, and what
# is left on disk. Usage: smoke_cases.sh Fingrail.exe wine-run
set -u
exe="$1"
wine_run="$2"
# A sound program with its practice texts beside it passes every check.
expected_pass="${FINGRAIL_SMOKE_PASS_CODE:-0}"

failures=0
passes=0
check() {  # check NAME CONDITION-RESULT
  if [ "$2" = 0 ]; then passes=$((passes + 1)); else failures=$((failures + 1)); echo "FAILED: $1"; fi
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="${WINEPREFIX:-$(cd "$(dirname "$wine_run")/.." && pwd)/build/windows/wineprefix}"
winpath() { echo "Z:$1" | sed 's#/#\\#g'; }
count_smoke_files() { find "$prefix/drive_c" -name 'fgr-smoke-*' 2>/dev/null | wc -l; }
read_setting() {
  python3 - "$1" <<'PY'
import sqlite3, sys
try:
    c = sqlite3.connect('file:' + sys.argv[1] + '?mode=ro', uri=True)
    row = c.execute("SELECT value FROM settings WHERE key = 'smoke'").fetchone()
    print(row[0] if row else '')
except Exception as e:
    print('error:', e)
PY
}

# 1. --smoke alone: its temporary database and journal are gone afterwards.
before=$(count_smoke_files)
"$wine_run" "$exe" --smoke; code=$?
check "--smoke alone exits $expected_pass (got $code)" $([ "$code" = "$expected_pass" ]; echo $?)
after=$(count_smoke_files)
check "--smoke alone leaves no temporary database ($before before, $after after)" $([ "$after" = "$before" ]; echo $?)

# 2. --smoke --db F: F is kept and holds the "smoke" setting.
db="$work/kept.db"
"$wine_run" "$exe" --smoke --db "$(winpath "$db")"; code=$?
check "--smoke --db exits $expected_pass (got $code)" $([ "$code" = "$expected_pass" ]; echo $?)
value=$(read_setting "$db")
check "--smoke --db keeps the smoke setting (got '$value')" $([[ "$value" =~ ^smoke\ [0-9]+$ ]]; echo $?)
check "--smoke --db leaves no journal" $([ ! -e "$db-journal" ]; echo $?)

# 3. A corrupt file and a newer file: exit 13, byte for byte untouched.
head -c 8192 /dev/urandom > "$work/corrupt.db"
cp "$work/corrupt.db" "$work/corrupt.orig"
"$wine_run" "$exe" --smoke --db "$(winpath "$work/corrupt.db")"; code=$?
check "a corrupt file exits 13 (got $code)" $([ "$code" = 13 ]; echo $?)
check "a corrupt file stays untouched" $(cmp -s "$work/corrupt.db" "$work/corrupt.orig"; echo $?)
check "nothing is moved aside in smoke mode" $([ -z "$(ls "$work" | grep broken)" ]; echo $?)

cp "$db" "$work/newer.db"
python3 -c "import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); c.execute('PRAGMA user_version = 99'); c.commit()" "$work/newer.db"
cp "$work/newer.db" "$work/newer.orig"
"$wine_run" "$exe" --smoke --db "$(winpath "$work/newer.db")"; code=$?
check "a newer file exits 13 (got $code)" $([ "$code" = 13 ]; echo $?)
check "a newer file stays untouched" $(cmp -s "$work/newer.db" "$work/newer.orig"; echo $?)

# 4. Without its practice texts, or with texts that are not the shipped ones: exit 17.
mkdir -p "$work/bare"
cp "$exe" "$work/bare/Fingrail.exe"
"$wine_run" "$work/bare/Fingrail.exe" --smoke; code=$?
check "a program without its practice texts exits 17 (got $code)" $([ "$code" = 17 ]; echo $?)
corpus="$(dirname "$exe")/Fingrail-texts.fgc"
if [ -f "$corpus" ]; then
  sed '2s/./X/' "$corpus" > "$work/bare/Fingrail-texts.fgc"
  "$wine_run" "$work/bare/Fingrail.exe" --smoke; code=$?
  check "altered practice texts exit 17 (got $code)" $([ "$code" = 17 ]; echo $?)
else
  check "the practice texts lie beside the program" 1
fi

echo "smoke: $passes passed, $failures failed"
[ "$failures" = 0 ]
