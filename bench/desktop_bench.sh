#!/usr/bin/env bash
# The reader on a desktop: CPU of the whole process (all its threads) on a
# still page, during the intro's first hold, with the pointer moved about 100
# times a second, and during auto-scroll; presents per second; resident
# memory on a still page beside a minimal SDL program (bench_minimal_window)
# measured in the same run on the same private X server.
#
#   bench/desktop_bench.sh [BUILD_DIR]     (default: build/)
#
# Goals: still page <= 1 % of one core; intro hold <= 2 %; pointer at 100
# moves/s <= 10 %; auto-scroll about 25 presents/s (one per new position);
# resident memory <= 1.2 x the minimal program's.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
probe="$build/bin/bench_reader_probe"
minimal="$build/bin/bench_minimal_window"
for program in "$probe" "$minimal"; do
  [ -x "$program" ] || { echo "desktop_bench: $program is missing; run scripts/build" >&2; exit 1; }
done

work="$(mktemp -d)"
display=""
for n in $(seq 150 199); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "desktop_bench: no free display number" >&2; exit 1; }
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 1 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
export DISPLAY="$display"

cp -r "$root/demo" "$work/demo"
ticks_per_second="$(getconf CLK_TCK)"

# utime + stime of a process and all its threads, in clock ticks.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
rss_kib() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }
# Percent of one core between two tick readings over a number of seconds.
percent() { awk -v a="$1" -v b="$2" -v s="$3" -v hz="$ticks_per_second" 'BEGIN {printf "%.2f", (b - a) * 100 / hz / s}'; }

# settings: use skin size, 800, full screen 0, 16-bit 0, no sound, no effects
# ($1: 1 or 0), the demo's skin and data.
write_settings() {
  printf '1\r\n800\r\n0\r\n0\r\n1\r\n%s\r\npsychedelic.skn\r\ndata\r\n0\r\n' "$1" > "$work/demo/zinbrel.ini"
}

# start_probe AFTER [ENV...]: starts the reader probe counting presents from
# AFTER seconds; sets probe_pid.
start_probe() {
  local after="$1"; shift
  (cd "$work/demo" && exec env ZINBREL_PROBE_AFTER="$after" "$@" "$probe" 2>"$work/probe.err") &
  probe_pid=$!
  pids+=("$probe_pid")
}

stop_probe() {
  kill -TERM "$probe_pid"
  wait "$probe_pid" 2>/dev/null || true
  presents_line="$(grep '^presents' "$work/probe.err" || echo 'presents ? in ? s')"
}

presents_per_second() { echo "$presents_line" | awk '{ if ($4 > 0) printf "%.1f", $2 / $4; else print "?" }'; }

measure=10

echo "desktop_bench: display $display 1280x1024x24, demo magazine, console path by the reader's own choice"

# --- the minimal SDL program -------------------------------------------------
"$minimal" &
minimal_pid=$!
pids+=("$minimal_pid")
sleep 2
minimal_rss="$(rss_kib "$minimal_pid")"
a="$(cpu_ticks "$minimal_pid")"; sleep "$measure"; b="$(cpu_ticks "$minimal_pid")"
minimal_cpu="$(percent "$a" "$b" "$measure")"
kill "$minimal_pid"; wait "$minimal_pid" 2>/dev/null || true

# --- still page ---------------------------------------------------------------
write_settings 1
start_probe 2
sleep 2
still_rss="$(rss_kib "$probe_pid")"
a="$(cpu_ticks "$probe_pid")"; sleep "$measure"; b="$(cpu_ticks "$probe_pid")"
still_cpu="$(percent "$a" "$b" "$measure")"
stop_probe
still_presents="$(presents_per_second)"

# --- the intro's first hold (title.jpg, 5 s) -----------------------------------
write_settings 0
start_probe 1
sleep 1
a="$(cpu_ticks "$probe_pid")"; sleep 3.5; b="$(cpu_ticks "$probe_pid")"
intro_cpu="$(percent "$a" "$b" 3.5)"
kill -TERM "$probe_pid"; wait "$probe_pid" 2>/dev/null || true

# --- the pointer moved about 100 times a second --------------------------------
write_settings 1
start_probe 2
sleep 2
moves=()
for i in $(seq 0 999); do
  x=$((200 + (i % 400))); y=$((200 + (i / 4) % 300))
  moves+=(mousemove "$x" "$y" sleep 0.01)
done
a="$(cpu_ticks "$probe_pid")"
start_moves="$(date +%s.%N)"
xdotool "${moves[@]}"
end_moves="$(date +%s.%N)"
b="$(cpu_ticks "$probe_pid")"
move_seconds="$(awk -v s="$start_moves" -v e="$end_moves" 'BEGIN {printf "%.2f", e - s}')"
pointer_cpu="$(percent "$a" "$b" "$move_seconds")"
move_rate="$(awk -v s="$move_seconds" 'BEGIN {printf "%.0f", 1000 / s}')"
stop_probe
pointer_presents="$(presents_per_second)"

# --- auto-scroll (Return on the contents page) ----------------------------------
# The contents page scrolls for about 7 s at 25 pixels a second before its
# end stops the auto-scroll; the count covers 4 s of it.
write_settings 1
start_probe 2.5
sleep 2
window="$(xdotool search --sync --onlyvisible --pid "$probe_pid" --name '^Zinbrel$' | head -n 1)"
xdotool mousemove --window "$window" 5 5 key --window "$window" Return
sleep 0.5
a="$(cpu_ticks "$probe_pid")"; sleep 4; b="$(cpu_ticks "$probe_pid")"
scroll_cpu="$(percent "$a" "$b" 4)"
stop_probe
scroll_presents="$(presents_per_second)"

# --- memory of the GPU-renderer path, for comparison ----------------------------
write_settings 1
start_probe 0 SDL_FRAMEBUFFER_ACCELERATION=1
sleep 2
renderer_rss="$(rss_kib "$probe_pid")"
kill -TERM "$probe_pid"; wait "$probe_pid" 2>/dev/null || true

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
printf '\n%-44s %12s   %s\n' "measure" "figure" "goal"
printf '%-44s %11s%%   %s\n' "still page, CPU of one core" "$still_cpu" "<= 1 %"
printf '%-44s %12s   %s\n' "still page, presents per second" "$still_presents" "0"
printf '%-44s %11s%%   %s\n' "intro hold, CPU of one core" "$intro_cpu" "<= 2 %"
printf '%-44s %11s%%   %s\n' "pointer at $move_rate moves/s, CPU of one core" "$pointer_cpu" "<= 10 %"
printf '%-44s %12s   %s\n' "pointer moving, presents per second" "$pointer_presents" "<= refresh rate"
printf '%-44s %11s%%   %s\n' "auto-scroll, CPU of one core" "$scroll_cpu" "-"
printf '%-44s %12s   %s\n' "auto-scroll, presents per second" "$scroll_presents" "about 25"
printf '%-44s %9s KiB   %s\n' "minimal SDL program, resident memory" "$minimal_rss" "-"
printf '%-44s %11s%%   %s\n' "minimal SDL program, idle CPU" "$minimal_cpu" "-"
printf '%-44s %9s KiB   %s\n' "reader, still page, resident memory" "$still_rss" "-"
printf '%-44s %12s   %s\n' "reader / minimal, resident memory" "$(ratio "$still_rss" "$minimal_rss")" "<= 1.2"
printf '%-44s %9s KiB   %s\n' "reader on the GPU renderer path, memory" "$renderer_rss" "-"
printf '%-44s %12s   %s\n' "GPU renderer path / minimal" "$(ratio "$renderer_rss" "$minimal_rss")" "-"
