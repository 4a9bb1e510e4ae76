#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks every product source's project includes against the layer table of
docs/DEVELOPING.md. `CheckIncludes.py ROOT` lists what the table forbids and
fails on any; `CheckIncludes.py --self-test` shows it catching a planted
include."""
import pathlib
import re
import sys
import tempfile

LAYER_TABLE = pathlib.Path("docs", "DEVELOPING.md")
PRODUCT_FOLDERS = ("common", "platform", "dsp", "gui", "vst", "lv2", "effect", "host", "tools")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SYSTEM_INCLUDE = re.compile(r'^\s*#\s*include\s+<([^>]+)>', re.M)
CODE = re.compile(r"`([^`]*)`")
# Headers of one window system: nothing outside platform/ may see them.
PRIVATE = (("platform/Qor_X11", "platform/"), ("platform/Qor_Windows", "platform/"))
# Operating-system and window-system headers: only platform/ includes them.
SYSTEM_PRIVATE = ("windows.h", "shellapi.h", "X11/")


def layer_table(document):
    """Row prefix -> allowed prefixes, from the rows between the layer markers."""
    text = document.read_text(encoding="utf-8")
    body = text.split("<!-- layers:", 1)[1].split("<!-- end of layers -->", 1)[0]
    table = {}
    for line in body.splitlines():
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if len(cells) != 2 or not cells[0].startswith("`"):
            continue
        table[CODE.findall(cells[0])[0]] = CODE.findall(cells[1])
    if not table:
        raise SystemExit(f"{document}: no layer table between the markers")
    return table


def violations(root):
    root = pathlib.Path(root)
    table = layer_table(root / LAYER_TABLE)
    found = []
    for folder in PRODUCT_FOLDERS:
        for source in sorted((root / folder).rglob("*")):
            if source.suffix not in (".h", ".cpp"):
                continue
            name = source.relative_to(root).as_posix()
            row = max((prefix for prefix in table if name.startswith(prefix)), key=len, default=None)
            if row is None:
                found.append(f"{name}: no row of the layer table covers it")
                continue
            own = name.split("/", 1)[0] + "/"
            allowed = [own, *table[row]]
            text = source.read_text(encoding="utf-8")
            if not name.startswith("platform/"):
                for included in SYSTEM_INCLUDE.findall(text):
                    if included.startswith(SYSTEM_PRIVATE):
                        found.append(f"{name}: #include <{included}> belongs in platform/")
            for included in INCLUDE.findall(text):
                if "/" not in included:
                    found.append(f"{name}: #include \"{included}\" does not name its folder")
                elif not any(included.startswith(prefix) for prefix in allowed):
                    found.append(f"{name}: #include \"{included}\" is not allowed for {row}")
                elif any(included.startswith(header) and not name.startswith(inside) for header, inside in PRIVATE):
                    found.append(f"{name}: #include \"{included}\" is private to its window system")
    return found


def self_test():
    """A tree with one allowed and four forbidden includes must show exactly those four."""
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        (root / LAYER_TABLE).parent.mkdir()
        (root / LAYER_TABLE).write_text(
            "<!-- layers: -->\n| files | may include |\n|---|---|\n| `common/` | |\n"
            "| `dsp/` | `common/` |\n| `vst/` | `common/`, `platform/` |\n<!-- end of layers -->\n",
            encoding="utf-8")
        for name, text in {
            "common/Qor_Common.h": "",
            "dsp/Qor_Good.cpp": '#include "common/Qor_Common.h"\n#include "dsp/Qor_Good.h"\n',
            "dsp/Qor_Bad.cpp": '#include "gui/Qor_GuiPng.h"\n#include "Qor_Common.h"\n',
            "vst/Qor_Window.cpp": '#include "platform/Qor_X11Connection.h"\n',
            "vst/Qor_Native.cpp": "#include <windows.h>\n",
        }.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text, encoding="utf-8")
        found = violations(root)
    expected = ['dsp/Qor_Bad.cpp: #include "gui/Qor_GuiPng.h"', 'dsp/Qor_Bad.cpp: #include "Qor_Common.h"',
                'vst/Qor_Window.cpp: #include "platform/Qor_X11Connection.h" is private',
                'vst/Qor_Native.cpp: #include <windows.h> belongs in platform/']
    if len(found) != len(expected) or not all(any(line.startswith(want) for line in found) for want in expected):
        print("the check missed planted includes or reported good ones:", *found, sep="\n  ")
        return 1
    print("caught:", *found, sep="\n  ")
    return 0


if __name__ == "__main__":
    if sys.argv[1:] == ["--self-test"]:
        sys.exit(self_test())
    if len(sys.argv) != 2:
        sys.exit("usage: CheckIncludes.py ROOT | --self-test")
    problems = violations(sys.argv[1])
    print(*problems, sep="\n")
    print(f"{len(problems)} includes against the layer table")
    sys.exit(1 if problems else 0)
