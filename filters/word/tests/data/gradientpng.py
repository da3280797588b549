# A PNG of w x h pixels in a colour gradient, base64-encoded, for the pictures of
# the flat ODT sources that headframe.py, cellplace.py and wrapside.py write.
import base64, struct, zlib


def png64(w, h):
    raw = b"".join(b"\0" + b"".join(bytes(((x * 7 + y * 3) % 256, (x * 2) % 256, (y * 5) % 256)) for x in range(w))
                   for y in range(h))

    def chunk(t, d):
        return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xffffffff)

    return base64.b64encode(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
                            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")).decode()
