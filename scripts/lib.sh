# Shared by scripts/test and scripts/run: installing, fetching, configuring, and a virtual display.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

prepare() {
  "$root/scripts/install-deps"
  third_party="$("$root/scripts/fetch-sources" | tail -n 1)"
}

configure() {  # configure PRESET
  cmake --preset "$1" -DFINGRAIL_THIRD_PARTY_DIR="$third_party" >/dev/null
}

# Starts one Xvfb for everything that follows unless a display exists; Wine needs one even for
# programs that never show a window.
xvfb_pid=""
ensure_display() {
  [ -n "${DISPLAY:-}" ] && return 0
  local n
  for n in $(seq 91 140); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 1 50); do
      [ -e "/tmp/.X11-unix/X$n" ] && break
      sleep 0.1
    done
    export DISPLAY=":$n"
    return 0
  done
  echo "no free X display number" >&2
  return 1
}

stop_display() {
  WINEPREFIX="$root/build/windows/wineprefix" wineserver -k >/dev/null 2>&1 || true
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
}
