#!/usr/bin/env python3
"""Silent servers on 127.0.0.1 for the idle figures of the network sources.

  silent_servers.py tcp PORT   accepts connections and never sends
  silent_servers.py ws PORT    answers the WebSocket handshake, sends a Signal K hello, then
                               nothing (whatever the client sends is read and dropped)
Runs until killed.
"""
import base64
import hashlib
import socket
import sys
import threading

HELLO = b'{"name":"silent","version":"1.46.3","self":"vessels.urn:mrn:imo:mmsi:230000001"}'
GUID = b"258EAFA5-E914-47DA-95CA-C5AB0DC85B11"


def websocket(conn):
    request = b""
    while b"\r\n\r\n" not in request:
        chunk = conn.recv(4096)
        if not chunk:
            return
        request += chunk
    key = next(line.split(b":", 1)[1].strip() for line in request.split(b"\r\n")
               if line.lower().startswith(b"sec-websocket-key:"))
    accept = base64.b64encode(hashlib.sha1(key + GUID).digest())
    conn.sendall(b"HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
                 b"Connection: Upgrade\r\nSec-WebSocket-Accept: " + accept + b"\r\n\r\n")
    conn.sendall(bytes([0x81, len(HELLO)]) + HELLO)


def serve(kind, conn):
    if kind == "ws":
        websocket(conn)
    while conn.recv(4096):
        pass


def main():
    kind, port = sys.argv[1], int(sys.argv[2])
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen()
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=serve, args=(kind, conn), daemon=True).start()


main()
