#!/usr/bin/env python3
"""A small X font service server for the font-server client's tests.

It serves the bitmap fonts of the BDF files it is given, answering only the
requests the client makes: connection set-up, ListExtensions, QueryExtension,
OpenBitmapFont, QueryXInfo, QueryXExtents16, QueryXBitmaps16 and CloseFont;
anything else gets a Request error. A font is found by its XLFD name with the
size fields ignored (foundry, family, weight, slant, setwidth, registry and
encoding must match). It prints "listening PORT" once it accepts connections
and ends when its standard input ends (the test that started it is gone).

--mode close closes the connection when the first font is asked for; --mode
garbage answers that request with bytes that are no reply and then closes;
--mode badsetup answers the connection set-up with garbage.
"""
import argparse
import os
import socket
import struct
import sys
import threading


def name_fields(name):
    f = name.lower().split("-")
    if len(f) != 15:
        return None
    return tuple(f[1:6] + f[13:15])


class Glyph:
    def __init__(self):
        self.width = 0
        self.bbx = (0, 0, 0, 0)
        self.rows = []


class BdfFont:
    def __init__(self, path):
        self.name = ""
        self.ascent = self.descent = 0
        self.glyphs = {}
        glyph = None
        code = -1
        in_bitmap = False
        with open(path, encoding="latin-1") as f:
            for line in f:
                w = line.split()
                if not w:
                    continue
                if in_bitmap:
                    if w[0] == "ENDCHAR":
                        in_bitmap = False
                        if code >= 0:
                            self.glyphs[code] = glyph
                    else:
                        glyph.rows.append(bytes.fromhex(w[0]))
                elif w[0] == "FONT":
                    self.name = w[1]
                elif w[0] == "FONT_ASCENT":
                    self.ascent = int(w[1])
                elif w[0] == "FONT_DESCENT":
                    self.descent = int(w[1])
                elif w[0] == "STARTCHAR":
                    glyph = Glyph()
                elif w[0] == "ENCODING":
                    code = int(w[1])
                elif w[0] == "DWIDTH":
                    glyph.width = int(w[1])
                elif w[0] == "BBX":
                    glyph.bbx = tuple(int(v) for v in w[1:5])
                elif w[0] == "BITMAP":
                    in_bitmap = True
        self.fields = name_fields(self.name)

    def extents(self, code):
        g = self.glyphs.get(code)
        if g is None:
            return (0, 0, 0, 0, 0, 0)
        w, h, x, y = g.bbx
        return (x, x + w, g.width, h + y, -y, 0)

    def bounds(self):
        all_ext = [self.extents(c) for c in self.glyphs]
        lo = tuple(min(e[i] for e in all_ext) for i in range(6))
        hi = tuple(max(e[i] for e in all_ext) for i in range(6))
        return lo, hi

    def bitmap(self, code, fmt):
        """The glyph in the format asked for: bit and byte order, scanline pad and unit."""
        g = self.glyphs.get(code)
        if g is None:
            return b""
        byte_msb, bit_msb = fmt & 1, (fmt >> 1) & 1
        pad = 1 << ((fmt >> 8) & 3)
        unit = 1 << ((fmt >> 12) & 3)
        out = bytearray()
        for row in g.rows:
            r = bytearray(row)
            r += bytes((-len(r)) % pad)
            if not bit_msb:
                r = bytearray(int(f"{b:08b}"[::-1], 2) for b in r)
            if unit > 1 and byte_msb != bit_msb:
                r += bytes((-len(r)) % unit)
                r = bytearray(b"".join(bytes(r[i:i + unit][::-1]) for i in range(0, len(r), unit)))
            out += r
        return bytes(out)


def pad4(data):
    return data + bytes((-len(data)) % 4)


class Connection:
    def __init__(self, sock, fonts, mode):
        self.sock, self.fonts, self.mode = sock, fonts, mode
        self.open = {}  # font ID -> font
        self.seq = 0
        self.e = "<"

    def read(self, n):
        data = b""
        while len(data) < n:
            chunk = self.sock.recv(n - len(data))
            if not chunk:
                raise EOFError
            data += chunk
        return data

    def send(self, data):
        self.sock.sendall(data)

    def reply(self, data1, body):
        body = pad4(body)
        head = struct.pack(self.e + "BBHI", 0, data1, self.seq & 0xFFFF, (8 + len(body)) // 4)
        self.send(head + body)

    def error(self, code, major, extra=b""):
        body = struct.pack(self.e + "IBBH", 0, major, 0, 0) + extra
        self.send(struct.pack(self.e + "BBHI", 1, code, self.seq & 0xFFFF, (8 + len(body)) // 4) + body)

    def setup(self):
        prefix = self.read(8)
        self.e = ">" if prefix[0:1] == b"B" else "<"
        auth_len = struct.unpack(self.e + "BBHHH", prefix)[4]
        self.read(auth_len * 4)
        if self.mode == "badsetup":
            self.send(b"\xff" * 24)
            return False
        self.send(struct.pack(self.e + "HHHBBHH", 0, 2, 0, 0, 0, 0, 0))
        vendor = pad4(b"kvtest")
        self.send(struct.pack(self.e + "IHHI", 3 + len(vendor) // 4, 0x4000, 6, 1) + vendor)
        return True

    def find(self, pattern):
        want = name_fields(pattern)
        for f in self.fonts:
            if want is not None and f.fields == want:
                return f
        return None

    def serve(self):
        if not self.setup():
            return
        while True:
            head = self.read(4)
            op, data, length = struct.unpack(self.e + "BBH", head)
            body = self.read(max(0, length * 4 - 4))
            self.seq += 1
            if op == 0:
                pass
            elif op == 1:
                self.reply(0, b"")
            elif op == 2:
                self.reply(0, struct.pack(self.e + "HHBBBBBxxx", 0, 0, 0, 0, 0, 0, 0))
            elif op == 15:
                if self.mode == "close":
                    return
                if self.mode == "garbage":
                    self.send(b"\x00\x07\xff\xff\xf0\xff\xff\x7f" + b"\xa5" * 40)
                    return
                fid, _, _ = struct.unpack(self.e + "III", body[:12])
                n = body[12]
                name = body[13:13 + n].decode("latin-1")
                font = self.find(name)
                if font is None:
                    self.error(7, op)
                    continue
                other = [k for k, v in self.open.items() if v is font]
                self.open[fid] = font
                self.reply(1 if other else 0, struct.pack(self.e + "IBxxx", other[0] if other else 0, 1))
            elif op in (16, 18, 20, 21):
                fid = struct.unpack(self.e + "I", body[:4])[0]
                font = self.open.get(fid)
                if font is None:
                    self.error(2, op, struct.pack(self.e + "I", fid))
                    continue
                if op == 16:
                    lo, hi = font.bounds()
                    first, last = min(font.glyphs), max(font.glyphs)
                    info = struct.pack(self.e + "IBBBBBxBB", 0, first >> 8, first & 255, last >> 8, last & 255, 0,
                                       0, 32)
                    info += struct.pack(self.e + "hhhhhH", *lo) + struct.pack(self.e + "hhhhhH", *hi)
                    info += struct.pack(self.e + "hhII", font.ascent, font.descent, 0, 0)
                    self.reply(0, info)
                elif op == 18:
                    n = struct.unpack(self.e + "I", body[4:8])[0]
                    codes = [body[8 + 2 * i] << 8 | body[9 + 2 * i] for i in range(n)]
                    out = struct.pack(self.e + "I", n)
                    for c in codes:
                        out += struct.pack(self.e + "hhhhhH", *font.extents(c))
                    self.reply(0, out)
                elif op == 20:
                    fmt, n = struct.unpack(self.e + "II", body[4:12])
                    codes = [body[12 + 2 * i] << 8 | body[13 + 2 * i] for i in range(n)]
                    images = [font.bitmap(c, fmt) for c in codes]
                    offsets, at = b"", 0
                    for img in images:
                        offsets += struct.pack(self.e + "II", at, len(img))
                        at += len(img)
                    data = b"".join(images)
                    self.reply(0, struct.pack(self.e + "III", 0, n, len(data)) + offsets + data)
                else:
                    del self.open[fid]
            else:
                self.error(0, op)


def handle(sock, fonts, mode):
    try:
        Connection(sock, fonts, mode).serve()
    except (EOFError, ConnectionError):
        pass
    finally:
        sock.close()


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--mode", choices=["serve", "close", "garbage", "badsetup"], default="serve")
    ap.add_argument("bdf", nargs="+")
    args = ap.parse_args()
    fonts = [BdfFont(p) for p in args.bdf]
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    print("listening", listener.getsockname()[1], flush=True)
    threading.Thread(target=lambda: (sys.stdin.buffer.read(), os._exit(0)), daemon=True).start()
    while True:
        sock, _ = listener.accept()
        threading.Thread(target=handle, args=(sock, fonts, args.mode), daemon=True).start()


if __name__ == "__main__":
    sys.exit(main())
