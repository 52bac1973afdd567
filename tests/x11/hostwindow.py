#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""A window that belongs to another program, for the screensaver mode's tests: mapped at the
size given, filled with one colour, its id printed (0x hex) once it is on screen. It stays
until its standard input closes or it is killed; the window goes with its connection.

    hostwindow.py WIDTH HEIGHT RRGGBB
"""

import sys

from Xlib import X, display


def main():
    width, height, colour = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3], 16)
    connection = display.Display()
    screen = connection.screen()
    window = screen.root.create_window(
        0, 0, width, height, 0, screen.root_depth, X.InputOutput, X.CopyFromParent,
        background_pixel=colour, event_mask=X.ExposureMask | X.StructureNotifyMask,
        override_redirect=True)
    window.map()
    while connection.next_event().type != X.Expose:
        pass
    print(hex(window.id), flush=True)
    sys.stdin.read()


if __name__ == "__main__":
    main()
