#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what lands there: the
# programs under their installed names, the demo magazine, the menu entries,
# the AppStream data, the icons and the manual pages.
#
# usage: install_tree_test.sh BUILD_DIR SOURCE_DIR WEB
# WEB is 1 when the build has the web reader (ZINBREL_WEB), else 0.
set -uo pipefail
build="$1"
source_dir="$2"
web="$3"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/prefix"
programs=(zinbrel zinbrel-setup zinbrel-render zinbrel-check zinbrel-publish)
icon_sizes=(16 22 24 32 48 64 128 256)
source "$(dirname "$0")/checks.sh"

same_text() { [ "$1" = "$2" ] || { echo "got [$1], want [$2]"; return 1; }; }
desktop_value() { sed -n "s/^$2=//p" "$1"; }

if ! cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1; then
  cat "$scratch/install.log"
  echo "0 passed, 1 failed"
  exit 1
fi

# --- The programs ----------------------------------------------------------
check "bin/ holds exactly the installed names" \
  same_text "$(cd "$prefix/bin" && ls | sort | tr '\n' ' ')" "$(printf '%s\n' "${programs[@]}" | sort | tr '\n' ' ')"
for name in "${programs[@]}"; do
  check "bin/$name is an executable" test -x "$prefix/bin/$name"
  check "$name --version names the program by its installed name" \
    same_text "$("$prefix/bin/$name" --version)" "$name (Zinbrel) $(sed -n 's/^zinbrel (\([^)]*\)).*/\1/p;q' "$source_dir/packaging/changelog")"
  check "$name --help begins with its installed name" \
    bash -c '"$1" --help | head -n 1 | grep -q "^usage: $2\( \|$\)"' _ "$prefix/bin/$name" "$name"
done

# --- The demo magazine -----------------------------------------------------
demo="$prefix/share/zinbrel/demo"
check "the demo is installed whole, without the generator's README" \
  diff -r --exclude=README "$source_dir/demo" "$demo"
check "the demo has no README" test ! -e "$demo/README"
check "the installed checker finds nothing in the installed demo" \
  bash -c 'cd / && "$1/bin/zinbrel-check" --notes "$2" | tail -n 1 | grep -q "^0 errors, 0 warnings, 0 notes in "' _ "$prefix" "$demo"
check "the installed preview tool renders the installed demo from another folder" \
  bash -c 'cd / && "$1/bin/zinbrel-render" "$2" "$3/demo.png" && test -s "$3/demo.png"' _ "$prefix" "$demo" "$scratch"

if [ "$web" = 1 ]; then
  check "the installed zinbrel-publish publishes the installed demo with the web reader beside it" \
    bash -c 'cd / && "$1/bin/zinbrel-publish" "$2" "$3/site" >/dev/null &&
             for f in index.html zinbrel.js zinbrel.wasm zinbrel-worklet.js; do cmp "$1/share/zinbrel/web/$f" "$3/site/$f" || exit 1; done &&
             test -s "$3/site/magazine.bundle"' _ "$prefix" "$demo" "$scratch"
else
  check "without the web reader the installed zinbrel-publish says that it is missing" \
    bash -c 'out="$(cd / && "$1/bin/zinbrel-publish" "$2" "$3/site" 2>&1)"; status=$?
             [ "$status" -eq 1 ] && grep -q "the web reader is missing" <<<"$out"' _ "$prefix" "$demo" "$scratch"
fi

# --- Menu entries ----------------------------------------------------------
reader_entry="$prefix/share/applications/org.zinbrel.Zinbrel.desktop"
setup_entry="$prefix/share/applications/org.zinbrel.Zinbrel.Setup.desktop"
for entry in "$reader_entry" "$setup_entry"; do
  check "$(basename "$entry") validates" desktop-file-validate "$entry"
  check "$(basename "$entry") names an installed icon" \
    test -f "$prefix/share/icons/hicolor/48x48/apps/$(desktop_value "$entry" Icon).png"
done
check "the reader's entry opens the demo" same_text "$(desktop_value "$reader_entry" Exec)" "zinbrel --demo"
check "the setup entry runs zinbrel-setup" same_text "$(desktop_value "$setup_entry" Exec)" "zinbrel-setup"
check "the setup entry stays out of the menu" same_text "$(desktop_value "$setup_entry" NoDisplay)" "true"

# --- AppStream -------------------------------------------------------------
metainfo="$prefix/share/metainfo/org.zinbrel.Zinbrel.metainfo.xml"
check "the metainfo validates" appstreamcli validate --no-net "$metainfo"
check "the metainfo's launchable is the reader's entry" \
  grep -q '<launchable type="desktop-id">org.zinbrel.Zinbrel.desktop</launchable>' "$metainfo"
for name in "${programs[@]}"; do
  check "the metainfo provides $name" grep -q "<binary>$name</binary>" "$metainfo"
done

# --- Icons -----------------------------------------------------------------
for size in "${icon_sizes[@]}"; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/zinbrel.png"
  check "the ${size}x${size} icon is a ${size} x ${size} RGBA PNG" \
    bash -c 'file -b "$1" | grep -q "^PNG image data, $2 x $2, 8-bit/color RGBA"' _ "$icon" "$size"
done
check "the scalable icon is SVG" \
  grep -q '<svg xmlns="http://www.w3.org/2000/svg"' "$prefix/share/icons/hicolor/scalable/apps/zinbrel.svg"

# --- Manual pages ----------------------------------------------------------
for name in "${programs[@]}"; do
  page="$prefix/share/man/man1/$name.1.gz"
  check "$name.1.gz is installed" test -f "$page"
  check "$name.1 passes mandoc -T lint" bash -c 'zcat "$1" | mandoc -T lint -W warning' _ "$page"
  check "$name.1 formats without man warnings" \
    bash -c 'out="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$1" 2>&1 >/dev/null)"; [ -z "$out" ] || { echo "$out"; false; }' _ "$page"
  # Every option the program's --help lists is described in its manual.
  for option in $("$prefix/bin/$name" --help | grep -o -- '^  --[a-z-]*'); do
    check "$name.1 describes $option" \
      bash -c 'zcat "$1" | sed "s/\\\\-/-/g" | grep -q -E -- "^\.(B|BI|BR) $2( |\$)"' _ "$page" "$option"
  done
done

finish
