# Times Python's csv module reading a table file (the reference for the CSV parse benchmark).
# Usage: csv_python.py FILE [REPEATS]; prints the best time in seconds and the row count.
import csv
import sys
import time


def read_rows(path):
    with open(path, newline="", encoding="utf-8") as f:
        return list(csv.reader(f))


def main():
    path = sys.argv[1]
    repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    best = None
    rows = 0
    for _ in range(repeats):
        start = time.perf_counter()
        rows = len(read_rows(path))
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    print(f"{best:.6f} {rows}")


if __name__ == "__main__":
    main()
