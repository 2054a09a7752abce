#!/usr/bin/python3
# Stand-ins for the desktop services that hold the screen saver back, for
# the idle watcher's tests, each with the interface that the real one
# offers on the bus (names, paths, arguments, signals):
#
#   desktop_standin.py gnome    GNOME's session manager (org.gnome.SessionManager
#                               on the session bus): Inhibit, Uninhibit,
#                               IsInhibited, GetInhibitors, InhibitedActions;
#                               InhibitorAdded and InhibitorRemoved
#   desktop_standin.py kde      Plasma's workspace on the session bus: the
#                               screen locker's org.freedesktop.ScreenSaver
#                               (at /ScreenSaver and /org/freedesktop/ScreenSaver),
#                               whose Inhibit passes the inhibition on to
#                               PowerDevil's policy agent
#                               (org.kde.Solid.PowerManagement.PolicyAgent:
#                               AddInhibition, ReleaseInhibition, HasInhibition,
#                               ListInhibitions; InhibitionsChanged)
#   desktop_standin.py logind   logind's manager (org.freedesktop.login1 on the
#                               system bus, DBUS_SYSTEM_BUS_ADDRESS): Inhibit
#                               (a file descriptor; the inhibitor goes when the
#                               caller closes it, as systemd-inhibit does when
#                               its command ends), ListInhibitors, and the
#                               BlockInhibited and DelayInhibited properties
#                               with PropertiesChanged
#
# Inhibitors of a caller that leaves the bus go, as with the real services.
# "owned NAME" is printed as each name is taken, then "unique NAME" (the
# stand-in's own) and "ready" once every name it starts with is; each call the watcher makes
# is printed ("asked IsInhibited 8: true"), and each change of what is
# inhibited. Commands on standard input, one a line:
#
#   inhibit FLAGS        (gnome, kde) an inhibitor of the stand-in's own,
#                        with these flags (gnome: 8 is idle, 4 suspend; kde:
#                        4 is ChangeScreenSettings, 1 InterruptSession)
#   uninhibit            (gnome, kde) the stand-in's own inhibitors go
#   serve-screensaver    (kde with --late) take org.freedesktop.ScreenSaver now
#   owner NAME           print "owner NAME UNIQUE" (or "owner NAME none")
#   quit                 (or the end of the input) end
#
# With "kde --late" org.freedesktop.ScreenSaver is taken only when asked,
# as when the workspace comes up after the watcher; "name-failed NAME" is
# printed when a name cannot be taken. With "gnome --quiet" the session
# manager announces no change of InhibitedActions (mutter follows that
# property and holds its own idle watches back while it has the idle flag;
# without it only the watcher's own IsInhibited holds the saver back).
import os
import sys

from gi.repository import Gio, GLib

kind = sys.argv[1] if len(sys.argv) > 1 else ""
late = "--late" in sys.argv[2:]
quiet = "--quiet" in sys.argv[2:]
if kind not in ("gnome", "kde", "logind"):
    sys.exit("usage: desktop_standin.py gnome [--quiet]|kde [--late]|logind")


def say(*words):
    print(*words, flush=True)


bus = Gio.bus_get_sync(Gio.BusType.SYSTEM if kind == "logind" else Gio.BusType.SESSION, None)


class Inhibitors:
    """Inhibitors by cookie, each with its sender (None: the stand-in's own),
    dropped when the sender leaves the bus."""

    def __init__(self, changed):
        self.items = {}
        self.next = 1
        self.watches = {}
        self.changed = changed

    def add(self, sender, **fields):
        cookie = self.next
        self.next += 1
        self.items[cookie] = dict(fields, sender=sender)
        if sender and sender not in self.watches:
            self.watches[sender] = Gio.bus_watch_name_on_connection(
                bus, sender, Gio.BusNameWatcherFlags.NONE, None, lambda c, name: self.gone(name))
        self.changed(added=[cookie])
        return cookie

    def remove(self, cookies):
        cookies = [c for c in cookies if c in self.items]
        gone = {c: self.items.pop(c) for c in cookies}
        if gone:
            self.changed(removed=gone)
        return bool(gone)

    def gone(self, sender):
        Gio.bus_unwatch_name(self.watches.pop(sender))
        self.remove([c for c, i in self.items.items() if i["sender"] == sender])


def serve(path, xml, handler, get_property=None):
    info = Gio.DBusNodeInfo.new_for_xml(xml).interfaces[0]
    bus.register_object(path, info, handler, get_property, None)
    return info


def own(name):
    def acquired(*_):
        first = not owned >= wanted
        owned.add(name)
        say("owned", name)
        if first and owned >= wanted:
            say("unique", bus.get_unique_name())
            say("ready")

    Gio.bus_own_name_on_connection(bus, name, Gio.BusNameOwnerFlags.NONE, acquired,
                                   lambda *_: say("name-failed", name))


owned = set()
wanted = set()
own_commands = {}

# GNOME's session manager.
GNOME_XML = """<node><interface name="org.gnome.SessionManager">
  <method name="Inhibit"><arg type="s" direction="in"/><arg type="u" direction="in"/>
    <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="u" direction="out"/></method>
  <method name="Uninhibit"><arg type="u" direction="in"/></method>
  <method name="IsInhibited"><arg type="u" direction="in"/><arg type="b" direction="out"/></method>
  <method name="GetInhibitors"><arg type="ao" direction="out"/></method>
  <signal name="InhibitorAdded"><arg type="o"/></signal>
  <signal name="InhibitorRemoved"><arg type="o"/></signal>
  <property name="InhibitedActions" type="u" access="read"/>
</interface></node>"""


def gnome():
    path = "/org/gnome/SessionManager"
    iface = "org.gnome.SessionManager"

    def actions():
        flags = 0
        for i in inhibitors.items.values():
            flags |= i["flags"]
        return flags

    def changed(added=(), removed=()):
        for cookie in added:
            bus.emit_signal(None, path, iface, "InhibitorAdded", GLib.Variant("(o)", (f"{path}/Inhibitor{cookie}",)))
        for cookie in removed:
            bus.emit_signal(None, path, iface, "InhibitorRemoved", GLib.Variant("(o)", (f"{path}/Inhibitor{cookie}",)))
        if not quiet:
            bus.emit_signal(None, path, "org.freedesktop.DBus.Properties", "PropertiesChanged",
                            GLib.Variant("(sa{sv}as)", (iface, {"InhibitedActions": GLib.Variant("u", actions())}, [])))
        say("inhibited", actions())

    inhibitors = Inhibitors(changed)

    def call(conn, sender, obj, interface, method, args, invocation):
        if method == "Inhibit":
            app, _, reason, flags = args.unpack()
            invocation.return_value(GLib.Variant("(u)", (inhibitors.add(sender, app=app, reason=reason, flags=flags),)))
        elif method == "Uninhibit":
            if inhibitors.remove([args.unpack()[0]]):
                invocation.return_value(None)
            else:
                invocation.return_dbus_error("org.gnome.SessionManager.GeneralError", "Unable to uninhibit: Invalid cookie")
        elif method == "IsInhibited":
            flags = args.unpack()[0]
            answer = bool(actions() & flags)
            say("asked IsInhibited", flags, ":", "true" if answer else "false")
            invocation.return_value(GLib.Variant("(b)", (answer,)))
        elif method == "GetInhibitors":
            invocation.return_value(GLib.Variant("(ao)", ([f"{path}/Inhibitor{c}" for c in inhibitors.items],)))

    serve(path, GNOME_XML, call, lambda *a: GLib.Variant("u", actions()))
    own_commands["inhibit"] = lambda flags: inhibitors.add(None, app="test", reason="test", flags=int(flags))
    own_commands["uninhibit"] = lambda: inhibitors.remove([c for c, i in inhibitors.items.items() if not i["sender"]])
    wanted.add("org.gnome.SessionManager")
    own("org.gnome.SessionManager")


# Plasma: the screen locker's org.freedesktop.ScreenSaver and PowerDevil's
# policy agent.
POLICY_XML = """<node><interface name="org.kde.Solid.PowerManagement.PolicyAgent">
  <method name="AddInhibition"><arg type="u" direction="in"/><arg type="s" direction="in"/>
    <arg type="s" direction="in"/><arg type="u" direction="out"/></method>
  <method name="ReleaseInhibition"><arg type="u" direction="in"/></method>
  <method name="ListInhibitions"><arg type="a(ss)" direction="out"/></method>
  <method name="HasInhibition"><arg type="u" direction="in"/><arg type="b" direction="out"/></method>
  <signal name="InhibitionsChanged"><arg type="a(ss)"/><arg type="as"/></signal>
</interface></node>"""
SCREENSAVER_XML = """<node><interface name="org.freedesktop.ScreenSaver">
  <method name="Inhibit"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="u" direction="out"/></method>
  <method name="UnInhibit"><arg type="u" direction="in"/></method>
  <method name="GetActive"><arg type="b" direction="out"/></method>
  <method name="GetActiveTime"><arg type="u" direction="out"/></method>
  <method name="SimulateUserActivity"/>
  <signal name="ActiveChanged"><arg type="b"/></signal>
</interface></node>"""
CHANGE_SCREEN_SETTINGS = 4


def kde():
    agent_path = "/org/kde/Solid/PowerManagement/PolicyAgent"
    agent_iface = "org.kde.Solid.PowerManagement.PolicyAgent"

    def changed(added=(), removed=()):
        bus.emit_signal(None, agent_path, agent_iface, "InhibitionsChanged", GLib.Variant(
            "(a(ss)as)", ([(agent.items[c]["app"], agent.items[c]["reason"]) for c in added],
                          [i["app"] for i in dict(removed).values()])))
        say("inhibited", " ".join(f"{i['app']}:{i['types']}" for i in agent.items.values()) or "nothing")

    agent = Inhibitors(changed)

    def agent_call(conn, sender, obj, interface, method, args, invocation):
        if method == "AddInhibition":
            types, app, reason = args.unpack()
            invocation.return_value(GLib.Variant("(u)", (agent.add(sender, types=types, app=app, reason=reason),)))
        elif method == "ReleaseInhibition":
            agent.remove([args.unpack()[0]])
            invocation.return_value(None)
        elif method == "ListInhibitions":
            invocation.return_value(GLib.Variant("(a(ss))", ([(i["app"], i["reason"]) for i in agent.items.values()],)))
        elif method == "HasInhibition":
            types = args.unpack()[0]
            answer = any(i["types"] & types for i in agent.items.values())
            say("asked HasInhibition", types, ":", "true" if answer else "false")
            invocation.return_value(GLib.Variant("(b)", (answer,)))

    serve(agent_path, POLICY_XML, agent_call)

    # The screen locker's requests: each Inhibit becomes an inhibition of
    # the agent's, owned by the locker, which lets go of it on UnInhibit or
    # when the player leaves the bus.
    def requests_changed(added=(), removed=()):
        for request in dict(removed).values():
            agent.remove([request["agent_cookie"]])

    requests = Inhibitors(requests_changed)

    def locker_call(conn, sender, obj, interface, method, args, invocation):
        if method == "Inhibit":
            app, reason = args.unpack()
            agent_cookie = agent.add(None, types=CHANGE_SCREEN_SETTINGS, app=app, reason=reason)
            invocation.return_value(GLib.Variant("(u)", (requests.add(sender, agent_cookie=agent_cookie),)))
        elif method == "UnInhibit":
            requests.remove([args.unpack()[0]])
            invocation.return_value(None)
        elif method == "GetActive":
            invocation.return_value(GLib.Variant("(b)", (False,)))
        elif method == "GetActiveTime":
            invocation.return_value(GLib.Variant("(u)", (0,)))
        elif method == "SimulateUserActivity":
            invocation.return_value(None)

    def serve_screensaver():
        for path in ("/ScreenSaver", "/org/freedesktop/ScreenSaver"):
            serve(path, SCREENSAVER_XML, locker_call)
        wanted.add("org.freedesktop.ScreenSaver")
        own("org.freedesktop.ScreenSaver")

    own_commands["inhibit"] = lambda types: agent.add(None, types=int(types), app="test", reason="test")
    own_commands["uninhibit"] = lambda: agent.remove([c for c, i in agent.items.items() if not i["sender"]])
    own_commands["serve-screensaver"] = serve_screensaver
    wanted.add(agent_iface)
    own(agent_iface)
    if not late:
        serve_screensaver()


# logind's manager.
LOGIND_XML = """<node><interface name="org.freedesktop.login1.Manager">
  <method name="Inhibit"><arg type="s" direction="in"/><arg type="s" direction="in"/>
    <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="h" direction="out"/></method>
  <method name="ListInhibitors"><arg type="a(ssssuu)" direction="out"/></method>
  <property name="BlockInhibited" type="s" access="read"/>
  <property name="DelayInhibited" type="s" access="read"/>
</interface></node>"""


def logind():
    path = "/org/freedesktop/login1"
    iface = "org.freedesktop.login1.Manager"

    def inhibited(mode):
        what = []
        for i in inhibitors.items.values():
            if i["mode"] == mode:
                what += [w for w in i["what"].split(":") if w not in what]
        return ":".join(what)

    def changed(added=(), removed=()):
        bus.emit_signal(None, path, "org.freedesktop.DBus.Properties", "PropertiesChanged", GLib.Variant(
            "(sa{sv}as)", (iface, {"BlockInhibited": GLib.Variant("s", inhibited("block")),
                                   "DelayInhibited": GLib.Variant("s", inhibited("delay"))}, [])))
        say("inhibited", inhibited("block") or "nothing")

    inhibitors = Inhibitors(changed)

    def call(conn, sender, obj, interface, method, args, invocation):
        if method == "Inhibit":
            what, who, why, mode = args.unpack()
            if mode not in ("block", "delay") or not what:
                invocation.return_dbus_error("org.freedesktop.DBus.Error.InvalidArgs", "bad mode or what")
                return
            ours, theirs = os.pipe()
            fds = Gio.UnixFDList.new_from_array([theirs])
            cookie = inhibitors.add(sender, what=what, who=who, why=why, mode=mode)

            # The inhibitor goes when the caller's end is closed.
            def closed(fd, condition):
                os.close(fd)
                inhibitors.remove([cookie])
                return False

            GLib.unix_fd_add_full(GLib.PRIORITY_DEFAULT, ours, GLib.IOCondition.HUP | GLib.IOCondition.ERR, closed)
            invocation.return_value_with_unix_fd_list(GLib.Variant("(h)", (0,)), fds)
        elif method == "ListInhibitors":
            invocation.return_value(GLib.Variant("(a(ssssuu))", (
                [(i["what"], i["who"], i["why"], i["mode"], 0, 0) for i in inhibitors.items.values()],)))

    def get(conn, sender, obj, interface, name):
        value = inhibited("block" if name == "BlockInhibited" else "delay")
        say("asked", name, ":", value or "nothing")
        return GLib.Variant("s", value)

    serve(path, LOGIND_XML, call, get)
    wanted.add("org.freedesktop.login1")
    own("org.freedesktop.login1")


{"gnome": gnome, "kde": kde, "logind": logind}[kind]()


def command(channel, condition):
    line = sys.stdin.readline()
    if not line or line.strip() == "quit":
        loop.quit()
        return False
    words = line.split()
    if not words:
        return True
    if words[0] == "owner":
        try:
            reply = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                  "GetNameOwner", GLib.Variant("(s)", (words[1],)), GLib.VariantType("(s)"),
                                  Gio.DBusCallFlags.NONE, 5000, None)
            say("owner", words[1], reply.unpack()[0])
        except GLib.Error:
            say("owner", words[1], "none")
    elif words[0] in own_commands:
        own_commands[words[0]](*words[1:])
    else:
        say("not a command:", line.strip())
    return True


loop = GLib.MainLoop()
GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT,
                  GLib.IOCondition.IN | GLib.IOCondition.HUP, command)
loop.run()
