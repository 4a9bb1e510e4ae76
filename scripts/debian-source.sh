#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# debian-source.sh PACKAGE VERSION DIR: fetches Debian's source package
# PACKAGE at VERSION and unpacks it, patches applied, into DIR. When the
# archive cannot deliver VERSION (a machine updated from a newer point
# release, a mirror behind its index), the newest version it can deliver
# stands in, with a note.
#
# apt-get source needs a deb-src entry. Rather than edit the machine's apt
# configuration, the entries exist only for this call: the Debian archives
# the machine already uses, as deb-src, in a private list with private
# indexes, removed again when the call ends.
set -euo pipefail
package=$1 version=$2 destination=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/parts"

# The machine's Debian archives (one-line and deb822 entries) as deb-src.
python3 - "$work/parts/debian-src.sources" <<'PYTHON'
import glob, re, sys

debian_archive = re.compile(r"/debian(-security)?/?$")
stanzas = []

def add(uris, suites, components, signed_by):
    uris = [uri for uri in uris if debian_archive.search(uri)]
    if uris and suites:
        stanza = ["Types: deb-src", "URIs: " + " ".join(uris),
                  "Suites: " + " ".join(suites), "Components: " + " ".join(components)]
        if signed_by:
            stanza.append("Signed-By: " + signed_by)
        stanzas.append("\n".join(stanza))

for path in ["/etc/apt/sources.list"] + sorted(glob.glob("/etc/apt/sources.list.d/*.list")):
    try:
        lines = open(path).read().splitlines()
    except OSError:
        continue
    for line in lines:
        line = re.sub(r"\[[^]]*\]", "", line.split("#")[0]).split()
        if len(line) >= 3 and line[0] == "deb":
            add([line[1]], [line[2]], line[3:], None)

for path in sorted(glob.glob("/etc/apt/sources.list.d/*.sources")):
    for block in re.split(r"\n\s*\n", open(path).read()):
        fields = {}
        for line in block.splitlines():
            if line.startswith("#") or ":" not in line:
                continue
            key, value = line.split(":", 1)
            fields[key.strip().lower()] = value.split()
        if "deb" in fields.get("types", []) and fields.get("enabled", ["yes"]) != ["no"]:
            add(fields.get("uris", []), fields.get("suites", []), fields.get("components", []),
                " ".join(fields.get("signed-by", [])))

if not stanzas:
    sys.exit("no Debian archive in the apt configuration")
open(sys.argv[1], "w").write("\n\n".join(stanzas) + "\n")
PYTHON

apt_options=(
  -o Dir::Etc::SourceList=/dev/null
  -o Dir::Etc::SourceParts="$work/parts"
  -o Dir::State::Lists="$work/lists"
  -o Dir::Cache="$work/cache"
  -o APT::Sandbox::User="$(id -un)"
  -q
)
apt-get "${apt_options[@]}" update >/dev/null
mkdir "$work/download"
cd "$work/download"
fetched=
for candidate in "$version" $(apt-cache "${apt_options[@]}" showsrc "$package" | sed -n 's/^Version: //p' | sort -rV); do
  if apt-get "${apt_options[@]}" source --download-only "$package=$candidate" >/dev/null 2>&1; then
    fetched=$candidate
    break
  fi
  rm -f ./*
done
[[ -n "$fetched" ]] || { echo "cannot fetch the source of $package" >&2; exit 1; }
[[ "$fetched" == "$version" ]] || echo "note: $package $version is not in the archive; building $fetched" >&2
cd - >/dev/null
rm -rf "$destination"
dpkg-source --no-check --no-copy -x "$work"/download/*.dsc "$destination" >/dev/null
