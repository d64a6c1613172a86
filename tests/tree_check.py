"""Run by an interpreter that owns a corpus: for each pair of files named in
the list file (one pair a line, tab-separated), compare the syntax trees that
this interpreter reads from the two files' bytes.  Prints one line per pair
whose trees differ or whose second file does not parse, and a last line with
the counts; pairs whose first file does not parse are left out."""

import ast
import sys
import warnings


def tree(data):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        return ast.dump(ast.parse(data))


def main(list_path):
    sys.setrecursionlimit(100000)
    checked = skipped = bad = 0
    with open(list_path, encoding="utf-8") as pairs:
        for line in pairs:
            before, after = line.rstrip("\n").split("\t")
            with open(before, "rb") as f:
                original = f.read()
            with open(after, "rb") as f:
                aligned = f.read()
            try:
                reference = tree(original)
            except (SyntaxError, ValueError, MemoryError, RecursionError):
                skipped += 1
                continue
            checked += 1
            try:
                same = tree(aligned) == reference
            except (SyntaxError, ValueError, MemoryError, RecursionError) as exc:
                print(f"DIFFERS {before}: the result does not parse: {exc}")
                bad += 1
                continue
            if not same:
                print(f"DIFFERS {before}")
                bad += 1
    print(f"checked {checked} skipped {skipped} differing {bad}")


if __name__ == "__main__":
    main(sys.argv[1])
