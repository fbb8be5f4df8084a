#!/usr/bin/env bash
# The Japanese practice through a real input method: the real program with the stand-in keyboard
# on its own display, uim's XIM server with the anthy engine, romaji typed through the X server
# chunk by chunk, converted and committed as a person does. Rounds in a row in one run, ended by
# a commit, Escape, "もう一度", "次の練習" and leaving the page; then the input method drawing its
# composition in its own window. What was typed is checked against the stored rows, and the
# program must still be running at the end. Keys the input method consumes never reach Wine, so
# raw keystroke counts are not asserted here.
#   ime_rounds.sh FINGRAIL_EXE IME_SENTENCE_TOOL SCREENSHOT_FOLDER
set -euo pipefail
exe="$1"
sentence_tool="$2"
shots="$3"
mkdir -p "$shots"
e2e_name=ime
source "$(dirname "${BASH_SOURCE[0]}")/own_display.sh" 250

# A Japanese UTF-8 locale of the build's own: Xlib opens the input method only in one.
locales="$root/build/locale"
if [ ! -d "$locales/ja_JP.UTF-8" ]; then
  mkdir -p "$locales"
  localedef -i ja_JP -f UTF-8 "$locales/ja_JP.UTF-8" >/dev/null 2>&1 || [ -d "$locales/ja_JP.UTF-8" ] ||
    fail "localedef could not make ja_JP.UTF-8"
fi
export LOCPATH="$locales" XMODIFIERS=@im=uim
uim=""
style_key='HKCU\Software\Wine\X11 Driver'
finish() {
  [ -n "$uim" ] && kill "$uim" 2>/dev/null || true
  wine reg delete "$style_key" /v InputStyle /f >/dev/null 2>&1 || true
  pkill -u "$(id -u)" -f uim-helper-server 2>/dev/null || true
  cleanup
}
trap finish EXIT
# The server sometimes gives up on a display that is still settling while the fuzzers load the
# machine: it is started again, a few times, before the journey says it could not be had.
for attempt in 1 2 3; do
  LC_ALL=ja_JP.UTF-8 uim-xim --engine=anthy >"$scratch/uim.log" 2>&1 &
  uim=$!
  for _ in $(seq 1 100); do xprop -root XIM_SERVERS 2>/dev/null | grep -q uim && break; sleep 0.1; done
  xprop -root XIM_SERVERS 2>/dev/null | grep -q uim && break
  kill "$uim" 2>/dev/null || true
  uim=""
  sleep 2
done
xprop -root XIM_SERVERS 2>/dev/null | grep -q uim || fail "uim-xim did not start: $(cat "$scratch/uim.log")"
export LC_CTYPE=ja_JP.UTF-8

db="$scratch/ime.db"
windb="$(winepath -w "$db")"
start() { start_program "$exe" --demo --db "$windb"; }
shot() { import -display "$DISPLAY" -window root "$shots/ime-$1.png"; }
on_fail() { shot failed; }
keys() { xdotool key --delay 60 "$@" 2>/dev/null; sleep 0.4; }
romaji() { xdotool type --delay 70 "$1" 2>/dev/null; sleep 0.4; }
tab() { xdotool mousemove --window "$win" 60 "$1" click 1 2>/dev/null; sleep 1; }  # 32 today, 72 practice
chars() { python3 -c 'import sys; print(len(sys.argv[1]))' "$1"; }
completed() { sql "SELECT COUNT(*) FROM sessions WHERE completed = 1"; }
stopped() { sql "SELECT COUNT(*) FROM sessions WHERE completed = 0"; }
last() { sql "SELECT $1 FROM sessions ORDER BY id DESC LIMIT 1"; }
# A round typed as one long composition of あ, longer than any sentence, then committed: it ends
# on the commit and not before.
long_round() {  # long_round LENGTH
  local before
  before=$(completed)
  romaji "$(printf 'a%.0s' $(seq 1 "$1"))"
  sleep 1
  [ "$(completed)" = "$before" ] || fail "a round ended on an open composition"
  keys Return
  await "SELECT COUNT(*) FROM sessions WHERE completed = 1" $((before + 1)) 20
}
# The sentence of the last round, as the tool reads it: sentence, reading, romaji units, kana units.
learn_sentence() {  # learn_sentence FILTER
  mapfile -t sentence < <("$sentence_tool" "$(last seed)" "$1") || true
  [ "${#sentence[@]}" = 4 ] || fail "no sentence for seed $(last seed)"
  read -r -a units <<<"${sentence[2]}"
  read -r -a kana <<<"${sentence[3]}"
  [[ "${sentence[2]}" =~ ^[\ -~]+$ ]] || fail "part of ${sentence[0]} has no reading to type"
  [ "$(last target_chars)" = "$(chars "${sentence[0]}")" ] ||
    fail "stored $(last target_chars) characters for ${sentence[0]}"
}

start
sleep 3
close_program
sql "INSERT OR REPLACE INTO settings (key, value) VALUES ('practice.filter', 'hiragana')"
start
sleep 3
tab 72

# 1. A hiragana round typed as one composition: the user switches the input method on.
keys Return
keys shift+space
long_round 40
learn_sentence hiragana
[ "$(last strokes)" = "$(last target_chars)" ] || fail "the composition was counted: $(last strokes) strokes"
shot first-result

# 2. "もう一度": the same sentence chunk by chunk, with Backspace inside a composition, a wrong kana
# committed, taken back with Backspace and typed again.
click_again "$shots/ime-first-result.png"
sleep 1
wrong=-1
for chunk in 3 2 1; do
  for i in "${!units[@]}"; do
    # Neither in the first chunk (it shows Backspace inside a composition) nor in the last: a
    # wrong commit there would end the round.
    if [ "$i" -ge "$chunk" ] && [ $((i / chunk)) -lt $(((${#units[@]} - 1) / chunk)) ] &&
      [[ "${units[$i]}" =~ ^[kstnhmrgzdbp][aiueo]$ ]]; then
      wrong=$i
      break 2
    fi
  done
done
[ "$wrong" -ge 1 ] || fail "no unit to mistype in ${sentence[2]}"
started_ns=$(date +%s%N)
for ((i = 0; i < ${#units[@]}; i += chunk)); do
  text="" wrong_text="" length=0
  for ((j = i; j < i + chunk && j < ${#units[@]}; j++)); do
    text+="${units[$j]}"
    length=$((length + $(chars "${kana[$j]}")))
    if [ "$j" = "$wrong" ]; then
      vowel="${units[$j]:1:1}"
      [ "$vowel" = a ] && other=i || other=a
      wrong_text+="${units[$j]:0:1}$other"
    else
      wrong_text+="${units[$j]}"
    fi
  done
  if [ "$i" = 0 ]; then
    romaji "${text}k"
    keys BackSpace  # inside the composition: the input method's, not a correction
    keys Return
  elif [ "$text" != "$wrong_text" ]; then
    romaji "$wrong_text"
    keys Return
    shot wrong-kana
    for ((k = 0; k < length; k++)); do keys BackSpace; done
    corrections=$length
    romaji "$text"
    keys Return
  elif [ $((i + chunk)) -ge ${#units[@]} ]; then
    romaji "$text"
    sleep 1
    shot composing
    [ "$(completed)" = 1 ] || fail "the round ended before its last commit"
    keys Return
  else
    romaji "$text"
    keys Return
  fi
done
await "SELECT COUNT(*) FROM sessions WHERE completed = 1" 2 20
typing_ms=$((($(date +%s%N) - started_ns) / 1000000))
shot second-result
expected_kana="${kana[$wrong]}"
[ "$(last correct)" = "$(last target_chars)" ] || fail "$(last correct) of $(last target_chars) correct after the mend"
[ "$(last corrections)" = "$corrections" ] || fail "$(last corrections) corrections stored, $corrections typed"
[ "$(last romaji_errors)" -ge 1 ] || fail "the wrong kana was not counted"
[ "$(sql "SELECT errors FROM kana_errors WHERE kana = '$expected_kana' AND session_id = (SELECT MAX(id) FROM sessions)")" -ge 1 ] ||
  fail "no kana error for $expected_kana"
[ "$(last active_ms)" -ge $((typing_ms * 8 / 10)) ] || fail "timed $(last active_ms) ms of $typing_ms ms typing"
[ "$(last 'ime_name IS NULL')" = 1 ] || fail "an input method without a name stored as '$(last ime_name)'"

# 3. "次の練習" by Enter, a composition open, Escape twice: the input method cancels it, then the
# round stops.
keys Return
romaji "kak"
keys Escape
keys Escape
await "SELECT COUNT(*) FROM sessions WHERE completed = 0" 1 10
# 4. The next round in the same field, after a stop.
keys Return
long_round 40
# 5. Leaving the page with a composition open, then a round on coming back.
keys Return
romaji "sak"
tab 32
await "SELECT COUNT(*) FROM sessions WHERE completed = 0" 2 10
tab 72
# Wine's XIM bridge resets the input method of a top-level window only, so the composition left
# open stays in uim: the first Enter commits it outside any round, where the page drops it.
keys Return
keys Return
long_round 40

# 6. Conversions: a kanji sentence by its reading, converted with Space, committed with Enter.
sql "INSERT OR REPLACE INTO settings (key, value) VALUES ('practice.filter', 'jp')"
tab 32
tab 72
keys Return
long_round 80
learn_sentence jp
shot kanji-first-result
click_again "$shots/ime-kanji-first-result.png"
sleep 1
chunks=0
text=""
for i in "${!units[@]}"; do
  case "${units[$i]}" in
    [.,]) romaji "$text"; keys space; keys Return; romaji "${units[$i]}"; keys Return; text=""; chunks=$((chunks + 1)) ;;
    *) text+="${units[$i]}" ;;
  esac
done
if [ -n "$text" ]; then romaji "$text"; keys space; keys Return; fi
# A conversion of another length (がよく as 我欲) leaves the sentence short, as it would a person:
# what is missing is made up with more kana.
for _ in 1 2 3; do
  sleep 1
  [ "$(completed)" = 6 ] && break
  romaji aaaaa
  keys Return
done
await "SELECT COUNT(*) FROM sessions WHERE completed = 1" 6 20
shot kanji-result
[ "$(last commits)" -ge "$chunks" ] || fail "$(last commits) commits for $chunks chunks"
[ "$(last 'commit_ms IS NOT NULL AND first_commit_x10 IS NOT NULL')" = 1 ] || fail "no time to commit"
[ "$(last 'candidate_opens IS NULL')" = 1 ] || fail "candidate windows counted that were never seen"
close_program

# 7. The input method drawing its composition in its own window: only commits reach the program.
wine reg add "$style_key" /v InputStyle /t REG_SZ /d root /f >/dev/null 2>&1
start
sleep 3
tab 72
keys Return
keys shift+space
long_round 80
[ "$(last 'commit_ms IS NULL')" = 1 ] || fail "a time to commit stored that the input method never showed"
# Two commits a few seconds apart: the first starts the clock and stays out of the speed.
keys Return
romaji aaa
keys Return
sleep 2
long_round 60
[ "$(last active_ms)" -ge 2000 ] || fail "timed $(last active_ms) ms between two commits seconds apart"
[ "$(last wpm_x10)" -le 6000 ] || fail "a speed of $(last wpm_x10) tenths of a character a minute"
[ "$(last 'commit_ms IS NULL')" = 1 ] || fail "a time to commit stored that the input method never showed"
shot root-result
kill -0 "$app" 2>/dev/null || fail "the program ended"
close_program
echo "ime: $(completed) rounds completed, $(stopped) stopped, through the real input method"
echo "1 passed, 0 failed"
