#!/usr/bin/env python3
"""Clients of Pelorix's share for bench/share.sh.

  share_clients.py PORT COUNT read    COUNT clients that read everything, as a plotter does
  share_clients.py PORT COUNT stall   COUNT clients that connect and never read, each with a
                                      small receive buffer, as a plotter that hangs
Runs until killed; on SIGTERM the readers say how many bytes and lines they got.
"""
import selectors
import signal
import socket
import sys

port, count, mode = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
clients = []
for _ in range(count):
    s = socket.socket()
    if mode == "stall":
        s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    s.connect(("127.0.0.1", port))
    clients.append(s)

received = 0
lines = 0


def report(*_):
    if mode == "read":
        print(f"{count} readers got {received} bytes, {lines} lines", flush=True)
    sys.exit(0)


signal.signal(signal.SIGTERM, report)
if mode == "stall":
    while True:
        signal.pause()
selector = selectors.DefaultSelector()
for s in clients:
    selector.register(s, selectors.EVENT_READ)
while True:
    for key, _ in selector.select():
        data = key.fileobj.recv(65536)
        if not data:
            selector.unregister(key.fileobj)
            continue
        received += len(data)
        lines += data.count(b"\n")
