#!/usr/bin/env python3
"""KORAL end to end: a client program on the TCP/IP text interface of one
ale-station places a call to a second station through tools/hfchannel, sees
the link notice, sends an AMD inside the link, ends the link with DISCONNECT
(the other station leaves it at once) and disconnects; a second
connection while the first is open is refused with a reply, and the next one
after the first has gone is served.

usage: koral_e2e.py ALE_STATION HFCHANNEL
"""
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from koral_client import Client, free_port  # noqa: E402

station_exe, hfchannel_exe = sys.argv[1], sys.argv[2]
work = tempfile.mkdtemp(prefix="ale_koral_e2e_")
sock_path = os.path.join(work, "channel.sock")
procs = []


def start_station(name, other, args):
    d = os.path.join(work, name)
    os.makedirs(d)
    out = open(os.path.join(d, "stdout.txt"), "w")
    env = dict(os.environ, ALE_AUDIO="sim:" + sock_path)
    p = subprocess.Popen([station_exe] + args, cwd=d, stdin=subprocess.PIPE, stdout=out,
                         stderr=subprocess.STDOUT, env=env, text=True)
    for line in ["ADD OWN " + name, "ADD CHANNEL 7102000", "ADD OTHER " + other,
                 "SET INACTIVITY 60", "START"]:
        p.stdin.write(line + "\n")
    p.stdin.flush()
    procs.append(p)
    return p, d


def console(d):
    with open(os.path.join(d, "stdout.txt")) as f:
        return f.read()


def fail(why):
    print("FAIL:", why)
    for name in ("AAA", "BBB"):
        print("----", name)
        print(console(os.path.join(work, name))[-6000:])
    sys.exit(1)


passed = False
try:
    channel = subprocess.Popen([hfchannel_exe, "--socket", sock_path, "--snr", "20", "--channel", "awgn",
                                "--seed", "8"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    procs.append(channel)
    for _ in range(100):
        if os.path.exists(sock_path):
            break
        time.sleep(0.05)
    port = free_port()
    a, a_dir = start_station("AAA", "BBB", ["-P%d" % port])
    b, b_dir = start_station("BBB", "AAA", [])
    time.sleep(2)

    c = None
    for _ in range(50):
        try:
            c = Client(port)
            break
        except OSError:
            time.sleep(0.1)
    if c is None:
        fail("no listener on port %d" % port)
    c.send("CONNECTDASKEL:DSAPI")
    if not c.wait("READY\n\r", 5):
        fail("no READY: %r" % c.got)

    # One client at a time: a second is told so at once and let go.
    second = Client(port)
    if not second.wait("ERROR Busy: another client is connected\n\r", 3):
        fail("a second client was not refused while the first was connected: %r" % second.got)
    second.close()

    # One call: at +20 dB it links.
    c.send("CALLTI:BBB")
    end = time.time() + 40
    while time.time() < end and b"LINKED" not in c.got:
        c.wait("LINKED-never", 0.5)
    # The caller's notice is "LINKED" (and "LINKED:" + address where the
    # station reports whom), CR, LF, CR.
    if b"LINKED" not in c.got or not c.wait("\r\n\r", 5):
        fail("no link notice: %r" % c.got)
    # The AMD goes once the called station has taken the link up.
    end = time.time() + 10
    while time.time() < end and "[LINKED  ][AAA" not in console(b_dir):
        time.sleep(0.2)
    if "[LINKED  ][AAA" not in console(b_dir):
        fail("BBB did not show the link")

    c.send("AMD:HELLO FROM KORAL")
    if not c.wait("SENT AMD\n\r", 30):
        fail("no SENT AMD: %r" % c.got)
    end = time.time() + 15
    while time.time() < end and "HELLO FROM KORAL" not in console(b_dir):
        time.sleep(0.2)
    if "HELLO FROM KORAL" not in console(b_dir):
        fail("AMD did not arrive")

    c.send("DISCONNECT")
    if not c.wait("[RESUMED SCANNING]", 30):
        fail("no RESUMED SCANNING after DISCONNECT: %r" % c.got)
    # The termination was addressed to BBB, which leaves the link at once
    # (its own time-out is a minute away).
    end = time.time() + 15
    while time.time() < end and "[CLEARED ][AAA" not in console(b_dir):
        time.sleep(0.2)
    if "[CLEARED ][AAA" not in console(b_dir):
        fail("BBB did not leave the link on DISCONNECT")
    if "@?@" in console(b_dir):
        fail("the termination was addressed to @?@")
    c.close()
    served = False
    for _ in range(20):
        nxt = Client(port)
        nxt.send("CH")
        served = nxt.wait("OK\n\r", 1)
        nxt.close()
        if served:
            break
    if not served:
        fail("the next client was not served after the first left")

    for p in (a, b):
        p.stdin.close()
    for p in (a, b):
        if p.wait(timeout=30) != 0:
            fail("station did not shut down cleanly")
    print("koral e2e: 1 passed, 0 failed")
    passed = True
finally:
    for p in procs:
        if p.poll() is None:
            p.kill()
            p.wait()
    # A failed run keeps its folder for the consoles and logs in it.
    if passed:
        shutil.rmtree(work, ignore_errors=True)
