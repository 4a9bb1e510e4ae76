#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# ConsoleText.sh RUN TOOL PLUGIN: vsttool's text read through a pipe and as
# a console, where Wine draws the program's console onto the pseudo terminal
# that script(1) gives it. Both must carry the degree sign as the UTF-8
# bytes C2 B0 right after "90", not as mojibake (C3 82 C2 B0 is "Â°" of the
# ANSI code page).
set -euo pipefail
run=$1 tool=$2 plugin=$3
wanted=3930c2b0
hex() { od -An -tx1 | tr -d ' \n'; }

piped=$("$run" "$tool" set "$plugin" --set Phase=0.25 | hex)
# Wine moves the cursor instead of writing spaces: drop its escape sequences.
command=$(printf '%q ' "$run" "$tool" set "$plugin" --set Phase=0.25)
shown=$(script -qfec "$command" /dev/null | sed -E 's/\x1b\[[0-9;?]*[A-Za-z]//g' | hex)

status=0
[[ $piped == *$wanted* ]] || { echo "through a pipe: $piped"; status=1; }
[[ $shown == *$wanted* ]] || { echo "as a console: $shown"; status=1; }
exit $status
