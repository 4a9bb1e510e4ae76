#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# release.sh [--dirty]: builds the release from this commit, in fresh build
# folders under build-release/, into dist/:
#   rotaphon_VERSION_amd64.deb               Debian package (/usr/lib/vst, /usr/lib/lv2, /usr/bin)
#   rotaphon-VERSION-linux-x86_64.tar.gz     the same files with install.sh and uninstall.sh
#   rotaphon-VERSION-windows.zip             x64/ and x86/: both plug-ins and vsttool.exe
#   rotaphon-VERSION-windows-setup.exe       the Windows installer (NSIS)
#   debug/TARGET/*.debug                     the debug information the shipped binaries were stripped of
#                                            (the LV2 bundle's in debug/linux-x86_64/BUNDLE/)
#   SHA256SUMS                               over all of them
# The version is the top-level CMake project's. Times come from the commit
# (SOURCE_DATE_EPOCH), so two runs on one commit give the same bytes
# (scripts/release-reproducible.sh compares two). A tree with uncommitted
# changes is refused unless --dirty is given (to try changes to this script).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
if [[ "${1:-}" != --dirty && -n "$(git status --porcelain)" ]]; then
  echo "release.sh: the tree has uncommitted changes (commit them, or try with --dirty)" >&2
  exit 1
fi
scripts/release-deps.sh

version=$(sed -n 's/^project(Rotaphon VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
export TZ=UTC LC_ALL=C.UTF-8
umask 022
jobs=${JOBS:-4}
work=$root/build-release
dist=$root/dist
rm -rf "$work" "$dist"
mkdir -p "$work" "$dist/debug"
release=$root/scripts/release
# Release builds with debug information, which stripping moves to dist/debug/
# (-g changes no generated code).
build_options=(-G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O3 -DNDEBUG -g"
               "-DCMAKE_C_FLAGS_RELEASE=-O3 -DNDEBUG -g" -DQOR_TESTS=OFF -DQOR_BENCHMARKS=OFF)

# strip_binary TOOL_PREFIX FILE DEBUG_FOLDER: keeps FILE's debug information
# in DEBUG_FOLDER/NAME.debug, strips FILE and links it to that file.
strip_binary() {
  local tools=$1 file=$2 debug=$3
  local name=${file##*/} before
  before=$(stat -c %s "$file")
  mkdir -p "$debug"
  if [[ -e "$debug/$name.debug" ]]; then
    echo "release.sh: two binaries would share $debug/$name.debug" >&2
    exit 1
  fi
  "${tools}objcopy" --only-keep-debug "$file" "$debug/$name.debug"
  "${tools}strip" --remove-section=.comment --remove-section=.note --strip-unneeded "$file"
  (cd "$debug" && "${tools}objcopy" --add-gnu-debuglink="$name.debug" "$file")
  printf '%-34s %-16s %10d %10d\n' "$name" "${debug##*/}" "$before" "$(stat -c %s "$file")" >>"$work/sizes.txt"
}

# fix_times FOLDER: every file's time is the commit's.
fix_times() {
  find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

echo "== Linux"
cmake -S . -B "$work/linux" "${build_options[@]}" -DCMAKE_INSTALL_PREFIX=/usr >"$work/linux.log"
cmake --build "$work/linux" -j "$jobs" >>"$work/linux.log"
stage=$work/stage-linux
DESTDIR=$stage cmake --install "$work/linux" >>"$work/linux.log"
for binary in "$stage"/usr/lib/vst/*.so "$stage"/usr/bin/vsttool; do
  strip_binary "" "$binary" "$dist/debug/linux-x86_64"
done
# The LV2 binaries share the VST libraries' names: their debug files go apart.
while IFS= read -r -d '' binary; do
  bundle=${binary%/*}
  strip_binary "" "$binary" "$dist/debug/linux-x86_64/${bundle##*/}"
done < <(find "$stage/usr/lib" -path '*/lv2/*' -name '*.so' -print0 2>/dev/null | sort -z)

echo "== Debian package"
deb=$work/deb
cp -a "$stage" "$deb"
doc=$deb/usr/share/doc/rotaphon
mkdir -p "$doc" "$deb/DEBIAN"
cp "$release/copyright" "$doc/copyright"
gzip -9n <README.md >"$doc/README.md.gz"
changelog_date=$(date -R -d "@$SOURCE_DATE_EPOCH")
printf 'rotaphon (%s) unstable; urgency=medium\n\n  * Release %s.\n\n -- Qor Audio Project <rotaphon@example.org>  %s\n' \
  "$version" "$version" "$changelog_date" | gzip -9n >"$doc/changelog.gz"
# dpkg-shlibdeps reads the package's name from a debian/control of its own.
mkdir -p "$work/shlibs/debian"
printf 'Source: rotaphon\n\nPackage: rotaphon\nArchitecture: amd64\n' >"$work/shlibs/debian/control"
mapfile -t elf_files < <(find "$deb/usr" -type f \( -name '*.so' -o -path '*/bin/*' \) | sort)
depends=$(cd "$work/shlibs" && dpkg-shlibdeps -O "${elf_files[@]}" 2>"$work/shlibdeps.log" | sed -n 's/^shlibs:Depends=//p')
sed -e "s/@VERSION@/$version/" -e "s/@DEPENDS@/$depends/" -e "s/@INSTALLED_SIZE@/$(du -sk --exclude=DEBIAN "$deb" | cut -f1)/" \
  "$release/control.in" >"$deb/DEBIAN/control"
(cd "$deb" && find usr -type f | sort | xargs md5sum >DEBIAN/md5sums)
fix_times "$deb"
dpkg-deb --root-owner-group -Zxz --build "$deb" "$dist/rotaphon_${version}_amd64.deb" >/dev/null
echo "lintian:"
lintian --fail-on error --display-info "$dist/rotaphon_${version}_amd64.deb" | tee "$work/lintian.txt"

echo "== Linux archive"
archive=rotaphon-$version-linux-x86_64
folder=$work/$archive
mkdir -p "$folder/vst" "$folder/bin"
cp "$stage"/usr/lib/vst/*.so "$folder/vst/"
cp "$stage/usr/bin/vsttool" "$folder/bin/"
if [[ -d "$stage/usr/lib/lv2" ]]; then
  cp -R "$stage/usr/lib/lv2" "$folder/lv2"
fi
cp README.md LICENSE "$folder/"
cp "$release/copyright" "$folder/COPYRIGHT"
cp "$release/install.sh" "$release/uninstall.sh" "$release/folders.sh" "$folder/"
fix_times "$folder"
tar --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner -C "$work" -cf - "$archive" \
  | gzip -9n >"$dist/$archive.tar.gz"

declare -A triplets=([x64]=x86_64-w64-mingw32 [x86]=i686-w64-mingw32)
windows=rotaphon-$version-windows
files=$work/$windows
for target in x64 x86; do
  echo "== Windows $target"
  triplet=${triplets[$target]}
  build=$work/windows-$target
  cmake -S . -B "$build" "${build_options[@]}" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-windows-$target.cmake" \
    -DQOR_WINDOWS_PREFIXES="$(scripts/windows-libraries.sh "$triplet")" >"$build.log"
  cmake --build "$build" -j "$jobs" --target SorvantaPhaseStereo SorvantaPhaseMono vsttool >>"$build.log"
  mkdir -p "$files/$target"
  cp "$build"/plugins/*.dll "$build/tools/vsttool.exe" "$files/$target/"
  for binary in "$files/$target"/*; do
    strip_binary "$triplet-" "$binary" "$dist/debug/windows-$target"
  done
done
sed 's/$/\r/' README.md >"$files/README.txt"
sed 's/$/\r/' LICENSE >"$files/LICENSE.txt"
sed 's/$/\r/' "$release/copyright" >"$files/COPYRIGHT.txt"
fix_times "$files"
(cd "$work" && find "$windows" | sort | zip -X -D -q -9 -@ "$dist/$windows.zip")
echo "== Windows installer"
makensis -V2 -DVERSION="$version" -DFILES="$files" -DOUTFILE="$dist/$windows-setup.exe" "$release/rotaphon.nsi"

fix_times "$dist/debug"
(cd "$dist" && find . -type f ! -name SHA256SUMS -printf '%P\n' | sort | xargs sha256sum >SHA256SUMS)
echo "== Sizes in bytes, before and after stripping"
printf '%-34s %-16s %10s %10s\n' file target before after
cat "$work/sizes.txt"
echo "== dist/"
(cd "$dist" && find . -maxdepth 1 -type f -printf '%f %s\n' | sort | column -t && cat SHA256SUMS)
