#!/usr/bin/python3
# A screenshot of mutter (run under run_mutter.sh): the whole layout of
# monitors, or one monitor, as a PNG file, from a screen cast
# (org.gnome.Mutter.ScreenCast) whose first frame gst-launch-1.0 takes from
# pipewire. The pointer is left out.
#   mutter_shot.py FILE.png [MONITOR]      MONITOR: Meta-0, Meta-1, ...
import os
import subprocess
import sys

from gi.repository import Gio, GLib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from mutter_input import Mutter  # noqa: E402

CURSOR_HIDDEN = 0
WAIT_MS = 20000
# A frame comes within a second when the stream works; one that stalls
# (pipewire, now and then on a loaded machine) is given up soon, so that
# the caller can try again.
FRAME_WAIT_S = 8


def main():
    if len(sys.argv) not in (2, 3):
        print("usage: mutter_shot.py FILE.png [MONITOR]", file=sys.stderr)
        return 2
    m = Mutter()
    cast = m.call("org.gnome.Mutter.ScreenCast", "/org/gnome/Mutter/ScreenCast",
                  "org.gnome.Mutter.ScreenCast", "CreateSession", GLib.Variant("(a{sv})", ({},)), reply="(o)")[0]
    options = {"cursor-mode": GLib.Variant("u", CURSOR_HIDDEN)}
    if len(sys.argv) == 3:
        stream = m.call("org.gnome.Mutter.ScreenCast", cast, "org.gnome.Mutter.ScreenCast.Session",
                        "RecordMonitor", GLib.Variant("(sa{sv})", (sys.argv[2], options)), reply="(o)")[0]
    else:
        x, y, w, h = m.layout()
        stream = m.call("org.gnome.Mutter.ScreenCast", cast, "org.gnome.Mutter.ScreenCast.Session",
                        "RecordArea", GLib.Variant("(iiiia{sv})", (x, y, w, h, options)), reply="(o)")[0]
    node = []
    loop = GLib.MainLoop()

    def added(_bus, _sender, _path, _interface, _signal, args):
        node.append(args.unpack()[0])
        loop.quit()

    m.bus.signal_subscribe("org.gnome.Mutter.ScreenCast", "org.gnome.Mutter.ScreenCast.Stream",
                           "PipeWireStreamAdded", stream, None, Gio.DBusSignalFlags.NONE, added)
    m.call("org.gnome.Mutter.ScreenCast", cast, "org.gnome.Mutter.ScreenCast.Session", "Start")
    GLib.timeout_add(WAIT_MS, loop.quit)
    loop.run()
    try:
        if not node:
            print("mutter_shot.py: the screen cast gave no stream", file=sys.stderr)
            return 1
        try:
            gst = subprocess.run(
                ["gst-launch-1.0", "-q", "pipewiresrc", f"path={node[0]}", "num-buffers=1", "!", "videoconvert",
                 "!", "pngenc", "!", "filesink", f"location={sys.argv[1]}"],
                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, timeout=FRAME_WAIT_S)
        except subprocess.TimeoutExpired:
            print(f"mutter_shot.py: no frame within {FRAME_WAIT_S} s", file=sys.stderr)
            return 1
        if gst.returncode != 0 or not os.path.getsize(sys.argv[1]):
            print(f"mutter_shot.py: gst-launch-1.0 failed: {gst.stderr}", file=sys.stderr)
            return 1
    finally:
        m.call("org.gnome.Mutter.ScreenCast", cast, "org.gnome.Mutter.ScreenCast.Session", "Stop")
    return 0


if __name__ == "__main__":
    sys.exit(main())
