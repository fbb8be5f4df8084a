# Sourced by the end-to-end scripts: the project's Wine prefix, a scratch folder and a virtual
# display of their own (its number searched from $1), with a cleanup on exit that ends the program
# (`app`), Wine, the display and the scratch folder. `fail MESSAGE` stops the script with
# "$e2e_name: MESSAGE".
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
# A script may define on_fail (a last screenshot, say); it runs first.
fail() {
  if declare -F on_fail >/dev/null; then on_fail || true; fi
  echo "$e2e_name: $*" >&2
  exit 1
}

# start_program EXE ARGS...: starts the program under Wine and waits for its window (`win`).
start_program() {
  wine "$@" >/dev/null 2>&1 &
  app=$!
  for _ in $(seq 1 120); do
    win=$(xdotool search --name '^Fingrail( |$)' 2>/dev/null | head -n 1 || true)
    [ -n "$win" ] && return 0
    sleep 0.5
  done
  fail "the window did not appear"
}
# Closes the window as a user would and waits for the program to end.
close_program() {
  xdotool key --window "$win" alt+F4 2>/dev/null
  for _ in $(seq 1 60); do kill -0 "$app" 2>/dev/null || { app=""; return 0; }; sleep 0.5; done
  fail "the program did not end"
}

# The scratch database the journey reads back (`db`, set by the script), and a wait until an SQL
# query answers the expected value: await SQL VALUE SECONDS.
sql() { sqlite3 "$db" "$1"; }
await() {
  for _ in $(seq 1 "$3"); do [ "$(sql "$1" 2>/dev/null || true)" = "$2" ] && return 0; sleep 1; done
  fail "waited in vain for: $1 = $2 (got $(sql "$1" 2>/dev/null || true))"
}

# Clicks "もう一度" on the result screen pictured in SCREENSHOT: the button beside the green
# "次の練習", whose outline is the only long run of that green on a row left of the chart.
click_again() {
  local left top right bottom geometry wx wy
  read -r left top right bottom < <(convert "$1" -crop 560x800+200+0 +repage txt:- |
    awk -F'[,: ]+' '/#A3E635/ { n[$2]++; if (!($2 in lo) || $1 < lo[$2]) lo[$2] = $1; if ($1 > hi[$2]) hi[$2] = $1 }
                     END { for (y in n) if (n[y] >= 40) { if (b == "" || y + 0 > b) b = y + 0; if (t == "" || y + 0 < t) t = y + 0 }
                           if (b != "") print lo[b] + 200, t, hi[b] + 200, b }')
  [ -n "${bottom:-}" ] || fail "no result buttons in $1"
  geometry=$(xdotool getwindowgeometry --shell "$win")
  wx=$(echo "$geometry" | sed -n 's/^X=//p')
  wy=$(echo "$geometry" | sed -n 's/^Y=//p')
  xdotool mousemove --window "$win" $((right - wx + 30)) $((bottom - wy - 10)) click 1 2>/dev/null
}

for n in $(seq "$1" $(($1 + 49))); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
  Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  display=$!
  export DISPLAY=":$n"
  # Ready when it answers, not when its socket appears: with the fuzzers running beside the
  # journeys a server can take seconds to start.
  for _ in $(seq 1 300); do xdpyinfo -display ":$n" >/dev/null 2>&1 && break; sleep 0.1; done
  break
done
[ -n "$display" ] || fail "no free display"
