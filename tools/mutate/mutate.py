#!/usr/bin/env python3
"""Single-line mutations, one at a time, against the test suite.

Each mutation in the list is applied to a copy of the source tree (a git worktree of its
own, never the one you work in), the tree is built incrementally, the suite is run less the
Xvfb runs (e2e_*) and the reliability runs, and the file is restored. The table says, for
each break, which test caught it, or "survived".

    tools/mutate/mutate.py --tree /work/wt/mutants [--list tools/mutate/mutations.txt]
                           [--out mutation-table.md] [--jobs 6] [--only PART,PART...]

The list names a file on a line of its own, then its mutations as pairs of indented lines,
"- text on the line" and "+ what it becomes" (a bare "+" removes the text; `#` starts a
comment line):

    src/race/time_slip.cpp
      - if (crossed_[m] < 0.0 && z0 < z && z <= z1) {
      + if (crossed_[m] < 0.0 && z0 < z && z < z1) {

The text must occur on a line of the file; the first such line is changed, only there. When
the file has moved or been split, the text is looked for in the other sources of the same
folder, and the table says where it was applied. A mutation whose text is found nowhere, or
that does not build, is listed and left out of the score.
"""
import argparse
import glob
import os
import re
import subprocess
import sys
import time


def run(cmd, cwd, timeout=None):
    try:
        p = subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=timeout)
        return p.returncode, p.stdout
    except subprocess.TimeoutExpired as e:
        out = e.stdout.decode() if isinstance(e.stdout, bytes) else (e.stdout or "")
        return None, out


def read_list(path):
    out, current, pending = [], None, None
    for n, raw in enumerate(open(path, encoding="utf-8"), 1):
        line = raw.rstrip("\n")
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        if not line[0].isspace():
            current = line.strip()
            continue
        body = line.strip()
        if body.startswith("- ") and current and pending is None:
            pending = body[2:]
        elif (body == "+" or body.startswith("+ ")) and pending is not None:
            out.append((current, pending, body[2:]))
            pending = None
        else:
            sys.exit(f"{path}:{n}: expected a file, then '- text' and '+ replacement' lines")
    if pending is not None:
        sys.exit(f"{path}: the last '- text' has no '+' line")
    return out


def locate(tree, rel, pattern):
    """(file, line index) of the first line holding `pattern`: in `rel`, else in its folder."""
    candidates = [rel]
    folder = os.path.dirname(rel)
    for f in sorted(glob.glob(os.path.join(tree, folder, "*.cpp")) + glob.glob(os.path.join(tree, folder, "*.h"))):
        r = os.path.relpath(f, tree)
        if r not in candidates:
            candidates.append(r)
    for r in candidates:
        path = os.path.join(tree, r)
        if not os.path.exists(path):
            continue
        lines = open(path, encoding="utf-8").read().split("\n")
        for i, l in enumerate(lines):
            if pattern in l:
                return r, i
    return None, None


def failed_tests(build):
    path = os.path.join(build, "Testing", "Temporary", "LastTestsFailed.log")
    if not os.path.exists(path):
        return []
    return [l.strip().split(":", 1)[-1] for l in open(path) if l.strip()]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser()
    ap.add_argument("--tree", required=True, help="a git worktree to mutate (not your own)")
    ap.add_argument("--list", default=os.path.join(here, "mutations.txt"))
    ap.add_argument("--out", default="mutation-table.md")
    ap.add_argument("--jobs", type=int, default=6)
    ap.add_argument("--only", default="", help="only mutations of files whose path holds one of these (comma-separated)")
    ap.add_argument("--timeout", type=int, default=600, help="seconds for the suite of one mutation")
    args = ap.parse_args()

    tree = os.path.abspath(args.tree)
    mine = os.path.abspath(os.path.join(here, "..", ".."))
    if os.path.realpath(tree) == os.path.realpath(mine):
        sys.exit("mutate.py: --tree is the tree this script is in; use a worktree of its own")
    rc, status = run(["git", "status", "--porcelain", "--untracked-files=no"], tree)
    if rc != 0 or status.strip():
        sys.exit("mutate.py: the tree has changes of its own; it must be clean:\n" + status)
    build = os.path.join(tree, "build", "ci")
    if not os.path.isdir(build):
        rc, out = run(["cmake", "--preset", "ci"], tree)
        if rc != 0:
            sys.exit(out)
    # The clean tree builds and passes first, or no result below means anything.
    rc, out = run(["cmake", "--build", "--preset", "ci", f"-j{args.jobs}"], tree)
    if rc != 0:
        sys.exit("mutate.py: the clean tree does not build\n" + out[-3000:])
    suite = ["ctest", "--preset", "ci", f"-j{args.jobs}", "-E", "^e2e_|^reliability_", "--stop-on-failure"]
    rc, out = run(suite, tree, args.timeout)
    if rc != 0:
        sys.exit("mutate.py: the clean tree fails its suite\n" + out[-3000:])

    head = run(["git", "rev-parse", "--short", "HEAD"], tree)[1].strip()
    rows = []
    only = [o for o in args.only.split(",") if o] or [""]
    mutations = [m for m in read_list(args.list) if any(o in m[0] for o in only)]
    for k, (rel, pattern, replacement) in enumerate(mutations, 1):
        started = time.time()
        where, index = locate(tree, rel, pattern)
        row = {"file": rel, "where": "", "break": f"`{pattern}` → `{replacement}`", "result": ""}
        if where is None:
            row["result"] = "not applied (text not found)"
            rows.append(row)
            print(f"[{k}/{len(mutations)}] {rel}: not found: {pattern}", flush=True)
            continue
        path = os.path.join(tree, where)
        original = open(path, encoding="utf-8").read()
        lines = original.split("\n")
        lines[index] = lines[index].replace(pattern, replacement, 1)
        row["where"] = f"{where}:{index + 1}" if where == rel else f"{where}:{index + 1} (moved)"
        try:
            open(path, "w", encoding="utf-8").write("\n".join(lines))
            rc, out = run(["cmake", "--build", "--preset", "ci", f"-j{args.jobs}"], tree)
            if rc != 0:
                row["result"] = "not built"
            else:
                rc, out = run(suite, tree, args.timeout)
                if rc is None:
                    row["result"] = "caught: the suite did not end (timeout)"
                elif rc == 0:
                    row["result"] = "survived"
                else:
                    names = failed_tests(build)
                    row["result"] = "caught: " + (", ".join(names[:3]) if names else "ctest failed")
        finally:
            open(path, "w", encoding="utf-8").write(original)
        rows.append(row)
        print(f"[{k}/{len(mutations)}] {row['where']}: {row['result']} ({time.time() - started:.0f} s)", flush=True)

    # The restored tree is built again so the next run starts from it.
    if run(["git", "diff", "--quiet"], tree)[0] != 0:
        print("mutate.py: the tree was not restored; see git diff in " + tree, file=sys.stderr)
    run(["cmake", "--build", "--preset", "ci", f"-j{args.jobs}"], tree)
    scored = [r for r in rows if r["result"].startswith(("caught", "survived"))]
    caught = [r for r in scored if r["result"].startswith("caught")]
    with open(args.out, "w", encoding="utf-8") as f:
        f.write(f"Mutations of {head}: {len(caught)} caught of {len(scored)} that built")
        if scored:
            f.write(f" ({100.0 * len(caught) / len(scored):.0f} %)")
        skipped = len(rows) - len(scored)
        f.write(f"; {skipped} not applied or not built.\n\n" if skipped else ".\n\n")
        f.write("| file | line | break | caught by |\n|---|---|---|---|\n")
        for r in rows:
            brk = r["break"].replace("|", "\\|")
            f.write(f"| {r['file']} | {r['where']} | {brk} | {r['result']} |\n")
    print(f"{len(caught)}/{len(scored)} caught; table in {args.out}")


if __name__ == "__main__":
    main()
