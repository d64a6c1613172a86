"""Prints the code-point ranges of src/layout/display_width.cpp from the
running interpreter's Unicode database:

    python scripts/display-width-tables.py

Zero columns: combining marks (categories Mn and Me) and the zero-width
characters U+200B-U+200F, U+2060-U+2064 and U+FEFF. Two columns: East Asian
wide (W) and fullwidth (F) characters that are not zero-width.
"""
import sys
import unicodedata

ZERO_WIDTH = set(range(0x200B, 0x2010)) | set(range(0x2060, 0x2065)) | {0xFEFF}


def width(cp):
    ch = chr(cp)
    if cp in ZERO_WIDTH or unicodedata.category(ch) in ("Mn", "Me"):
        return 0
    if unicodedata.east_asian_width(ch) in ("W", "F"):
        return 2
    return 1


def ranges(wanted):
    out, start = [], None
    for cp in range(0x110000 + 1):
        inside = cp <= 0x10FFFF and width(cp) == wanted
        if inside and start is None:
            start = cp
        elif not inside and start is not None:
            out.append((start, cp - 1))
            start = None
    return out


def table(name, rs):
    lines = [f"// {len(rs)} ranges", f"constexpr Range {name}[] = {{"]
    row = []
    for a, b in rs:
        row.append(f"{{0x{a:05X}, 0x{b:05X}}},")
        if len(row) == 4:
            lines.append("    " + " ".join(row))
            row = []
    if row:
        lines.append("    " + " ".join(row))
    lines.append("};")
    return "\n".join(lines)


print(f"// Unicode {unicodedata.unidata_version} (Python {sys.version.split()[0]})")
print(table("kZeroWidth", ranges(0)))
print(table("kWide", ranges(2)))
