"""A KORAL client for the end-to-end scripts: lines out, bytes in with a
time-out on every wait."""
import socket
import time


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


class Client:
    def __init__(self, port):
        self.s = socket.create_connection(("127.0.0.1", port), timeout=5)
        self.s.settimeout(0.2)
        self.got = b""

    def send(self, line):
        """A line (str or bytes), ended by CR LF."""
        self.s.sendall((line.encode() if isinstance(line, str) else line) + b"\r\n")

    def wait(self, want, seconds, count=1):
        """Whether want (str or bytes) has arrived, count times, within seconds."""
        want = want.encode() if isinstance(want, str) else want
        end = time.time() + seconds
        while time.time() < end and self.got.count(want) < count:
            try:
                data = self.s.recv(65536)
                if not data:
                    break
                self.got += data
            except socket.timeout:
                pass
        return self.got.count(want) >= count

    def close(self):
        self.s.close()
