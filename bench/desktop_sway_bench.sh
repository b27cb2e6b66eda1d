#!/usr/bin/env bash
# The reader as a native Wayland client under sway's headless backend
# (pixman, no GPU), beside a minimal SDL program on the same sway: resident
# memory 2 s after start (median of 3 starts each), CPU of the whole process
# over 10 s on a still page and with the pointer moved about 100 times a
# second (through the tests' virtual pointer, tests/wayland/wayland_input).
# The X11 figures of the same measures come from bench/desktop_bench.sh.
#
#   bench/desktop_sway_bench.sh [BUILD_DIR]     (default: build/)
#
# sway refuses to run as root: as root, sway and the programs run as
# "nobody", from copies in a scratch folder.
#
# Goal: resident memory <= 1.2 x the minimal program's.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
for program in Zinbrel bench_minimal_window wayland_input; do
  [ -x "$build/bin/$program" ] || { echo "desktop_sway_bench: $build/bin/$program is missing; run scripts/build" >&2; exit 1; }
done
command -v sway >/dev/null || { echo "desktop_sway_bench: sway is missing; run scripts/install-deps" >&2; exit 1; }

work="$(mktemp -d)"
chmod 755 "$work"
runtime="$work/runtime"
mkdir -m 700 "$runtime"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chown nobody "$runtime"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
for program in Zinbrel bench_minimal_window wayland_input; do install -m 755 "$build/bin/$program" "$work/"; done
cp -r "$root/demo" "$work/demo"
chmod -R a+rX "$work/demo"
printf '1\r\n800\r\n0\r\n0\r\n1\r\n1\r\npsychedelic.skn\r\ndata\r\n0\r\n' > "$work/demo/zinbrel.ini"
printf 'output HEADLESS-1 resolution 1280x1024 position 0 0\nfor_window [title=".*"] floating enable\n' > "$work/sway.config"
chmod 644 "$work/sway.config"

session=(env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$runtime" XDG_RUNTIME_DIR="$runtime" SDL_AUDIODRIVER=dummy)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
"${as_user[@]}" "${session[@]}" WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
  sway -c "$work/sway.config" >"$work/sway.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do ls "$runtime"/wayland-? >/dev/null 2>&1 && break; sleep 0.1; done
socket="$(basename "$(ls "$runtime"/wayland-? | head -n 1)")"
session+=(WAYLAND_DISPLAY="$socket")

ticks_per_second="$(getconf CLK_TCK)"
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
rss_kib() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }
percent() { awk -v a="$1" -v b="$2" -v s="$3" -v hz="$ticks_per_second" 'BEGIN {printf "%.2f", (b - a) * 100 / hz / s}'; }
median() { printf '%s\n' "$@" | sort -n | sed -n 2p; }
# start PROGRAM: runs it in the session from the demo folder; sets started.
# setpriv and env exec it, so the process id is the program's.
start() {
  (cd "$work/demo" && exec "${as_user[@]}" "${session[@]}" "$work/$1" >/dev/null 2>&1) &
  started=$!
  pids+=("$started")
}
stop() { kill "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }

reader=(); minimal=()
for _ in 1 2 3; do
  start Zinbrel; sleep 2; reader+=("$(rss_kib "$started")"); stop "$started"
  start bench_minimal_window; sleep 2; minimal+=("$(rss_kib "$started")"); stop "$started"
done
reader_rss="$(median "${reader[@]}")"
minimal_rss="$(median "${minimal[@]}")"

measure=10
start Zinbrel
probe="$started"
sleep 2
a="$(cpu_ticks "$probe")"; sleep "$measure"; b="$(cpu_ticks "$probe")"
still_cpu="$(percent "$a" "$b" "$measure")"
(for i in $(seq 0 999); do
   echo "move $((400 + i % 400)) $((300 + (i / 4) % 300)) 1280 1024"
   sleep 0.01
 done) | "${as_user[@]}" "${session[@]}" "$work/wayland_input" >/dev/null &
mover=$!
a="$(cpu_ticks "$probe")"; sleep "$measure"; b="$(cpu_ticks "$probe")"
pointer_cpu="$(percent "$a" "$b" "$measure")"
wait "$mover" 2>/dev/null || true
stop "$probe"

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
echo "desktop_sway_bench: sway headless (pixman) 1280x1024, demo magazine"
printf '\n%-44s %12s   %s\n' "measure" "figure" "goal"
printf '%-44s %11s%%   %s\n' "still page, CPU of one core" "$still_cpu" "-"
printf '%-44s %11s%%   %s\n' "pointer about 100 moves/s, CPU of one core" "$pointer_cpu" "-"
printf '%-44s %9s KiB   %s\n' "minimal SDL program, resident memory" "$minimal_rss" "-"
printf '%-44s %9s KiB   %s\n' "reader, still page, resident memory" "$reader_rss" "-"
printf '%-44s %12s   %s\n' "reader / minimal, resident memory" "$(ratio "$reader_rss" "$minimal_rss")" "<= 1.2"
