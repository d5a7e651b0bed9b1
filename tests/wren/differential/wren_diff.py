#!/usr/bin/env python3
"""Differential testing of two Wren runners (the wren_test contract): in practice two builds of
this VM, a change against the commit before it or one build against another.

  wren_diff.py generated OURS THEIRS [--count N] [--seed S] [--keep DIR]
      Runs N generated programs (generate.py) through both runners and compares standard
      output, standard error and exit status.
  wren_diff.py suite OURS THEIRS --suite DIR
      Does the same for every program of a conformance suite folder (its test/ tree).
  wren_diff.py corpus OURS [THEIRS] --count N --seed S --out DIR
      Writes generated programs on which the two runners agree, or differ only as KNOWN says
      (all of them without THEIRS),
      each with its output as "// expect" comments, as a regression corpus in the suite's
      layout (DIR/test/generated).

A difference that the two runners are known to have on purpose (see KNOWN) is counted apart
and does not fail the run.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from generate import Gen  # noqa: E402

# Differences on purpose between the two runners compared, which are two builds of this VM
# (a change against the commit before it, a release build against a sanitized one). Each entry
# is (name, pattern of our lines, pattern of their lines); a difference is known when the exit
# statuses agree and every line only one side printed matches the patterns of one entry. Add
# one while comparing across a deliberate change of behaviour, and remove it once the change
# has landed. (The first VM's differences from the language, mended in this one, are cases of
# tests/wren/language_test.cpp now.)
KNOWN = []


def run(binary, root, rel, timeout=20):
    try:
        p = subprocess.run([binary, rel], cwd=root, capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return ("", "timed out", -1)
    return (p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace"), p.returncode)


def known_reason(ours, theirs):
    """The name of the deliberate difference that explains ours != theirs, or None."""
    if ours[2] != theirs[2]:
        return None
    for name, mine, other in KNOWN:
        explained = True
        for a, b in ((ours[0], theirs[0]), (ours[1], theirs[1])):
            al, bl = a.splitlines(), b.splitlines()
            only_ours = [x for x in al if x not in bl]
            only_theirs = [x for x in bl if x not in al]
            if len(al) != len(bl) or not all(mine.search(x) for x in only_ours) or \
                    not all(other.search(x) for x in only_theirs):
                explained = False
        if explained:
            return name
    return None


def compare(ours_bin, theirs_bin, root, rels, jobs):
    def one(rel):
        a = run(ours_bin, root, rel)
        b = run(theirs_bin, root, rel)
        return rel, a, b

    same = known = 0
    failures = []
    with ThreadPoolExecutor(max_workers=jobs) as ex:
        for rel, a, b in ex.map(one, rels):
            if a == b:
                same += 1
                continue
            reason = known_reason(a, b)
            if reason:
                known += 1
                continue
            failures.append((rel, a, b))
    return same, known, failures


def report(failures, limit=40):
    for rel, a, b in failures[:limit]:
        print("DIFF %s" % rel)
        for label, x, y in (("stdout", a[0], b[0]), ("stderr", a[1], b[1])):
            if x != y:
                xl, yl = x.splitlines(), y.splitlines()
                for i in range(max(len(xl), len(yl))):
                    u = xl[i] if i < len(xl) else "<none>"
                    v = yl[i] if i < len(yl) else "<none>"
                    if u != v:
                        print("  %s line %d: ours %r, theirs %r" % (label, i + 1, u, v))
                        break
        if a[2] != b[2]:
            print("  exit: ours %d, theirs %d" % (a[2], b[2]))


def write_programs(directory, count, seed):
    os.makedirs(os.path.join(directory, "test", "generated"), exist_ok=True)
    rels = []
    for i in range(count):
        kind, text = Gen(seed + i).program()
        rel = "test/generated/%s_%05d.wren" % (kind, seed + i)
        with open(os.path.join(directory, rel), "w") as f:
            f.write(text)
        rels.append(rel)
    return rels


def annotate(text, result):
    """The program with its expected output, error line and exit status as comments."""
    out, err, status = result
    lines = text.rstrip("\n").split("\n")
    errors = err.splitlines()
    if status == 70 and errors:
        message = errors[0]
        for trace in errors[1:]:
            m = re.match(r"\[\./test/generated/.* line (\d+)\] in", trace)
            if m:
                n = int(m.group(1)) - 1
                lines[n] += " // expect runtime error: " + message
                break
        else:
            return None  # the error would not name a line of this file
    elif status == 65:
        for e in errors:
            m = re.match(r"\[.* line (\d+)\] Error", e)
            if not m:
                return None  # a message over several lines (a long token)
            lines.append("// expect error line " + m.group(1))
    elif status != 0:
        return None
    printed = out.split("\n")
    if printed and printed[-1] == "":
        printed.pop()
    for o in printed:
        lines.append("// expect: " + o)
    return "\n".join(lines) + "\n"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("mode", choices=["generated", "suite", "corpus"])
    ap.add_argument("ours")
    ap.add_argument("theirs", nargs="?")
    ap.add_argument("--count", type=int, default=1000)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--suite")
    ap.add_argument("--out")
    ap.add_argument("--keep")
    ap.add_argument("--jobs", type=int, default=3)
    a = ap.parse_args()
    ours = os.path.abspath(a.ours)

    if a.mode == "corpus":
        with tempfile.TemporaryDirectory() as tmp:
            rels = write_programs(tmp, a.count, a.seed)
            written = 0
            for rel in rels:
                with open(os.path.join(tmp, rel)) as f:
                    text = f.read()
                result = run(ours, tmp, rel)
                if a.theirs:
                    other = run(os.path.abspath(a.theirs), tmp, rel)
                    if other != result and not known_reason(result, other):
                        continue
                annotated = annotate(text, result)
                if annotated is None or "// expect" not in annotated:
                    continue
                target = os.path.join(a.out, rel)
                os.makedirs(os.path.dirname(target), exist_ok=True)
                with open(target, "w") as f:
                    f.write(annotated)
                written += 1
            print("%d programs written to %s" % (written, a.out))
        return 0

    theirs = os.path.abspath(a.theirs)
    if a.mode == "suite":
        root = os.path.abspath(a.suite)
        rels = []
        for d, _, fs in os.walk(os.path.join(root, "test")):
            for f in fs:
                if f.endswith(".wren"):
                    rels.append(os.path.relpath(os.path.join(d, f), root))
        same, known, failures = compare(ours, theirs, root, sorted(rels), a.jobs)
    else:
        directory = a.keep or tempfile.mkdtemp()
        rels = write_programs(directory, a.count, a.seed)
        same, known, failures = compare(ours, theirs, directory, rels, a.jobs)
    report(failures)
    print("%d the same, %d known differences, %d different" % (same, known, len(failures)))
    return 0 if not failures else 1


if __name__ == "__main__":
    sys.exit(main())
