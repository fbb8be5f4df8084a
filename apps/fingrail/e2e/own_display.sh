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
fail() { echo "$e2e_name: $*" >&2; exit 1; }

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

for n in $(seq "$1" $(($1 + 49))); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
  Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  display=$!
  export DISPLAY=":$n"
  for _ in $(seq 1 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  break
done
[ -n "$display" ] || fail "no free display"
