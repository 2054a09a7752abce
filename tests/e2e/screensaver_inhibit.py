#!/usr/bin/python3
# A player that inhibits the screen saver, for the idle watcher's tests:
# calls org.freedesktop.ScreenSaver.Inhibit on the session bus, prints
# "cookie N", and stays on the bus while it reads standard input:
#   release     UnInhibit with the cookie ("released" follows)
#   (the end)   leaves the bus without a word, as a player that crashes
import sys

from gi.repository import Gio, GLib

bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)


def call(method, args, reply):
    return bus.call_sync("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                         "org.freedesktop.ScreenSaver", method, args,
                         GLib.VariantType(reply), Gio.DBusCallFlags.NONE, 5000, None).unpack()


cookie = call("Inhibit", GLib.Variant("(ss)", ("idle-test", "playing a film")), "(u)")[0]
print(f"cookie {cookie}", flush=True)
for line in sys.stdin:
    if line.strip() == "release":
        call("UnInhibit", GLib.Variant("(u)", (cookie,)), "()")
        print("released", flush=True)
