#!/usr/bin/python3

# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""A stand-in for the desktop's services that keep the screen awake, on the session bus.

    screenawake-service.py screensaver|portal LOG

Serves org.freedesktop.ScreenSaver (Inhibit, UnInhibit) or the desktop portal's Inhibit with its
Request objects, and appends one line per call to LOG: "Inhibit N" and "UnInhibit N" with the
cookie or handle number N, and "bad ..." for a call that gives back what it never got. Prints
"ready" once it owns its name.
"""

import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

KIND, LOG = sys.argv[1], sys.argv[2]


def record(line):
    with open(LOG, "a", encoding="utf-8") as log:
        log.write(line + "\n")


class ScreenSaver(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/ScreenSaver")
        self.next = 1
        self.held = set()

    @dbus.service.method("org.freedesktop.ScreenSaver", in_signature="ss", out_signature="u")
    def Inhibit(self, application, reason):
        cookie = self.next
        self.next += 1
        self.held.add(cookie)
        record(f"Inhibit {cookie}")
        return dbus.UInt32(cookie)

    @dbus.service.method("org.freedesktop.ScreenSaver", in_signature="u", out_signature="")
    def UnInhibit(self, cookie):
        if cookie not in self.held:
            record(f"bad UnInhibit {cookie}")
            return
        self.held.discard(cookie)
        record(f"UnInhibit {cookie}")


class Request(dbus.service.Object):
    def __init__(self, bus, number):
        self.number = number
        self.path = f"/org/freedesktop/portal/desktop/request/stand_in/{number}"
        super().__init__(bus, self.path)

    @dbus.service.method("org.freedesktop.portal.Request", in_signature="", out_signature="")
    def Close(self):
        record(f"UnInhibit {self.number}")
        self.remove_from_connection()


class Portal(dbus.service.Object):
    IDLE = 8

    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/portal/desktop")
        self.bus = bus
        self.next = 1

    @dbus.service.method("org.freedesktop.portal.Inhibit", in_signature="sa{sv}u",
                         out_signature="o")
    def Inhibit(self, window, options, flags):
        number = self.next
        self.next += 1
        if not flags & self.IDLE:
            record(f"bad flags {flags}")
        record(f"Inhibit {number}")
        return dbus.ObjectPath(Request(self.bus, number).path)


DBusGMainLoop(set_as_default=True)
session = dbus.SessionBus()
if KIND == "portal":
    name = dbus.service.BusName("org.freedesktop.portal.Desktop", session)
    service = Portal(session)
else:
    name = dbus.service.BusName("org.freedesktop.ScreenSaver", session)
    service = ScreenSaver(session)
print("ready", flush=True)
GLib.MainLoop().run()
