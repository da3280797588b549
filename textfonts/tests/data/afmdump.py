# Prints what the peer AFM reader makes of one file: the header values, then one line
# per glyph: name, code, width and box.
import sys
from fontTools import afmLib

afm = afmLib.AFM(sys.argv[1])
a = afm._attrs
print("FontBBox", *a["FontBBox"])
print("UnderlinePosition", a.get("UnderlinePosition", 0))
print("UnderlineThickness", a.get("UnderlineThickness", 0))
print("XHeight", a.get("XHeight", 0))
print("CapHeight", a.get("CapHeight", 0))
for name, (code, width, box) in afm._chars.items():
    print("C", name, code, width, *box)
