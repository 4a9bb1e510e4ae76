#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# windows-libraries.sh TRIPLET: builds the libraries Debian has no mingw
# build of, FFTW (single and double precision, SSE/SSE2 and AVX codelets as
# Debian configures them, of power-of-two sizes only), libsndfile (no external codecs) and libebur128
# (vsttool's loudness), static, from Debian's own source packages of the
# versions installed on this machine, for the mingw-w64 target TRIPLET
# (x86_64-w64-mingw32 or i686-w64-mingw32). Also libpng and Google Benchmark,
# which the tests and benchmarks use and Debian ships for Linux only. Prints
# their install prefixes as a CMake list.
#
# The builds land in a cache outside any build tree, shared by every clone
# on the machine and keyed by package version, target, compiler version and
# recipe: a second run finds them and builds nothing.
set -euo pipefail
triplet=$1
scripts=$(cd "$(dirname "$0")" && pwd)
jobs=${JOBS:-$(nproc)}

cache=${XDG_CACHE_HOME:-$HOME/.cache}/rotaphon/windows-libraries
compiler=$("$triplet-gcc-posix" -dumpversion)
mkdir -p "$cache"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# FFTW's autotools build does not read the toolchain files: give it their
# target options (see cmake/mingw-posix.cmake) and Debian's optimisation.
target_cflags="-O2 -Wa,-muse-unaligned-vector-move"
case "$triplet" in
  x86_64-w64-mingw32) toolchain=$scripts/../cmake/toolchain-windows-x64.cmake ;;
  i686-w64-mingw32) toolchain=$scripts/../cmake/toolchain-windows-x86.cmake
    # Windows hosts may call in with a 4-byte aligned stack.
    target_cflags+=" -mstackrealign" ;;
  *) echo "unknown target $triplet" >&2; exit 2 ;;
esac

build_fftw() {
  local sources=$1 prefix=$2
  local precision
  # Codelets of power-of-two sizes only: every transform planned is 2^n
  # points (the FFT refuses other sizes), which no other codelet divides.
  # Unlisted, the rest stay out of the static library's users: half of
  # FFTW's code. (This changes the planner's signature: the wisdom of the
  # Windows targets is measured with this build.)
  find "$sources" -name codlist.c -exec sed -i -E \
    '/SOLVTAB\(X\(codelet_[A-Za-z0-9]+_[0-9]+\)\),/{/_(2|4|8|16|32|64|128)\)\),/!d}' {} +
  for precision in single double; do
    local options=(--enable-sse2 --enable-avx)
    [[ $precision == single ]] && options=(--enable-single --enable-sse --enable-avx)
    local build
    build=$(mktemp -d -p "$scratch")
    (cd "$build" && "$sources/configure" --host="$triplet" --prefix="$prefix" CC="$triplet-gcc-posix" \
        --disable-shared --enable-static --disable-fortran --with-our-malloc \
        "${options[@]}" CFLAGS="$target_cflags" \
      && make -j "$jobs" && make install) >"$build.log" 2>&1 \
      || { tail -n 40 "$build.log" >&2; return 1; }
  done
}

# cmake_build SOURCES PREFIX OPTION...: a CMake project with the toolchain.
cmake_build() {
  local sources=$1 prefix=$2
  shift 2
  local build
  build=$(mktemp -d -p "$scratch")
  (cmake -S "$sources" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" \
    && cmake --build "$build" -j "$jobs" && cmake --install "$build") >"$build.log" 2>&1 \
    || { tail -n 40 "$build.log" >&2; return 1; }
}

build_libsndfile() {
  cmake_build "$1" "$2" -DENABLE_EXTERNAL_LIBS=OFF -DENABLE_MPEG=OFF \
    -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DBUILD_REGTEST=OFF \
    -DENABLE_CPACK=OFF -DINSTALL_MANPAGES=OFF
}

build_libebur128() {
  cmake_build "$1" "$2"
}

build_libpng() {
  cmake_build "$1" "$2" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF
}

build_benchmark() {
  local upstream=${3#*:}
  cmake_build "$1" "$2" -DGIT_VERSION="${upstream%-*}" -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF \
    -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_INSTALL_DOCS=OFF
}

# ensure PACKAGE BUILDER: the cached prefix of PACKAGE (a binary package
# whose source is built), building it first when the cache lacks it.
# BUILDER gets the unpacked sources, the prefix and the Debian version.
prefixes=()
ensure() {
  local package=$1 builder=$2
  local source version
  source=$(dpkg-query -W -f='${source:Package}' "$package")
  version=$(dpkg-query -W -f='${source:Version}' "$package")
  # A changed recipe builds afresh.
  local recipe
  recipe=$( (declare -f "$builder" cmake_build; echo "$target_cflags") | sha256sum | cut -c1-12)
  local prefix=$cache/$triplet/$source-$version-gcc$compiler-$recipe
  prefixes+=("$prefix")
  # One builder at a time per target, also across clones.
  exec {lock}>"$cache/$triplet.lock"
  flock "$lock"
  if [[ ! -f "$prefix/.complete" ]]; then
    echo "Building $source $version for $triplet (once; cached in $cache)" >&2
    local sources
    sources=$(mktemp -d -p "$scratch")
    "$scripts/debian-source.sh" "$source" "$version" "$sources/tree"
    rm -rf "$prefix"
    "$builder" "$sources/tree" "$prefix" "$version"
    touch "$prefix/.complete"
  fi
  exec {lock}>&-
}

ensure libfftw3-dev build_fftw
ensure libsndfile1-dev build_libsndfile
ensure libebur128-dev build_libebur128
ensure libpng-dev build_libpng
ensure libbenchmark-dev build_benchmark
(IFS=';'; echo "${prefixes[*]}")
