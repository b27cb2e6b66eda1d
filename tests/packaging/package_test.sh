#!/usr/bin/env bash
# Builds the Debian package as a distribution would: a build of its own,
# configured with -DZINBREL_WERROR=OFF and the compiler and linker flags
# dpkg-buildflags gives with every hardening feature on, packed with
# `cpack -G DEB`. Checks it with lintian (no errors or warnings, overrides
# ignored, none shipped; no hardening tag even among the informational ones)
# and its control fields, unpacks it with dpkg-deb -x into a scratch folder
# and runs the unpacked zinbrel-render on the unpacked demo, whose picture
# must be the developer build's, and the unpacked zinbrel-publish, whose
# site must show the same in headless Chromium and play its music. The web
# reader is built over the wasm codecs in ~/.cache/zinbrel alone.
#
# usage: package_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build="$1"
source_dir="$2"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
source "$(dirname "$0")/checks.sh"

# --- The distribution's build ----------------------------------------------
# As debhelper does it: build type None, so that only the distribution's
# flags count, CPPFLAGS (where _FORTIFY_SOURCE is) with the compiler flags,
# dpkg-buildflags asked in the source folder (its -ffile-prefix-map names it).
distribution="$scratch/build"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cppflags="$(cd "$source_dir" && dpkg-buildflags --get CPPFLAGS)"
cflags="$(cd "$source_dir" && dpkg-buildflags --get CFLAGS) $cppflags"
cxxflags="$(cd "$source_dir" && dpkg-buildflags --get CXXFLAGS) $cppflags"
ldflags="$(cd "$source_dir" && dpkg-buildflags --get LDFLAGS)"
jobs="$(nproc)"
[ "$jobs" -le 8 ] || jobs=8
if ! (CFLAGS="$cflags" CXXFLAGS="$cxxflags" LDFLAGS="$ldflags"         cmake -S "$source_dir" -B "$distribution" -DCMAKE_BUILD_TYPE=None -DZINBREL_WERROR=OFF               -DZINBREL_TESTS=OFF -DZINBREL_BENCH=OFF -DZINBREL_WEB=ON -DZINBREL_WASM_CACHED_ONLY=ON &&
      cmake --build "$distribution" -j "$jobs") >"$scratch/build.log" 2>&1; then
  tail -n 40 "$scratch/build.log"
  echo "0 passed, 1 failed"
  exit 1
fi
check "the distribution's build compiles nothing with -Werror" \
  bash -c '! grep -o -- "-Werror\( \|\"\)" "$1"' _ "$distribution/compile_commands.json"
check "the distribution's build compiles with its hardening flags" \
  bash -c 'grep -c "\"command\"" "$1" >"$2/all" && grep -F -c -- "$3" "$1" >"$2/hardened" && cmp -s "$2/all" "$2/hardened"' \
  _ "$distribution/compile_commands.json" "$scratch" "$cxxflags"

if ! (cd "$scratch" && cpack -G DEB --config "$distribution/CPackConfig.cmake" -B "$scratch/out-dir") >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log"
  echo "$passed passed, $((failed + 1)) failed"
  exit 1
fi
deb="$(ls "$scratch"/out-dir/*.deb)"

# --- Control fields --------------------------------------------------------
field() { dpkg-deb -f "$deb" "$1"; }
check "the package is called zinbrel" test "$(field Package)" = zinbrel
check "its architecture is the machine's" test "$(field Architecture)" = "$(dpkg --print-architecture)"
# dpkg-shlibdeps turns the programs' shared libraries into these packages.
for library in libc6 libstdc++6 libsdl2-2.0-0 libopenmpt0 libcdio19 libfltk1.3 libpng16-16 libjpeg62-turbo libx11-6; do
  check "Depends names $library" bash -c 'dpkg-deb -f "$1" Depends | tr "," "\n" | grep -q "^ *$2\( \|$\)"' _ "$deb" "$library"
done
check "Depends gives versions from the symbols files" bash -c 'dpkg-deb -f "$1" Depends | grep -q "libc6 (>= 2\."' _ "$deb"
check "Recommends names libdecor's plug-in for Wayland decorations" test "$(field Recommends)" = libdecor-0-plugin-1-cairo

# --- Lintian ---------------------------------------------------------------
check "lintian finds no error and no warning, with overrides ignored" \
  lintian --no-override --fail-on error,warning --display-level '>=warning' "$deb"
check "lintian finds no hardening tag, informational ones included" \
  bash -c '! lintian --no-override --display-info "$1" | grep " hardening-"' _ "$deb"
check "the package ships no lintian overrides" \
  bash -c '! dpkg-deb -c "$1" | grep -q "usr/share/lintian/overrides"' _ "$deb"

# --- Unpacked --------------------------------------------------------------
root="$scratch/root"
check "dpkg-deb -x unpacks it" dpkg-deb -x "$deb" "$root"
doc="$root/usr/share/doc/zinbrel"
check "the copyright file is machine-readable and names GPL-3.0-or-later" \
  bash -c 'head -n 1 "$1" | grep -q "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" &&
           grep -q "^License: GPL-3.0-or-later" "$1" && grep -q "^License: bitstream-vera" "$1"' _ "$doc/copyright"
check "the changelog's version is the package's" \
  bash -c 'zcat "$1" | head -n 1 | grep -q "^zinbrel ($2) "' _ "$doc/changelog.gz" "$(field Version)"
check "the unpacked zinbrel-render renders the unpacked demo from another folder" \
  bash -c 'cd / && "$1/usr/bin/zinbrel-render" "$1/usr/share/zinbrel/demo" "$2/demo.png"' _ "$root" "$scratch"
# Without a display the unpacked reader gets as far as the window: it found
# the unpacked demo, its skin, fonts and backgrounds first.
check "the unpacked zinbrel --demo finds the unpacked demo" \
  bash -c 'out="$(cd / && env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy "$1/usr/bin/zinbrel" --demo 2>&1)"; status=$?
           [ "$status" -eq 3 ] && grep -qx "Error: Cannot open the display" <<<"$out" || { echo "exit $status: $out"; false; }' _ "$root"
check "the picture is the demo's 800 x 600 first page" \
  bash -c 'file -b "$1" | grep -q "^PNG image data, 800 x 600, 8-bit/color RGB"' _ "$scratch/demo.png"
check "the picture is what the build renders of the source demo" \
  bash -c '"$1/bin/zinbrel-render" "$1/share/zinbrel/demo" "$2/build-demo.png" &&
           test "$(compare -metric AE "$2/demo.png" "$2/build-demo.png" null: 2>&1)" = 0' _ "$build" "$scratch"
# The unpacked zinbrel-publish finds the unpacked web reader beside it; the
# demo with effects off, so that its first page comes without intro.
cp -r "$root/usr/share/zinbrel/demo" "$scratch/web-demo"
sed -i '6s/.*/1/' "$scratch/web-demo/zinbrel.ini"
check "the unpacked zinbrel-publish publishes the unpacked demo" \
  bash -c 'cd / && "$1/usr/bin/zinbrel-publish" "$2/web-demo" "$2/site" >/dev/null' _ "$root" "$scratch"
check "the published demo shows in Chromium as zinbrel-render draws it, and plays after the first key" \
  env NODE_PATH=/usr/share/nodejs node --no-experimental-fetch "$source_dir/tests/web/site_check.js" \
    "$scratch/site" "$root/usr/bin/zinbrel-render" "$scratch/web-demo" "$scratch/site-check"
check "the unpacked programs are stripped" \
  bash -c 'for f in "$1"/usr/bin/*; do file -b "$f" | grep -q ", stripped" || { echo "$f"; exit 1; }; done' _ "$root"

finish
