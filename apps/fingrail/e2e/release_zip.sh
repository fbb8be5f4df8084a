#!/usr/bin/env bash
# The release as a Windows user meets it: unzip into a fresh folder whose path holds a space and
# Japanese characters, run the self-test from there, then start the program normally and see its
# database appear beside it.
#   release_zip.sh ZIP
set -euo pipefail
zip="$1"
e2e_name=release
source "$(dirname "${BASH_SOURCE[0]}")/own_display.sh" 200

place="$scratch/練習 フォルダー"
mkdir -p "$place"
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$zip" "$place"
folder=$(find "$place" -mindepth 1 -maxdepth 1 -type d | head -n 1)
[ -f "$folder/Fingrail.exe" ] || fail "no Fingrail.exe in the zip's folder"
[ -f "$folder/Fingrail-texts.fgc" ] || fail "no practice texts beside Fingrail.exe"
[ -f "$folder/はじめに.txt" ] || fail "no はじめに.txt"
ls "$folder/licenses/"*.txt >/dev/null 2>&1 || fail "no licence texts"
if ls "$folder"/*.dll >/dev/null 2>&1; then fail "DLLs beside Fingrail.exe"; fi

# Started from its own folder, as a double click in Explorer does.
(cd "$folder" && wine ./Fingrail.exe --smoke >/dev/null 2>&1) || fail "the self-test failed (exit $?)"
[ ! -e "$folder/fingrail.db" ] || fail "the self-test left a database beside the program"

(cd "$folder" && exec wine ./Fingrail.exe >/dev/null 2>&1) &
app=$!
for _ in $(seq 1 60); do
  [ -s "$folder/fingrail.db" ] && break
  sleep 0.5
done
[ -s "$folder/fingrail.db" ] || fail "fingrail.db did not appear beside Fingrail.exe"
kill -0 "$app" 2>/dev/null || fail "the program ended by itself"
echo "release: unzipped into a path with a space and Japanese characters, self-test passed, fingrail.db created"
