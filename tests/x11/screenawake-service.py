#!/usr/bin/python3

# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""A stand-in for the desktop's services that keep the screen awake, on the session bus.

    screenawake-service.py screensaver|portal LOG [--answer now|never|late|error] [--first N]

Serves org.freedesktop.ScreenSaver (Inhibit, UnInhibit) or the desktop portal's Inhibit with its
Request objects, and appends one line per call to LOG: "Inhibit N" and "UnInhibit N" with the
cookie or handle number N, and "bad ..." for a call that gives back what it never got. Prints
"ready" once it owns its name.

--answer says how Inhibit is answered: at once (now), never (the call is taken and left without
an answer, as a hung service does), two seconds late (late), or with an error (error); each
call is recorded as it arrives. --first N starts the numbers at N: the ones before it count as
held by another program, so giving one of them back is recorded without "bad", as the real
service would take it.
"""

import argparse

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

options = argparse.ArgumentParser()
options.add_argument("kind", choices=["screensaver", "portal"])
options.add_argument("log")
options.add_argument("--answer", choices=["now", "never", "late", "error"], default="now")
options.add_argument("--first", type=int, default=1)
OPTIONS = options.parse_args()
LATE_SECONDS = 2


def record(line):
    with open(OPTIONS.log, "a", encoding="utf-8") as log:
        log.write(line + "\n")


class Refused(dbus.DBusException):
    _dbus_error_name = "org.freedesktop.DBus.Error.AccessDenied"


def answer(value, reply, error):
    """Answers an Inhibit call as --answer says."""
    if OPTIONS.answer == "now":
        reply(value)
    elif OPTIONS.answer == "late":
        GLib.timeout_add_seconds(LATE_SECONDS, lambda: reply(value) and False)
    elif OPTIONS.answer == "error":
        error(Refused("inhibiting is not allowed here"))
    else:
        PENDING.append((reply, error))  # kept, so the call stays open


PENDING = []


class ScreenSaver(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/ScreenSaver")
        self.next = OPTIONS.first
        # The cookies another program holds.
        self.held = set(range(1, OPTIONS.first))

    @dbus.service.method("org.freedesktop.ScreenSaver", in_signature="ss", out_signature="u",
                         async_callbacks=("reply", "error"))
    def Inhibit(self, application, reason, reply, error):
        cookie = self.next
        self.next += 1
        self.held.add(cookie)
        record(f"Inhibit {cookie}")
        answer(dbus.UInt32(cookie), reply, error)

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
        self.next = OPTIONS.first

    @dbus.service.method("org.freedesktop.portal.Inhibit", in_signature="sa{sv}u",
                         out_signature="o", async_callbacks=("reply", "error"))
    def Inhibit(self, window, options, flags, reply, error):
        number = self.next
        self.next += 1
        if not flags & self.IDLE:
            record(f"bad flags {flags}")
        record(f"Inhibit {number}")
        answer(dbus.ObjectPath(Request(self.bus, number).path), reply, error)


DBusGMainLoop(set_as_default=True)
session = dbus.SessionBus()
if OPTIONS.kind == "portal":
    name = dbus.service.BusName("org.freedesktop.portal.Desktop", session)
    service = Portal(session)
else:
    name = dbus.service.BusName("org.freedesktop.ScreenSaver", session)
    service = ScreenSaver(session)
print("ready", flush=True)
GLib.MainLoop().run()
