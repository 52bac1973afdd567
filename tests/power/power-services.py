#!/usr/bin/python3

# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Stand-ins for the services that say whether the system saves power.

    power-services.py system|session [--silent] [--profiles NAMES] [PROPERTY=VALUE...]

On the system bus: the power service's display device (org.freedesktop.UPower) and the power
profiles daemon under the names NAMES lists (hadess, upower or both, comma-separated; hadess
unless told). On the session bus: the desktop portal's power profile monitor. PROPERTY=VALUE sets
a property at the start: State=2, IsPresent=false, ActiveProfile=power-saver,
power-saver-enabled=true. Prints "ready" once it owns its names.

Then each line read on stdin, "PROPERTY=VALUE", changes a property and signals the change with
PropertiesChanged, as the real services do. --silent takes every call and never answers it, as a
hung service does.
"""

import argparse
import os
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

options = argparse.ArgumentParser()
options.add_argument("bus", choices=["system", "session"])
options.add_argument("--silent", action="store_true")
options.add_argument("--profiles", default="hadess")
options.add_argument("settings", nargs="*")
OPTIONS = options.parse_intermixed_args()

PROPERTIES = "org.freedesktop.DBus.Properties"
# Each property's type, as the real services give it.
TYPES = {
    "State": dbus.UInt32,
    "IsPresent": lambda text: dbus.Boolean(text == "true"),
    "Percentage": dbus.Double,
    "ActiveProfile": dbus.String,
    "power-saver-enabled": lambda text: dbus.Boolean(text == "true"),
}
HELD = []  # the calls a silent service keeps open


class Properties(dbus.service.Object):
    """One object with one interface of properties."""

    def __init__(self, bus, path, interface, values):
        super().__init__(bus, path)
        self.interface = interface
        self.values = values

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}",
                         async_callbacks=("reply", "error"))
    def GetAll(self, interface, reply, error):
        if OPTIONS.silent:
            HELD.append((reply, error))
        elif interface == self.interface:
            reply(dbus.Dictionary(self.values, signature="sv"))
        else:
            reply(dbus.Dictionary({}, signature="sv"))

    @dbus.service.signal(PROPERTIES, signature="sa{sv}as")
    def PropertiesChanged(self, interface, changed, invalidated):
        pass

    def set(self, name, value):
        self.values[name] = value
        self.PropertiesChanged(self.interface, dbus.Dictionary({name: value}, signature="sv"),
                               dbus.Array([], signature="s"))


def serve(bus):
    """The objects this bus carries, after taking their names."""
    if OPTIONS.bus == "session":
        names = ["org.freedesktop.portal.Desktop"]
        objects = [Properties(bus, "/org/freedesktop/portal/desktop",
                              "org.freedesktop.portal.PowerProfileMonitor",
                              {"power-saver-enabled": dbus.Boolean(False)})]
    else:
        names = ["org.freedesktop.UPower"]
        objects = [Properties(bus, "/org/freedesktop/UPower/devices/DisplayDevice",
                              "org.freedesktop.UPower.Device",
                              {"State": dbus.UInt32(4), "IsPresent": dbus.Boolean(True),
                               "Percentage": dbus.Double(100.0)})]
        for kind in OPTIONS.profiles.split(","):
            name = {"hadess": "net.hadess.PowerProfiles",
                    "upower": "org.freedesktop.UPower.PowerProfiles"}[kind]
            names.append(name)
            objects.append(Properties(bus, "/" + name.replace(".", "/"), name,
                                      {"ActiveProfile": dbus.String("balanced")}))
    return [dbus.service.BusName(name, bus) for name in names], objects


def change(objects, setting):
    name, _, text = setting.partition("=")
    for target in objects:
        if name in target.values:
            target.set(name, TYPES[name](text))
            return
    print(f"no property {name}", file=sys.stderr, flush=True)


PENDING_INPUT = bytearray()


def on_input(fd, _condition):
    """Reads what came on stdin unbuffered: a buffered read could keep lines back from the
    watch, which only wakes for data still in the pipe."""
    data = os.read(fd, 4096)
    if not data:
        LOOP.quit()
        return False
    PENDING_INPUT.extend(data)
    while b"\n" in PENDING_INPUT:
        line, _, rest = bytes(PENDING_INPUT).partition(b"\n")
        PENDING_INPUT[:] = rest
        if line.strip():
            change(OBJECTS, line.decode().strip())
    return True


DBusGMainLoop(set_as_default=True)
BUS = dbus.SystemBus() if OPTIONS.bus == "system" else dbus.SessionBus()
BUS_NAMES, OBJECTS = serve(BUS)
for setting in OPTIONS.settings:
    name, _, text = setting.partition("=")
    next(o for o in OBJECTS if name in o.values).values[name] = TYPES[name](text)
LOOP = GLib.MainLoop()
GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP, on_input)
print("ready", flush=True)
LOOP.run()
