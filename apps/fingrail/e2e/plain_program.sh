#!/usr/bin/env bash
# The plain program, as a user without the stand-in starts it: no --demo, a fresh database, no
# Ostraval. Every page and every settings page is opened and typed on, with the device scans
# that the settings pages start, and the program must still be running after each step.
#   plain_program.sh FINGRAIL_EXE SCREENSHOT_FOLDER
set -euo pipefail
exe="$1"
shots="$2"
mkdir -p "$shots"
e2e_name=plain
source "$(dirname "${BASH_SOURCE[0]}")/own_display.sh" 200

db="$scratch/plain.db"
start_program "$exe" --db "$(winepath -w "$db")"

# The window and the process are both still there after STEP.
alive() {
  sleep "${2:-1}"
  kill -0 "$app" 2>/dev/null || { app=""; fail "the program ended after: $1"; }
  xdotool search --name '^Fingrail( |$)' >/dev/null 2>&1 || fail "the window is gone after: $1"
}
click() { xdotool mousemove --window "$win" "$1" "$2" click 1 2>/dev/null; }
# The side bar's tabs, 40 px apart from y = 12 at 96 DPI.
tab() { click 60 $((32 + 40 * $1)); }
pages=(today practice analysis keymap firmware settings)
alive "the start" 2
for i in 0 1 2 3 4 5; do
  tab "$i"
  alive "opening the ${pages[$i]} page"
  xdotool type --delay 60 "asdf" 2>/dev/null
  alive "typing on the ${pages[$i]} page"
done
# The practice page: a round started by Enter, typed on and stopped by Escape.
tab 1
xdotool key --window "$win" Return 2>/dev/null
xdotool type --delay 80 "jkl; asdf" 2>/dev/null
xdotool key --window "$win" Escape 2>/dev/null
alive "a round on the practice page"
# Settings: the sub page tabs sit in one row at the top of the page; a click every 40 px along it
# opens each of them in turn, and each is typed on while the device scans run.
tab 5
for x in $(seq 206 40 760); do
  click "$x" 32
  alive "a settings tab at x=$x"
  xdotool type --delay 60 "qw" 2>/dev/null
done
tab 5
click 206 32
alive "the keyboards page with its scans" 3
import -display "$DISPLAY" -window root "$shots/e2e-plain-keyboards.png"
close_program
[ -s "$db" ] || fail "no database was made"
echo "1 passed, 0 failed"
