#!/usr/bin/python3
# An input device for the end-to-end tests on mutter (run under
# run_mutter.sh): a remote-desktop session of mutter's
# org.gnome.Mutter.RemoteDesktop, with a screen cast of the whole layout
# linked to it (absolute moves are given in a stream's coordinates), kept
# open while commands come in on standard input (or the FIFO named as the
# argument), one a line:
#
#   move X Y            the pointer to (X, Y) of the monitors' layout
#   rel DX DY           the pointer by (DX, DY)
#   button N down|up    button N (1 left, 2 middle, 3 right) pressed or released
#   click N             button N down and up
#   key CODE            the key with this evdev code down and up (30: a)
#   keydown CODE, keyup CODE
#   quit
#
# Each command is done (mutter has answered) before "done COMMAND" goes to
# standard output; "ready" comes first, after a warm-up: mutter makes its
# virtual keyboard and pointer at their first events, and the first event
# sent to a client that already runs is lost, so a Shift key and a pointer
# movement there and back go first.
#   mutter_input.py [FIFO]
import sys

from gi.repository import Gio, GLib

BUTTONS = {1: 0x110, 2: 0x112, 3: 0x111}
SHIFT = 42
TIMEOUT_MS = 10000


class Mutter:
    def __init__(self):
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)

    def call(self, name, path, interface, method, args=None, reply=None):
        result = self.bus.call_sync(name, path, interface, method, args,
                                    GLib.VariantType(reply) if reply else None,
                                    Gio.DBusCallFlags.NONE, TIMEOUT_MS, None)
        return result.unpack() if result else None

    def layout(self):
        """The bounding box of the logical monitors: x, y, width, height."""
        _, monitors, logical, props = self.call(
            "org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig",
            "org.gnome.Mutter.DisplayConfig", "GetCurrentState")
        sizes = {}
        for spec, modes, _ in monitors:
            for mode in modes:
                if mode[6].get("is-current"):
                    sizes[tuple(spec)] = (mode[1], mode[2])
        logical_layout = props.get("layout-mode", 1) == 1
        boxes = []
        for x, y, scale, _, _, specs, _ in logical:
            w, h = sizes[tuple(specs[0])]
            if logical_layout:
                w, h = round(w / scale), round(h / scale)
            boxes.append((x, y, x + w, y + h))
        x0, y0 = min(b[0] for b in boxes), min(b[1] for b in boxes)
        return x0, y0, max(b[2] for b in boxes) - x0, max(b[3] for b in boxes) - y0


def main():
    if len(sys.argv) > 2:
        print("usage: mutter_input.py [FIFO]", file=sys.stderr)
        return 2
    m = Mutter()
    rd = m.call("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop",
                "org.gnome.Mutter.RemoteDesktop", "CreateSession", reply="(o)")[0]
    session_id = m.call("org.gnome.Mutter.RemoteDesktop", rd, "org.freedesktop.DBus.Properties", "Get",
                        GLib.Variant("(ss)", ("org.gnome.Mutter.RemoteDesktop.Session", "SessionId")))[0]
    cast = m.call("org.gnome.Mutter.ScreenCast", "/org/gnome/Mutter/ScreenCast",
                  "org.gnome.Mutter.ScreenCast", "CreateSession",
                  GLib.Variant("(a{sv})", ({"remote-desktop-session-id": GLib.Variant("s", session_id)},)),
                  reply="(o)")[0]
    x0, y0, width, height = m.layout()
    stream = m.call("org.gnome.Mutter.ScreenCast", cast, "org.gnome.Mutter.ScreenCast.Session", "RecordArea",
                    GLib.Variant("(iiiia{sv})", (x0, y0, width, height, {})), reply="(o)")[0]
    m.call("org.gnome.Mutter.RemoteDesktop", rd, "org.gnome.Mutter.RemoteDesktop.Session", "Start")

    def notify(method, signature, *args):
        m.call("org.gnome.Mutter.RemoteDesktop", rd, "org.gnome.Mutter.RemoteDesktop.Session", method,
               GLib.Variant(signature, args))

    def key(code, pressed):
        notify("NotifyKeyboardKeycode", "(ub)", code, pressed)

    def button(n, pressed):
        notify("NotifyPointerButton", "(ib)", BUTTONS.get(n, BUTTONS[1]), pressed)

    key(SHIFT, True)
    key(SHIFT, False)
    notify("NotifyPointerMotionRelative", "(dd)", 1.0, 0.0)
    notify("NotifyPointerMotionRelative", "(dd)", -1.0, 0.0)

    source = open(sys.argv[1], "r+") if len(sys.argv) == 2 else sys.stdin
    print("ready", flush=True)
    for line in source:
        line = line.strip()
        words = line.split()
        if not words:
            continue
        try:
            c = words[0]
            if c == "quit":
                break
            elif c == "move":
                notify("NotifyPointerMotionAbsolute", "(sdd)", stream,
                       float(words[1]) - x0, float(words[2]) - y0)
            elif c == "rel":
                notify("NotifyPointerMotionRelative", "(dd)", float(words[1]), float(words[2]))
            elif c == "button" and words[2] in ("down", "up"):
                button(int(words[1]), words[2] == "down")
            elif c == "click":
                n = int(words[1]) if len(words) > 1 else 1
                button(n, True)
                button(n, False)
            elif c in ("key", "keydown", "keyup"):
                code = int(words[1])
                if c != "keyup":
                    key(code, True)
                if c != "keydown":
                    key(code, False)
            else:
                raise ValueError(c)
        except (IndexError, ValueError):
            print(f"mutter_input.py: not a command: {line}", file=sys.stderr, flush=True)
            continue
        print(f"done {line}", flush=True)
    m.call("org.gnome.Mutter.RemoteDesktop", rd, "org.gnome.Mutter.RemoteDesktop.Session", "Stop")
    return 0


if __name__ == "__main__":
    sys.exit(main())
