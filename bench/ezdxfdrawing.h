// The 50,000-entity drawing that the graphics converter's benches read: lines,
// circles, arcs, closed polylines and solids in changing colours, written by ezdxf.
#pragma once

#include <cstdlib>
#include <string>

// Writes the drawing as big.dxf in the folder; false when ezdxf could not.
inline bool writeEzdxfDrawing(const std::string& dir) {
  const std::string drawing =
      "cd " + dir +
      " && /usr/bin/python3 -c '\n"
      "import ezdxf\n"
      "doc = ezdxf.new(\"R12\", setup=True)\n"
      "msp = doc.modelspace()\n"
      "for i in range(50000):\n"
      "    x, y = (i * 37) % 1000, (i * 53) % 1000\n"
      "    k = i % 5\n"
      "    a = {\"color\": 1 + i % 255}\n"
      "    if k == 0: msp.add_line((x, y), (x + 5, y + 3), dxfattribs=a)\n"
      "    elif k == 1: msp.add_circle((x, y), 2, dxfattribs=a)\n"
      "    elif k == 2: msp.add_arc((x, y), 3, 10, 200, dxfattribs=a)\n"
      "    elif k == 3: msp.add_polyline2d([(x, y), (x + 4, y), (x + 2, y + 3)], close=True, dxfattribs=a)\n"
      "    else: msp.add_solid([(x, y), (x + 2, y), (x, y + 2)], dxfattribs=a)\n"
      "doc.saveas(\"big.dxf\")\n"
      "'";
  return std::system(drawing.c_str()) == 0;
}
