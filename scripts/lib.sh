# Shared by the scripts: installing, fetching, configuring, a virtual display, running a fuzzer.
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

# Runs one fuzzer of the fuzz build for SECONDS on its corpus (build/fuzz/corpus/NAME, where new
# inputs go), with its seeds (fuzz/seeds/NAME/) and dictionary (fuzz/dicts/NAME.dict) when it has
# them. The output goes to LOG; fails when the fuzzer found a problem.
run_fuzzer() {  # run_fuzzer NAME SECONDS [LOG]  (LOG: build/fuzz/NAME.log unless named)
  local name="$1" seconds="$2" log="${3:-$root/build/fuzz/$1.log}"
  local corpus="$root/build/fuzz/corpus/$name" seeds="$root/fuzz/seeds/$name" dict="$root/fuzz/dicts/$name.dict"
  local exe
  exe=$(find "$root/build/fuzz" -type f -name "$name" -perm -u+x | head -n 1)
  [ -n "$exe" ] || { echo "no fuzzer $name in build/fuzz" >"$log"; return 1; }
  mkdir -p "$corpus"
  local args=(-max_total_time="$seconds" -rss_limit_mb=4096 -artifact_prefix="$root/build/fuzz/")
  [ -f "$dict" ] && args+=(-dict="$dict")
  args+=("$corpus")
  [ -d "$seeds" ] && args+=("$seeds")
  "$exe" "${args[@]}" >"$log" 2>&1
}
