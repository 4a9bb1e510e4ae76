#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages scripts/release.sh and its checks need beyond
# the Linux and Windows builds': the Debian package tools and lintian, NSIS
# for the Windows installer, debootstrap for the fresh root the package is
# tried in.
set -euo pipefail
cd "$(dirname "$0")"
./deps.sh
./windows-deps.sh
exec ./install-packages.sh dpkg-dev lintian nsis debootstrap binutils
