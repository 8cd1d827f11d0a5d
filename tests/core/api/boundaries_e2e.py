#!/usr/bin/env python3
"""The station's outside interfaces against a running ale-station: a KORAL
client and SMTP and POP3 clients send control characters (C0, DEL, the C1
controls raw and in UTF-8), a KORAL client defines a net whose name holds
them and loads a command file that loads itself 20 times. Standard output
(the operator's terminal) and the day's log never hold a raw control byte,
the self-loading file stops at its bound with one line, and the station
shuts down cleanly. Named pipes planted as dict1.txt and email/mroute.txt
hold neither the start-up nor a RCPT; each bidi control and zero-width
character sent over KORAL, SMTP and POP3 reaches the terminal, the log and
the KORAL client as \\uHHHH, never raw.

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
from station_settings import EMAIL_ENABLED, LOG_TO_DISK, fail_showing_console, make_database  # noqa: E402

station_exe = sys.argv[1]
work = tempfile.mkdtemp(prefix="ale_bounds_e2e_")
procs = []

HOSTILE = b"\x1b[2J\x07\x7f\x9b" b"2J\xc2\x9b" b"1m\xc2\x85"
# Bidi embeddings, overrides and isolates, zero-width characters, the BOM.
HIDDEN = list(range(0x200B, 0x2010)) + list(range(0x202A, 0x202F)) + list(range(0x2066, 0x206A)) + [0xFEFF]


def fail(why):
    fail_showing_console(os.path.join(work, "stdout.txt"), why, 4000)


def raw_controls(data):
    """Raw control bytes a terminal would act on: C0 but TAB, LF, CR; DEL;
    C1 raw (the texts here hold no other non-ASCII byte)."""
    return [b for b in data if (b < 0x20 and b not in (9, 10, 13)) or 0x7F <= b <= 0x9F]


passed = False
try:
    # E-mail and log to disk switched on.
    if not make_database(station_exe, work, {EMAIL_ENABLED: 1, LOG_TO_DISK: 1}):
        fail("the first run made no ALE.DAT")

    os.makedirs(os.path.join(work, "email"), exist_ok=True)
    # Tables that are named pipes: read, each would block for ever.
    os.mkfifo(os.path.join(work, "email", "mroute.txt"))
    os.mkfifo(os.path.join(work, "dict1.txt"))
    with open(os.path.join(work, "email", "pop3.txt"), "w") as f:
        f.write("op secret\n")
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
    c.got = b""
    c.send(b"CMDADD NET N" + HOSTILE + b" AAA")
    c.send(b"CMD" + HOSTILE)
    # Each line's OK comes once it has run: both are in before the LOAD is
    # timed, so that the next OK is the LOAD's own.
    if not c.wait(b"OK\n\r", 10, count=2):
        fail("no OK to the hostile lines: %r" % c.got)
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

    # A RCPT with the route file a named pipe is answered at once.
    m = socket.create_connection(("127.0.0.1", smtp), timeout=10)
    f = m.makefile("rb")
    f.readline()
    for line in (b"HELO x", b"MAIL FROM:<a@b>", b"RCPT TO:<u@mail.example.org>"):
        m.sendall(line + b"\r\n")
        reply = f.readline()
    if not reply.startswith(b"550"):
        fail("RCPT with a named pipe as email/mroute.txt answered %r" % reply)
    m.sendall(b"QUIT\r\n")
    f.readline()  # 221: the responder is free for the next client
    m.close()

    # Each hidden character on each path, with the client echoing the console.
    # The OK of the LOAD above is still in got: only the next one says the
    # echo is on again.
    c.got = b""
    c.send(b"CMDENABLE TCPECHO")
    if not c.wait(b"OK\n\r", 5):
        fail("no OK to ENABLE TCPECHO")
    c.got = b""
    for cp in HIDDEN:
        c.send(b"CMDX" + chr(cp).encode() + b"K")
    s_smtp = socket.create_connection(("127.0.0.1", smtp), timeout=10)
    s_pop = socket.create_connection(("127.0.0.1", pop3), timeout=10)
    f_smtp, f_pop = s_smtp.makefile("rb"), s_pop.makefile("rb")
    for f_greet, want in ((f_smtp, b"220"), (f_pop, b"+OK")):
        greeting = f_greet.readline()
        if not greeting.startswith(want):
            fail("greeted %r" % greeting)
    s_pop.sendall(b"USER op\r\nPASS secret\r\n")
    f_pop.readline()
    if not f_pop.readline().startswith(b"+OK"):
        fail("POP3 login refused")
    for cp in HIDDEN:
        s_smtp.sendall(b"HELO S" + chr(cp).encode() + b"M\r\n")
        f_smtp.readline()
        s_pop.sendall(b"NOOP P" + chr(cp).encode() + b"O\r\n")
        f_pop.readline()
    s_smtp.close()
    s_pop.close()
    last = b"HELO S\\u%04XM" % HIDDEN[-1]
    if not c.wait(b"X\\u%04XK" % HIDDEN[-1], 60) or not c.wait(b"NOOP P\\u%04XO" % HIDDEN[-1], 30) \
            or not c.wait(last, 5):
        fail("the client's echo did not bring the lines: %r" % c.got[-400:])
    echoed = c.got
    time.sleep(0.5)
    station.stdin.close()
    if station.wait(timeout=30) != 0:
        fail("the station did not shut down cleanly")
    out.close()

    shown = open(os.path.join(work, "stdout.txt"), "rb").read()
    for sink, text in (("standard output", shown), ("the KORAL client", echoed)):
        for cp in HIDDEN:
            if chr(cp).encode() in text:
                fail("U+%04X raw on %s" % (cp, sink))
            for want in (b"X\\u%04XK" % cp, b"HELO S\\u%04XM" % cp, b"NOOP P\\u%04XO" % cp):
                if want not in text:
                    fail("%r not on %s" % (want, sink))
    if b"* dict1.txt IS NOT A REGULAR FILE: NOT READ" not in shown:
        fail("no line for the named pipe at dict1.txt")
    raw = raw_controls(shown)
    if raw:
        fail("%d raw control bytes on standard output, the first %r" % (len(raw), bytes(raw[:8])))
    logs = glob.glob(os.path.join(work, "owlog", "*.ow"))
    if not logs:
        fail("no day's log")
    logged = open(logs[0], "rb").read()
    if raw_controls(logged):
        fail("raw control bytes in the day's log")
    for cp in HIDDEN:
        if chr(cp).encode() in logged:
            fail("U+%04X raw in the day's log" % cp)
        for want in (b"X\\u%04XK" % cp, b"HELO S\\u%04XM" % cp, b"NOOP P\\u%04XO" % cp):
            if want not in logged:
                fail("%r not in the day's log" % want)
    for want in (b"* INVALID NET ADDRESS N\\x1B[2J\\x07\\x7F\\x9B2J\\xC2\\x9B1m\\xC2\\x85",
                 b"HELO x\\x1B[2J\\x07\\x7F\\x9B2J\\xC2\\x9B1m\\xC2\\x85"):
        if want.upper() not in shown.upper():
            fail("%r not shown" % want)
    bound = shown.count(b"* COMMAND FILES: MORE THAN 256 STARTED BY ONE COMMAND")
    nested = shown.count(b"NESTED MORE THAN")
    if bound != 1 or nested > 256:
        fail("the self-loading file gave %d bound lines and %d nesting lines" % (bound, nested))
    print("boundaries e2e: LOAD of the self-loading file %.1f s, %d nesting lines, 1 bound line; "
          "no raw control byte in %d bytes of output; %d hidden characters escaped on 3 paths and 3 sinks; "
          "1 passed, 0 failed" % (took, nested, len(shown), len(HIDDEN)))
    passed = True
finally:
    for p in procs:
        if p.poll() is None:
            p.kill()
            p.wait()
    # A failed run keeps its folder for the consoles and logs in it.
    if passed:
        shutil.rmtree(work, ignore_errors=True)
