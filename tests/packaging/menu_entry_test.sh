#!/usr/bin/env bash
# The installed menu entry's command, run from a folder that is no magazine
# with only the scratch prefix's bin/ added to PATH, shows the demo: the
# window shows what the installed preview tool renders of the installed demo.
# The test brings its own X server, so no other test's window can cover it.
#
# usage: menu_entry_test.sh BUILD_DIR
set -uo pipefail
build="$1"
scratch="$(mktemp -d)"
prefix="$scratch/prefix"
xvfb_pid=""
reader_pid=""
cleanup() {
  [ -n "$reader_pid" ] && kill -9 "$reader_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; echo "0 passed, 1 failed"; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 || { cat "$scratch/install.log"; fail "install"; }

display=""
for n in $(seq 150 250); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || fail "no free display number"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
export DISPLAY="$display"

command_line="$(sed -n 's/^Exec=//p' "$prefix/share/applications/org.zinbrel.Zinbrel.desktop")"
[ -n "$command_line" ] || fail "the entry has no Exec line"
# The command is split into words as the desktop splits it (no quoting in it).
read -r -a words <<<"$command_line"
(cd / && PATH="$prefix/bin:/usr/bin:/bin" SDL_AUDIODRIVER=dummy exec "${words[@]}") >"$scratch/reader.log" 2>&1 &
reader_pid=$!
window="$(timeout 20 xdotool search --sync --onlyvisible --pid "$reader_pid" --name '^Zinbrel$' | head -n 1)"
[ -n "$window" ] || { cat "$scratch/reader.log"; fail "the reader's window did not appear"; }
# A key press during the intro ends it at once; the pointer rests on 0,0.
xdotool windowfocus --sync "$window" mousemove --window "$window" 0 0 key x

"$prefix/bin/zinbrel-render" --pointer 0,0 "$prefix/share/zinbrel/demo" "$scratch/expected.png" ||
  fail "the installed preview tool did not render the installed demo"
difference="no capture"
for _ in $(seq 1 60); do
  # Bounded: import that cannot take the window waits for a click for good.
  if timeout 20 import -window "$window" "$scratch/shot.png" 2>/dev/null; then
    difference="$(compare -metric AE "$scratch/shot.png" "$scratch/expected.png" null: 2>&1)"
    [ "$difference" = "0" ] && break
  fi
  sleep 0.25
done
[ "$difference" = "0" ] || fail "the window is not the demo's first page: $difference pixels differ"

xdotool windowfocus --sync "$window" key F4
for _ in $(seq 1 100); do kill -0 "$reader_pid" 2>/dev/null || break; sleep 0.1; done
wait "$reader_pid"
status=$?
reader_pid=""
[ "$status" -eq 0 ] || fail "the reader ended with $status after F4"
echo "1 passed, 0 failed"
