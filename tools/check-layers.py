#!/usr/bin/env python3
"""Layer check: a module includes only itself and the modules below it.

The order is the README's layout table, bottom layer first: each row that names a folder under src/ is one
layer. A file under src/<module>/ (or tests/<module>/, tests/support/<module>/, bench/, tools/) that includes
"<other>/..." of a higher layer fails the check. A folder that is a layer of its own inside another module's
folder is matched before its parent. Exits 1 and lists every upward include."""
import os
import re
import sys

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def layers():
    order = []
    in_table = False
    for line in open(os.path.join(root, "README.md"), encoding="utf-8"):
        if line.startswith("## Layout"):
            in_table = True
            continue
        if in_table and line.startswith("## "):
            break
        m = re.match(r"\|\s*(src/[a-z_/]+)\s*\|", line)
        if in_table and m:
            order.append(m.group(1)[4:].rstrip("/"))
    return order


def layer_of(path, order):
    """Index of the longest layer folder that path (relative to src/) lies in; None when none."""
    best = None
    for i, folder in enumerate(order):
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(order[best]):
                best = i
    return best


def main():
    order = layers()
    if not order:
        print("check-layers: no layout table with src/ rows in README.md")
        return 1
    include = re.compile(r'\s*#\s*include\s+"([^"]+)"')
    failures = []
    scanned = 0
    for top in ("src", "tests", "bench", "tools"):
        for dirpath, _, files in os.walk(os.path.join(root, top)):
            for name in files:
                if not name.endswith((".h", ".cpp", ".hpp", ".cc")):
                    continue
                full = os.path.join(dirpath, name)
                rel = os.path.relpath(full, root)
                parts = rel.split(os.sep)
                if top == "src":
                    own = layer_of("/".join(parts[1:]), order)
                elif top == "tests" and len(parts) > 2:
                    sub = parts[2:] if parts[1] == "support" and len(parts) > 3 else parts[1:]
                    own = layer_of("/".join(sub), order)
                    if own is None:
                        continue  # shared helpers of every test, fixtures
                else:
                    continue  # benchmarks and tools may use everything
                if own is None:
                    failures.append(f"{rel}: its folder is not a row of the README's layout table")
                    continue
                scanned += 1
                for n, line in enumerate(open(full, encoding="utf-8", errors="replace"), 1):
                    m = include.match(line)
                    if not m:
                        continue
                    target = layer_of(m.group(1), order)
                    if target is not None and target > own:
                        failures.append(f"{rel}:{n}: includes {m.group(1)} ({order[target]} is above {order[own]})")
    for f in failures:
        print(f)
    if failures:
        print(f"check-layers: {len(failures)} upward includes; layers bottom up: {', '.join(order)}")
        return 1
    print(f"check-layers: {scanned} files, layers bottom up: {', '.join(order)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
