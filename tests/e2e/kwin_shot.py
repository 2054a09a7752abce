#!/usr/bin/python3
# A screenshot of kwin (run under run_kwin.sh): the whole layout of outputs,
# or one output, as a PNG file, through KWin's org.kde.KWin.ScreenShot2
# (run_kwin.sh lets any caller use it). The pointer is left out; pixels are
# the outputs' own (device pixels at a scale above 1).
#   kwin_shot.py FILE.png [OUTPUT]      OUTPUT: Virtual-0, Virtual-1, ...
import os
import sys

from gi.repository import Gio, GLib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_file import write_png  # noqa: E402

# QImage's formats that KWin sends: 32 bits a pixel, B G R X/A in memory.
FORMATS_32 = {4, 5, 6}


def main():
    if len(sys.argv) not in (2, 3):
        print("usage: kwin_shot.py FILE.png [OUTPUT]", file=sys.stderr)
        return 2
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    read_end, write_end = os.pipe()
    fds = Gio.UnixFDList.new()
    fds.append(write_end)
    os.close(write_end)
    options = {"include-cursor": GLib.Variant("b", False), "native-resolution": GLib.Variant("b", True)}
    if len(sys.argv) == 3:
        method, args = "CaptureScreen", GLib.Variant("(sa{sv}h)", (sys.argv[2], options, 0))
    else:
        method, args = "CaptureWorkspace", GLib.Variant("(a{sv}h)", (options, 0))
    # KWin writes the picture into the pipe after it has answered: the
    # answer comes first, then the bytes until KWin closes its end.
    reply, _ = bus.call_with_unix_fd_list_sync(
        "org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2", method, args,
        GLib.VariantType("(a{sv})"), Gio.DBusCallFlags.NONE, 10000, fds, None)
    fds = None
    info = reply.unpack()[0]
    data = bytearray()
    with os.fdopen(read_end, "rb") as pipe:
        while chunk := pipe.read(1 << 20):
            data += chunk
    width, height, stride = info["width"], info["height"], info["stride"]
    if info.get("format") not in FORMATS_32 or len(data) < stride * height:
        print(f"kwin_shot.py: unexpected picture {info}, {len(data)} bytes", file=sys.stderr)
        return 1
    rows = []
    for y in range(height):
        row = data[y * stride:y * stride + width * 4]
        rgb = bytearray(width * 3)
        rgb[0::3] = row[2::4]
        rgb[1::3] = row[1::4]
        rgb[2::3] = row[0::4]
        rows.append(bytes(rgb))
    write_png(sys.argv[1], width, height, rows)
    return 0


if __name__ == "__main__":
    sys.exit(main())
