#!/usr/bin/env python3
"""The station's outside interfaces against a running ale-station: a KORAL
client and SMTP and POP3 clients send control characters (C0, DEL, the C1
controls raw and in UTF-8), a KORAL client defines a net whose name holds
them and loads a command file that loads itself 20 times. Standard output
(the operator's terminal) and the day's log never hold a raw control byte,
the self-loading file stops at its bound with one line, and the station
shuts down cleanly.

usage: boundaries_e2e.py ALE_STATION
"""
import glob
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from koral_client import Client, free_port  # noqa: E402

station_exe = sys.argv[1]
work = tempfile.mkdtemp(prefix="ale_bounds_e2e_")
procs = []

HOSTILE = b"\x1b[2J\x07\x7f\x9b" b"2J\xc2\x9b" b"1m\xc2\x85"


def crc16(data):
    """CRC-16/CCITT (0xFFFF start, 0x1021), as ALE.DAT carries it."""
    table = []
    for i in range(256):
        r = i << 8
        for _ in range(8):
            r = ((r << 1) ^ 0x1021) if r & 0x8000 else (r << 1)
        table.append(r & 0xFFFF)
    r = 0xFFFF
    for b in data:
        r = ((r << 8) & 0xFFFF) ^ table[(r >> 8) ^ b]
    return r


def fail(why):
    print("FAIL:", why)
    try:
        with open(os.path.join(work, "stdout.txt"), "rb") as f:
            print(f.read()[-4000:])
    except OSError:
        pass
    sys.exit(1)


def raw_controls(data):
    """Raw control bytes a terminal would act on: C0 but TAB, LF, CR; DEL;
    C1 raw (the texts here hold no other non-ASCII byte)."""
    return [b for b in data if (b < 0x20 and b not in (9, 10, 13)) or 0x7F <= b <= 0x9F]


passed = False
try:
    # A first run makes ALE.DAT; e-mail is switched on in it (the setting
    # the window's Email Configuration writes) and its CRC sealed again.
    first = subprocess.run([station_exe], cwd=work, input="SAVE DATABASE\n", text=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
    path = os.path.join(work, "ALE.DAT")
    if first.returncode != 0 or not os.path.exists(path):
        fail("the first run made no ALE.DAT (exit %d)" % first.returncode)
    image = bytearray(open(path, "rb").read())
    config, crc_at = 2074556, 2105008
    image[config + 14184:config + 14188] = (1).to_bytes(4, "little")
    image[crc_at:crc_at + 4] = bytes(4)
    image[crc_at:crc_at + 4] = crc16(image).to_bytes(4, "little")
    open(path, "wb").write(image)

    os.makedirs(os.path.join(work, "email"), exist_ok=True)
    with open(os.path.join(work, "email", "mroute.txt"), "w") as f:
        f.write("*.example.org ABC\n")
    with open(os.path.join(work, "FAN.QRG"), "w") as f:
        f.write("LOAD CONFIG FAN.QRG\n" * 20)

    koral, smtp, pop3 = free_port(), free_port(), free_port()
    out = open(os.path.join(work, "stdout.txt"), "wb")
    env = dict(os.environ, ALE_SMTP_PORT=str(smtp), ALE_POP3_PORT=str(pop3))
    station = subprocess.Popen([station_exe, "-P%d" % koral], cwd=work, stdin=subprocess.PIPE, stdout=out,
                               stderr=subprocess.STDOUT, env=env)
    procs.append(station)

    c = None
    for _ in range(100):
        try:
            c = Client(koral)
            break
        except OSError:
            time.sleep(0.1)
    if c is None:
        fail("no KORAL listener")
    c.send(b"CMDDISABLE TCPECHO")
    if not c.wait(b"OK\n\r", 5):
        fail("no OK: %r" % c.got)

    # A net name holding control characters, and a bare hostile line.
    c.send(b"CMDADD NET N" + HOSTILE + b" AAA")
    c.send(b"CMD" + HOSTILE)
    # A file that loads itself 20 times: 20^8 files without a bound.
    started = time.time()
    c.got = b""
    c.send(b'CMDLOAD CONFIG "FAN.QRG"')
    if not c.wait(b"OK\n\r", 60):
        fail("LOAD CONFIG of the self-loading file did not end within 60 s")
    took = time.time() - started

    for port, lines in ((smtp, [b"HELO x" + HOSTILE, b"NOOP " + HOSTILE, b"QUIT"]),
                        (pop3, [b"USER " + HOSTILE, b"CAPA" + HOSTILE, b"QUIT"])):
        m = socket.create_connection(("127.0.0.1", port), timeout=5)
        m.settimeout(2)
        m.recv(100)
        for line in lines:
            m.sendall(line + b"\r\n")
            time.sleep(0.1)
        try:
            while m.recv(100):
                pass
        except socket.timeout:
            pass
        m.close()
    time.sleep(0.5)
    station.stdin.close()
    if station.wait(timeout=30) != 0:
        fail("the station did not shut down cleanly")
    out.close()

    shown = open(os.path.join(work, "stdout.txt"), "rb").read()
    raw = raw_controls(shown)
    if raw:
        fail("%d raw control bytes on standard output, the first %r" % (len(raw), bytes(raw[:8])))
    logs = glob.glob(os.path.join(work, "owlog", "*.ow"))
    if not logs:
        fail("no day's log")
    logged = open(logs[0], "rb").read()
    if raw_controls(logged):
        fail("raw control bytes in the day's log")
    for want in (b"* INVALID NET ADDRESS N\\x1B[2J\\x07\\x7F\\x9B2J\\xC2\\x9B1m\\xC2\\x85",
                 b"HELO x\\x1B[2J\\x07\\x7F\\x9B2J\\xC2\\x9B1m\\xC2\\x85"):
        if want.upper() not in shown.upper():
            fail("%r not shown" % want)
    bound = shown.count(b"* COMMAND FILES: MORE THAN 256 STARTED BY ONE COMMAND")
    nested = shown.count(b"NESTED MORE THAN")
    if bound != 1 or nested > 256:
        fail("the self-loading file gave %d bound lines and %d nesting lines" % (bound, nested))
    print("boundaries e2e: LOAD of the self-loading file %.1f s, %d nesting lines, 1 bound line; "
          "no raw control byte in %d bytes of output; 1 passed, 0 failed" % (took, nested, len(shown)))
    passed = True
finally:
    for p in procs:
        if p.poll() is None:
            p.kill()
            p.wait()
    # A failed run keeps its folder for the consoles and logs in it.
    if passed:
        shutil.rmtree(work, ignore_errors=True)
