#!/usr/bin/env bash
# The release as a Windows user meets it: unzip into a fresh folder whose path holds a space and
# Japanese characters, run the self-test from there, then start the program normally and see its
# database appear beside it.
#   release_zip.sh ZIP
set -euo pipefail
zip="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
export WINEPREFIX="${WINEPREFIX:-$root/build/windows/wineprefix}" WINEDEBUG=-all
"$root/scripts/wine-prefix" >/dev/null

scratch="$(mktemp -d)"
display=""
app=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  wineserver -k >/dev/null 2>&1 || true
  [ -n "$display" ] && kill "$display" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "release: $*" >&2; exit 1; }

for n in $(seq 200 249); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
  Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  display=$!
  export DISPLAY=":$n"
  for _ in $(seq 1 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  break
done
[ -n "$display" ] || fail "no free display"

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
