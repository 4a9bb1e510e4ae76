#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Adds up the test reports of scripts/test.sh's stages and prints the
summary line, "N passed, M failed, K skipped", after the skips, each once
with its stages and the reason the test gave.

Arguments are STAGE=REPORT pairs: ctest's JUnit files (--output-junit) and
Google Test's XML files (--gtest_output=xml). With CI=true a skip that
scripts/expected-skips does not list fails the run: CI installs and
provides everything the tests need."""

import fnmatch
import os
import re
import sys
import xml.etree.ElementTree as ElementTree
from pathlib import Path

EXPECTED_SKIPS = Path(__file__).with_name("expected-skips")
LIST_NAME = "scripts/expected-skips"
# ctest names a parameterised case with its value after this.
PARAMETER_NOTE = "  # GetParam() = "
# How a skipped test states its reason: qor_skipped_test's echo, or Google
# Test's "FILE:LINE: Skipped" followed by the message.
ECHOED_REASON = re.compile(r"^Skipped: (.*)$", re.MULTILINE)
GTEST_REASON = re.compile(r":\d+: Skipped\n(.*?)\n\[  SKIPPED \]", re.DOTALL)


def expected_skips():
    entries = []
    for line in EXPECTED_SKIPS.read_text().splitlines():
        words = line.split("#", 1)[0].split()
        if words:
            stages, test = words
            entries.append((stages, test))
    return entries


def skip_reason(case):
    skipped = case.find("skipped")
    message = skipped.get("message", "") if skipped is not None else ""
    output = case.findtext("system-out") or ""
    for pattern in (ECHOED_REASON, GTEST_REASON):
        found = pattern.search(output)
        if found:
            return " ".join(found.group(1).split())
    # Google Test's own report: "FILE:LINE\nmessage".
    return " ".join(message.split("\n", 1)[-1].split()) or "no reason given"


def outcomes(report):
    """(name, outcome, reason) for each test case of a report."""
    root = ElementTree.parse(report).getroot()
    google_test = root.tag == "testsuites"
    for case in root.iter("testcase"):
        name = case.get("name", "")
        if google_test:
            name = f"{case.get('classname')}.{name}"
        name = name.split(PARAMETER_NOTE, 1)[0]
        if case.find("failure") is not None or case.find("error") is not None or case.get("status") == "fail":
            yield name, "failed", ""
        elif case.find("skipped") is not None or case.get("result") == "skipped" or case.get("status") == "disabled":
            yield name, "skipped", skip_reason(case)
        else:
            yield name, "passed", ""


def main(arguments):
    entries = expected_skips()
    counts = {"passed": 0, "failed": 0, "skipped": 0}
    skips = {}  # (expected, name, reason) -> stages, in the order met
    missing = []
    for argument in arguments:
        stage, report = argument.split("=", 1)
        if not Path(report).is_file():
            missing.append(f"  {stage}: {report}")
            continue
        for name, outcome, reason in outcomes(report):
            counts[outcome] += 1
            if outcome == "skipped":
                expected = any(fnmatch.fnmatchcase(stage, stages) and fnmatch.fnmatchcase(name, test)
                               for stages, test in entries)
                skips.setdefault((expected, name, reason), []).append(stage)

    unexpected = False
    for expected, heading in ((True, "skipped, as expected:"), (False, f"skipped, not in {LIST_NAME}:")):
        lines = [f"  {name} ({', '.join(stages)}): {reason}" for (known, name, reason), stages in skips.items()
                 if known == expected]
        if lines:
            print(heading, *lines, sep="\n")
            unexpected = unexpected or not expected
    if missing:
        print("no test report from:", *missing, sep="\n")
    refused = unexpected and os.environ.get("CI") == "true"
    if refused:
        print(f"CI provides everything the tests need: a skip not in {LIST_NAME} fails the run")
    print(f"{counts['passed']} passed, {counts['failed']} failed, {counts['skipped']} skipped")
    return 1 if counts["failed"] or refused or missing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
