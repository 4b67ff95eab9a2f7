"""The number-base peer of bench/compare-tools, on Python's int.

    python-numbers.py to BASE FILE     decimal digits of FILE in BASE (2, 8 or 16)
    python-numbers.py from BASE FILE   digits of BASE in FILE in decimal

Writes what morvane-cli writes for the same number (see gmp-numbers.c)."""
import sys

if hasattr(sys, "set_int_max_str_digits"):
    sys.set_int_max_str_digits(0)
way, base, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
with open(path) as f:
    text = f.read()
if way == "to":
    digits = format(int(text, 10), {2: "b", 8: "o", 16: "X"}[base])
    group = {2: 8, 8: 3, 16: 2}[base]
    sys.stdout.write(digits.zfill(-(-len(digits) // group) * group))
else:
    sys.stdout.write(str(int(text, base)))
