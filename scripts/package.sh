#!/usr/bin/env bash
# Builds a release from scratch, as root on Debian 12, from the repository's root:
#   dist/kestrimo-<version>-win32.zip       Kestrimo.exe, kestrimo-cli.exe (32-bit),
#                                           README.txt, LICENSE, SHA256SUMS
#   dist/kestrimo-cli_<version>_amd64.deb  kestrimo-cli and its manual page
# then inspects both (packaging/check_release.py). The same sources give the
# same bytes: times come from the last commit (SOURCE_DATE_EPOCH), and no path
# or time of the build goes into a program or an archive.
#
#   scripts/package.sh --verify   builds twice, in two fresh clones of HEAD in
#                                 folders of their own, and compares the artifacts
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = --verify ]; then
  work=$(mktemp -d /tmp/kestrimo-verify.XXXXXX)
  trap 'rm -rf "$work"' EXIT
  for side in first second; do
    echo "== package: building in a fresh clone, $work/$side"
    git clone --quiet --no-local "$PWD" "$work/$side"
    (cd "$work/$side" && scripts/package.sh)
    sleep 2  # the second build starts at another time
  done
  different=0
  for artifact in "$work"/first/dist/*; do
    name=$(basename "$artifact")
    if cmp --silent "$artifact" "$work/second/dist/$name"; then
      echo "   same bytes: $name ($(sha256sum <"$artifact" | cut -c1-16))"
    else
      echo "   DIFFERENT:  $name" >&2
      different=1
    fi
  done
  [ "$(ls "$work/first/dist")" = "$(ls "$work/second/dist")" ] || { echo "   the artifacts differ in name" >&2; different=1; }
  [ $different = 0 ] && echo "== package: both builds gave the same bytes"
  exit $different
fi

scripts/setup.sh packaging
version=$(sed -n 's/^project(Kestrimo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
export SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
# Files made by the build carry the umask in their permissions.
umask 022

echo "== package: Kestrimo $version, as of $(date -u -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M UTC')"
rm -rf build/package-windows build/package-native dist
mkdir dist
cmake --preset package-windows >/dev/null
cmake --build --preset package-windows --target Kestrimo kestrimo-cli
cmake --preset package-native >/dev/null
cmake --build --preset package-native

/usr/bin/python3 packaging/make_zip.py "dist/kestrimo-$version-win32.zip" "kestrimo-$version" \
  build/package-windows/app/Kestrimo.exe build/package-windows/cli/kestrimo-cli.exe \
  build/package-windows/README.txt LICENSE
(cd build/package-native && cpack --config CPackConfig.cmake -B "$PWD/cpack" >/dev/null)
cp "build/package-native/cpack/kestrimo-cli_${version}_amd64.deb" dist/

echo "== package: checking what was written"
/usr/bin/python3 packaging/check_release.py dist "$version"
(cd dist && sha256sum ./*)
