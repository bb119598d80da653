#!/usr/bin/env python3
"""The algorithms of `bench_plsql cpython`, written as a Python programmer writes them.

Prints one line per work: its key, then the median, fastest and slowest time in milliseconds over
the runs (argument 1, default 3), tab-separated. What is timed matches the PL/SQL side: the sort
row times the sort alone, as the PL/SQL row subtracts its fill.
"""
import sys
import time
from decimal import Decimal


def sum_number():
    s = 0
    for i in range(1, 10_000_001):
        s += i
    return s


def mod_sum():
    s = 0
    for i in range(1, 10_000_001):
        s += i % 100
    return s


def join_lists():
    s = ""
    for _ in range(200):
        s = ",".join(str(i) for i in range(1, 5001))
    return len(s)


def text_append(count):
    def work():
        s = ""
        for _ in range(count):
            s += "0123456789"
        return len(s)
    return work


def fib(n):
    return n if n < 2 else fib(n - 1) + fib(n - 2)


def assoc_array():
    a = {}
    for i in range(1, 1_000_001):
        a[i] = i
    s = 0
    for i in range(1, 1_000_001):
        s += a[i]
    return s


SORT_DATA = [(i * 7919) % 1000003 for i in range(1, 1_000_001)]


def sort_numbers():
    return sorted(SORT_DATA)[-1]


def decimal_arithmetic():
    n = Decimal(0)
    x = Decimal("1.25")
    y = Decimal("3.75")
    for _ in range(1_000_000):
        n = n + x * y
    return n


WORKS = [
    ("sum_number", sum_number),
    ("mod_sum", mod_sum),
    ("join", join_lists),
    ("clob_append_100k", text_append(100_000)),
    ("clob_append_1m", text_append(1_000_000)),
    ("fib27", lambda: fib(27)),
    ("assoc_1m", assoc_array),
    ("sort_1m", sort_numbers),
    ("decimal_1m", decimal_arithmetic),
]


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 3
    only = set(sys.argv[2:])
    for key, work in WORKS:
        if only and key not in only:
            continue
        times = []
        for _ in range(runs):
            start = time.perf_counter()
            work()
            times.append((time.perf_counter() - start) * 1000.0)
        times.sort()
        print(f"{key}\t{times[len(times) // 2]:.3f}\t{times[0]:.3f}\t{times[-1]:.3f}", flush=True)


if __name__ == "__main__":
    main()
