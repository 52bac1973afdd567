# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Drives the running program through AT-SPI as a screen reader would (see accessibility.sh).

Every step runs an entry through its accessible "Press" action, or presses a key, and then waits
until the menus' checked entries are the expected ones, reading them back through AT-SPI.
"""

import os
import subprocess
import sys
import time

import pyatspi

MENUS = ["Options", "Speed", "Complex", "Interval", "BackGround", "Rapid", "Help"]
CHECKED_MENUS = ["Speed", "Complex", "Interval", "BackGround", "Rapid"]


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def wait_until(condition, seconds=10.0):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    return condition()


def find_program():
    def search():
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            if app is not None and app.name == "prismora":
                return app
        return None

    app = wait_until(search, 30)
    if app is None:
        fail("the program is not on the accessibility bus")
    return app


def children(node):
    return [node.getChildAtIndex(i) for i in range(node.childCount)]


def find(node, role, name=None):
    """The first object below node with the role (and name), depth first."""
    for child in children(node):
        if child.getRole() == role and (name is None or child.name == name):
            return child
        found = find(child, role, name)
        if found is not None:
            return found
    return None


def entries(menu_bar, title):
    """The entries of one menu, in order, as (name, object)."""
    item = next((c for c in children(menu_bar) if c.name == title), None)
    if item is None:
        fail("no menu %s in the menu bar" % title)
    popup = children(item)
    if len(popup) != 1:
        fail("menu %s has %d popups" % (title, len(popup)))
    return [(entry.name, entry) for entry in children(popup[0])]


def checked(menu_bar):
    """Menu title -> the names of its checked entries."""
    result = {}
    for title in CHECKED_MENUS:
        states = [(name, entry.getState()) for name, entry in entries(menu_bar, title)]
        result[title] = [name for name, state in states if state.contains(pyatspi.STATE_CHECKED)]
    return result


def press(menu_bar, title, name):
    matches = [entry for entry_name, entry in entries(menu_bar, title) if entry_name == name]
    if len(matches) != 1:
        fail("%s > %s: %d entries of that name" % (title, name, len(matches)))
    action = matches[0].queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if "Press" not in names:
        fail("%s > %s has no Press action, only %s" % (title, name, names))
    action.doAction(names.index("Press"))


def expect(menu_bar, step, expected):
    got = wait_until(lambda: checked(menu_bar) == expected and checked(menu_bar))
    if got != expected:
        fail("after %s the checked entries are %s, expected %s" % (step, checked(menu_bar), expected))
    print("ok: after %s: %s" % (step, expected))


def state(speed, complex_, interval, back, rapid):
    return {"Speed": speed, "Complex": complex_, "Interval": interval, "BackGround": back,
            "Rapid": rapid}


def key(name):
    window = os.environ["MAIN_WINDOW"]
    subprocess.run(["xdotool", "windowactivate", "--sync", window], check=False)
    subprocess.run(["xdotool", "key", name], check=True)


def main():
    app = find_program()
    frame = find(app, pyatspi.ROLE_FRAME)
    if frame is None or frame.name != "prismora Ver. 2.2":
        fail("no window named 'prismora Ver. 2.2' (found %r)" % (frame and frame.name))
    picture = next((c for c in children(frame) if c.name == "Rosette picture"), None)
    if picture is None:
        fail("the picture has no accessible name: %s" % [c.name for c in children(frame)])
    if "rosettes" not in picture.description.lower():
        fail("the picture's description says: %r" % picture.description)
    print("ok: the picture is named and described")

    menu_bar = find(frame, pyatspi.ROLE_MENU_BAR)
    if menu_bar is None:
        fail("no menu bar")
    if [c.name for c in children(menu_bar)] != MENUS:
        fail("the menus read %s" % [c.name for c in children(menu_bar)])

    descriptions = {
        ("Speed", "10"): "a batch every 1 ms",
        ("Speed", "01"): "a batch every 500 ms",
        ("Complex", "10"): "clears every second",
        ("Complex", "100"): "clears every 10 ms",
        ("Interval", "03Sec"): "restarts every 3 seconds",
        ("Rapid", "003sec"): "restarts every 0.1 s",
        ("Rapid", "025Sec"): "restarts every second",
    }
    for (title, name), words in descriptions.items():
        found = [e.description for n, e in entries(menu_bar, title) if n == name]
        if found != [words]:
            fail("%s > %s is described as %s, expected %r" % (title, name, found, words))
    print("ok: the numbered entries are described in words")

    # At start: the fastest pace, clearing every 30 s (no entry of its own), no restarts.
    expect(menu_bar, "the start", state(["10"], [], ["OFF"], ["White"], ["OFF"]))
    press(menu_bar, "Speed", "01")
    expect(menu_bar, "Speed > 01", state(["01"], [], ["OFF"], ["White"], ["OFF"]))
    press(menu_bar, "Complex", "50")
    expect(menu_bar, "Complex > 50", state(["01"], ["50"], ["OFF"], ["White"], ["OFF"]))
    press(menu_bar, "Rapid", "005Sec")
    expect(menu_bar, "Rapid > 005Sec", state(["01"], ["50"], [], ["White"], ["005Sec"]))
    press(menu_bar, "Interval", "60sec")
    expect(menu_bar, "Interval > 60sec", state(["01"], ["50"], ["60sec"], ["White"], []))
    press(menu_bar, "BackGround", "Black")
    expect(menu_bar, "BackGround > Black", state(["01"], ["50"], ["60sec"], ["Black"], []))
    # The same entry again keeps its check.
    press(menu_bar, "BackGround", "Black")
    expect(menu_bar, "BackGround > Black again", state(["01"], ["50"], ["60sec"], ["Black"], []))

    # Enable turns automatic clearing off for good: no Complex entry claims a period, and
    # their descriptions say why; choosing one now changes nothing that is in force.
    press(menu_bar, "Options", "Enable")
    expect(menu_bar, "Options > Enable", state(["01"], [], ["60sec"], ["Black"], []))
    press(menu_bar, "Complex", "10")
    expect(menu_bar, "Complex > 10 after Enable", state(["01"], [], ["60sec"], ["Black"], []))
    described = [e.description for n, e in entries(menu_bar, "Complex") if n == "10"]
    if described != ["clears every second; automatic clearing is off for the rest of the run"]:
        fail("after Enable Complex > 10 is described as %s" % described)
    print("ok: the Complex entries say that clearing is off")

    # Keys change the state too, and the checks follow.
    key("F8")
    expect(menu_bar, "the key F8", state(["01"], [], ["60sec"], ["White"], []))
    key("F2")
    expect(menu_bar, "the key F2 (Freeze)", state(["01"], [], ["OFF"], ["White"], ["OFF"]))
    press(menu_bar, "Speed", "04")
    expect(menu_bar, "Speed > 04 while frozen", state(["04"], [], ["OFF"], ["White"], ["OFF"]))


if __name__ == "__main__":
    main()
