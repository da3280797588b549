#!/usr/bin/python3
# Writes an R12 drawing with ezdxf (argument: the file) and prints what a reader
# must make of it: one line per drawn primitive, "KIND colour" (inserts expanded,
# colours by layer resolved), then "bbox x0 y0 x1 y1" of ezdxf's bounding box.
import sys

import ezdxf
from ezdxf import bbox, disassemble

doc = ezdxf.new("R12", setup=True)
doc.layers.add("RED", color=1, linetype="DASHED")
doc.layers.add("CYAN", color=4, linetype="HIDDEN")
msp = doc.modelspace()

# The frame holds everything, so the extents are its corners.
msp.add_polyline2d([(0, 0), (200, 0), (200, 100), (0, 100)], close=True, dxfattribs={"layer": "RED"})
msp.add_line((10, 10), (60, 40), dxfattribs={"color": 3})
msp.add_circle((100, 50), 10, dxfattribs={"layer": "CYAN"})
msp.add_arc((150, 50), 15, 30, 200, dxfattribs={"color": 6})
msp.add_polyline2d([(20, 80), (40, 90), (60, 80)], dxfattribs={"color": 2})
msp.add_solid([(120, 10), (140, 10), (120, 30), (140, 30)], dxfattribs={"color": 5})
msp.add_3dface([(150, 10), (170, 10), (160, 30), (160, 30)], dxfattribs={"color": 30})
msp.add_text("50%%d %%p1 100%%%", dxfattribs={"height": 5, "color": 1}).set_placement((20, 60))

inner = doc.blocks.new("INNER")
inner.add_line((0, 0), (5, 0), dxfattribs={"color": 2})
inner.add_circle((0, 0), 2, dxfattribs={"color": 3})
outer = doc.blocks.new("OUTER", base_point=(1, 1))
outer.add_line((1, 1), (6, 6), dxfattribs={"color": 4})
outer.add_blockref("INNER", (3, 1), dxfattribs={"xscale": 2, "yscale": 0.5, "rotation": 30})
msp.add_blockref("OUTER", (80, 20), dxfattribs={"xscale": 1.5, "yscale": 1.5, "rotation": 45})
box = bbox.extents(msp)
# The header's extents as a drawing program leaves them (other readers place the drawing by them).
doc.header["$EXTMIN"] = (box.extmin.x, box.extmin.y, 0)
doc.header["$EXTMAX"] = (box.extmax.x, box.extmax.y, 0)
doc.saveas(sys.argv[1])

kinds = {"LINE": "LINE", "CIRCLE": "ELLIPSE", "ARC": "ELLIPSE", "POLYLINE": "POLYLINE", "SOLID": "POLYLINE",
         "3DFACE": "POLYLINE", "TEXT": "TEXTBOX", "ELLIPSE": "ELLIPSE"}
for e in disassemble.recursive_decompose(msp):
    colour = e.dxf.color
    if colour == 256:
        colour = doc.layers.get(e.dxf.layer).color
    print(kinds[e.dxftype()], colour)
print("bbox", box.extmin.x, box.extmin.y, box.extmax.x, box.extmax.y)
