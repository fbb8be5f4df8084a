#!/usr/bin/env bash
# The real program driven from outside as a user would, on its own virtual display: start it with
# the stand-in keyboard and a scratch database, choose a timed round, type through the X server,
# then press "もう一度" and type the same text key by key with a few deliberate mistakes. The
# outcome is read back from the database.
#   practice_round.sh FINGRAIL_EXE ROUND_KEYS_TOOL SCREENSHOT_FOLDER
set -euo pipefail
exe="$1"
round_keys="$2"
shots="$3"
mkdir -p "$shots"
e2e_name=e2e
source "$(dirname "${BASH_SOURCE[0]}")/own_display.sh" 150

db="$scratch/e2e.db"
windb="$(winepath -w "$db")"
start() { start_program "$exe" --demo --db "$windb"; }
close() { close_program; }
shot() { import -display "$DISPLAY" -window root "$shots/e2e-$1.png"; }

# First start: the stand-in keyboard is registered in the scratch database. The user prefers the
# home row and the timed minute.
start
sleep 3
close
sql "INSERT OR REPLACE INTO settings (key, value) VALUES ('practice.filter', 'home'), ('practice.length', 'seconds')"

start
sleep 3
xdotool mousemove --window "$win" 60 72 click 1 2>/dev/null   # the practice tab
sleep 1
xdotool key --window "$win" Return 2>/dev/null                # start the chosen round
sleep 1
xdotool type --delay 150 "asdf jkl asdf" 2>/dev/null          # typing without looking at the text
shot running
# The minute of active time runs out by itself.
await "SELECT COUNT(*) FROM sessions WHERE completed = 1" 1 90
sleep 1
shot first-result

click_again "$shots/e2e-first-result.png"
sleep 1

seed=$(sql "SELECT seed FROM sessions ORDER BY id LIMIT 1")
mapfile -t keys < <("$round_keys" "$seed" 1 home seconds60)
[ "${#keys[@]}" -gt 20 ] || fail "no keys for seed $seed"
mistakes=0
typed=0
for i in "${!keys[@]}"; do
  key="${keys[$i]}"
  if [ $((i % 40)) -eq 17 ]; then
    wrong=q
    [ "$key" = q ] && wrong=z
    xdotool key --delay 0 "$wrong" 2>/dev/null
    mistakes=$((mistakes + 1))
    sleep 0.09
  fi
  xdotool key --delay 0 "$key" 2>/dev/null
  typed=$((typed + 1))
  sleep 0.09
  # The minute may end before the text does; the round is then over.
  [ $((i % 25)) -eq 0 ] && [ "$(sql "SELECT COUNT(*) FROM sessions WHERE completed = 1")" = 2 ] && break
  [ $((i % 60)) -eq 30 ] && [ "$i" -lt 100 ] && shot second-running
done
await "SELECT COUNT(*) FROM sessions WHERE completed = 1" 2 90
sleep 1
shot second-result
close

second="SELECT %s FROM sessions ORDER BY id DESC LIMIT 1"
correct=$(sql "$(printf "$second" correct)")
strokes=$(sql "$(printf "$second" strokes)")
errors=$((strokes - correct))
events=$(sql "SELECT COUNT(*) FROM key_events WHERE session_id = (SELECT MAX(id) FROM sessions)")
xp=$(sql "$(printf "$second" 'COALESCE(xp, 0)')")
echo "e2e: seed $seed, typed $typed of ${#keys[@]} keys with $mistakes mistakes; stored $strokes strokes," \
     "$correct correct, $events key events, $xp XP"
[ "$correct" -ge $((typed * 9 / 10)) ] || fail "only $correct of $typed keys counted as correct"
[ "$errors" -ge "$mistakes" ] || fail "$mistakes mistakes typed, $errors stored"
[ "$events" = "$strokes" ] || fail "$events key events for $strokes strokes"
[ "$xp" -gt 0 ] || fail "no XP"
[ "$(sql "$(printf "$second" endpoint_kind)")" = usb_hid ] || fail "not attributed to the USB connection"
echo "1 passed, 0 failed"
