#!/usr/bin/python3
# Switches one of mutter's monitors off or on, as a monitor unplugged or
# plugged in, for the end-to-end tests (run under run_mutter.sh):
#
#   mutter_monitors.py disable NAME     NAME: Meta-0, Meta-1, ...
#   mutter_monitors.py enable NAME      to the right of the others, at its
#                                       preferred mode
#
# Through org.gnome.Mutter.DisplayConfig: the current state, then the same
# layout without the monitor, or with it, applied for the session
# (ApplyMonitorsConfig, temporary).
import os
import sys

from gi.repository import GLib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from mutter_input import Mutter  # noqa: E402

DISPLAY_CONFIG = ("org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig", "org.gnome.Mutter.DisplayConfig")
TEMPORARY = 1


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("enable", "disable"):
        print("usage: mutter_monitors.py enable|disable NAME", file=sys.stderr)
        return 2
    enable, name = sys.argv[1] == "enable", sys.argv[2]
    m = Mutter()
    serial, monitors, logical, _ = m.call(*DISPLAY_CONFIG, "GetCurrentState")
    modes = {}
    for spec, monitor_modes, _ in monitors:
        current = [mode for mode in monitor_modes if mode[6].get("is-current")]
        preferred = [mode for mode in monitor_modes if mode[6].get("is-preferred")]
        modes[spec[0]] = (current or preferred or monitor_modes)[0]
    if name not in modes:
        print(f"mutter_monitors.py: no monitor {name}", file=sys.stderr)
        return 1
    layout = []
    right = 0
    for x, y, scale, transform, primary, specs, _ in logical:
        connectors = [spec[0] for spec in specs]
        if name in connectors and not enable:
            continue
        layout.append((x, y, scale, transform, primary, [(c, modes[c][0], {}) for c in connectors]))
        right = max(right, x + round(modes[connectors[0]][1] / scale))
    if enable:
        if any(name == c for lm in layout for c, _, _ in lm[5]):
            return 0
        layout.append((right, 0, 1.0, 0, not layout, [(name, modes[name][0], {})]))
    elif not any(lm[4] for lm in layout) and layout:
        layout[0] = layout[0][:4] + (True,) + layout[0][5:]
    m.call(*DISPLAY_CONFIG, "ApplyMonitorsConfig",
           GLib.Variant("(uua(iiduba(ssa{sv}))a{sv})", (serial, TEMPORARY, layout, {})))
    return 0


if __name__ == "__main__":
    sys.exit(main())
