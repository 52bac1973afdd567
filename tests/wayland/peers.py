# SPDX-FileCopyrightText: 2026 The prismora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Stand-in Wayland peers for the tests, speaking the wire format by hand.

  peers.py silent PATH
      listens on the UNIX socket PATH, accepts every connection and never answers.
  peers.py silent-socket PROGRAM ARG...
      runs PROGRAM with WAYLAND_SOCKET set to one end of a socket pair whose other end is held
      open, never answered, until PROGRAM ends. PROGRAM is this process (its id is the one the
      caller started), the holder a child of it.
  peers.py refuse PATH OBJECT CODE MESSAGE
      listens on PATH; each client's first requests are answered by a protocol error event on
      wl_display (about object OBJECT, with CODE and MESSAGE); then it waits for the client to
      go, and takes the next.
  peers.py devices
      connects to the compositor $WAYLAND_DISPLAY names and adds a virtual pointer and a
      virtual keyboard (with a US layout) to its seat (zwlr_virtual_pointer_manager_v1,
      zwp_virtual_keyboard_manager_v1), so that the seat has a pointer and a keyboard all along,
      as a desktop's has; it prints "ready" once the compositor has them and holds them until
      killed.

A message is the object id (32 bits), then the size in bytes with the opcode ((size << 16) |
opcode, 32 bits), then the arguments, each padded to 32 bits; a string is its length with the
NUL, then its bytes and the NUL, padded.
"""

import os
import signal
import socket
import struct
import sys


def message(object_id, opcode, payload=b""):
    return struct.pack("=II", object_id, ((8 + len(payload)) << 16) | opcode) + payload


def string(text):
    data = text.encode() + b"\0"
    return struct.pack("=I", len(data)) + data + b"\0" * (-len(data) % 4)


def uints(*values):
    return struct.pack("=" + "I" * len(values), *values)


def listen(path):
    if os.path.exists(path):
        os.unlink(path)
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(path)
    server.listen(16)
    return server


def silent(path):
    server = listen(path)
    held = []
    while True:
        connection, _ = server.accept()
        held.append(connection)


def silent_socket(argv):
    ours, theirs = socket.socketpair(socket.AF_UNIX, socket.SOCK_STREAM)
    reader, writer = os.pipe()
    if os.fork() == 0:
        # The holder: keeps its end open, unanswered, until the program's end closes the pipe.
        theirs.close()
        os.close(writer)
        while os.read(reader, 1):
            pass
        os._exit(0)
    ours.close()
    os.close(reader)
    os.set_inheritable(theirs.fileno(), True)
    os.set_inheritable(writer, True)
    os.environ["WAYLAND_SOCKET"] = str(theirs.fileno())
    # The pipe's write end goes along into the program: its end closes it.
    os.execvp(argv[0], argv)


def refuse(path, object_id, code, text):
    server = listen(path)
    while True:
        connection, _ = server.accept()
        # The first requests (wl_display.get_registry, wl_display.sync) are read, and answered
        # by the error alone.
        connection.recv(4096)
        connection.sendall(message(1, 0, uints(int(object_id), int(code)) + string(text)))
        while connection.recv(4096):
            pass
        connection.close()


class Connection:
    def __init__(self):
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.socket.connect(os.path.join(os.environ["XDG_RUNTIME_DIR"],
                                         os.environ["WAYLAND_DISPLAY"]))
        self.buffer = b""
        self.next_id = 2

    def new_id(self):
        self.next_id += 1
        return self.next_id - 1

    def send(self, data):
        self.socket.sendall(data)

    def event(self):
        while True:
            if len(self.buffer) >= 8:
                object_id, word = struct.unpack_from("=II", self.buffer)
                size = word >> 16
                if len(self.buffer) >= size:
                    payload = self.buffer[8:size]
                    self.buffer = self.buffer[size:]
                    return object_id, word & 0xFFFF, payload
            data = self.socket.recv(4096)
            if not data:
                sys.exit("peers.py: the compositor closed the connection")
            self.buffer += data

    def roundtrip(self, on_event=lambda *event: None):
        callback = self.new_id()
        self.send(message(1, 0, uints(callback)))
        while True:
            object_id, opcode, payload = self.event()
            if object_id == 1 and opcode == 0:
                _, code = struct.unpack_from("=II", payload)
                sys.exit("peers.py: protocol error %d from the compositor" % code)
            if object_id == callback:
                return
            on_event(object_id, opcode, payload)


KEYMAP = """xkb_keymap {
  xkb_keycodes { include "evdev+aliases(qwerty)" };
  xkb_types { include "complete" };
  xkb_compat { include "complete" };
  xkb_symbols { include "pc+us+inet(evdev)" };
};
"""


def devices():
    connection = Connection()
    registry = connection.new_id()
    connection.send(message(1, 1, uints(registry)))
    globals_ = {}

    def on_global(object_id, opcode, payload):
        if object_id == registry and opcode == 0:
            name, length = struct.unpack_from("=II", payload)
            interface = payload[8:8 + length - 1].decode()
            (version,) = struct.unpack_from("=I", payload, 8 + length + (-length % 4))
            globals_.setdefault(interface, (name, version))

    connection.roundtrip(on_global)

    def bind(interface):
        if interface not in globals_:
            sys.exit("peers.py: the compositor offers no " + interface)
        object_id = connection.new_id()
        connection.send(message(registry, 0, uints(globals_[interface][0]) + string(interface)
                                + uints(1, object_id)))
        return object_id

    seat = bind("wl_seat")
    pointers = bind("zwlr_virtual_pointer_manager_v1")
    keyboards = bind("zwp_virtual_keyboard_manager_v1")
    # zwlr_virtual_pointer_manager_v1.create_virtual_pointer(seat: none, the default; new id)
    connection.send(message(pointers, 0, uints(0, connection.new_id())))
    # zwp_virtual_keyboard_manager_v1.create_virtual_keyboard(seat, new id), then its keymap
    # (format 1, XKB text, in a file whose descriptor goes along with the message).
    keyboard = connection.new_id()
    connection.send(message(keyboards, 0, uints(seat, keyboard)))
    keymap = KEYMAP.encode() + b"\0"
    descriptor = os.memfd_create("keymap")
    os.write(descriptor, keymap)
    connection.socket.sendmsg(
        [message(keyboard, 0, uints(1, len(keymap)))],
        [(socket.SOL_SOCKET, socket.SCM_RIGHTS, struct.pack("=i", descriptor))])
    os.close(descriptor)
    connection.roundtrip()
    print("ready", flush=True)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    while True:
        connection.event()


def main():
    command = sys.argv[1] if len(sys.argv) > 1 else ""
    if command == "silent" and len(sys.argv) == 3:
        silent(sys.argv[2])
    elif command == "silent-socket" and len(sys.argv) >= 3:
        silent_socket(sys.argv[2:])
    elif command == "refuse" and len(sys.argv) == 6:
        refuse(*sys.argv[2:])
    elif command == "devices" and len(sys.argv) == 2:
        devices()
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
