#!/usr/bin/env python3
"""A station in a small file system of its own (16 MiB) with its daily log
on: one SMTP client sends 20 MB of console lines (long HELO lines, each
shown and logged). The log stops short of the space kept for ALE.DAT with
one console line, and the operator's change is saved at shutdown (a log
that took the disk once made SAVE DATABASE fail). Needs the right to mount
a tmpfs (root): skipped with exit 77 otherwise.

usage: disk_reserve_e2e.py ALE_STATION
"""
import glob
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from koral_client import free_port  # noqa: E402
from station_settings import EMAIL_ENABLED, LOG_TO_DISK, fail_showing_console, make_database  # noqa: E402

station_exe = sys.argv[1]
work = tempfile.mkdtemp(prefix="ale_disk_e2e_")
folder = os.path.join(work, "station")
os.makedirs(folder)
if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=16m", "tmpfs", folder],
                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode != 0:
    shutil.rmtree(work, ignore_errors=True)
    print("disk reserve e2e: no small file system can be mounted here; 0 passed, 0 failed, 1 skipped")
    sys.exit(77)

station = None
passed = False


def fail(why):
    fail_showing_console(os.path.join(work, "stdout.txt"), why, 3000)


try:
    if not make_database(station_exe, folder, {EMAIL_ENABLED: 1, LOG_TO_DISK: 1}):
        fail("the first run made no ALE.DAT")
    smtp, pop3 = free_port(), free_port()
    out = open(os.path.join(work, "stdout.txt"), "wb")  # outside the small file system
    env = dict(os.environ, ALE_SMTP_PORT=str(smtp), ALE_POP3_PORT=str(pop3))
    station = subprocess.Popen([station_exe], cwd=folder, stdin=subprocess.PIPE, stdout=out,
                               stderr=subprocess.STDOUT, env=env)
    m = None
    for _ in range(100):
        try:
            m = socket.create_connection(("127.0.0.1", smtp), timeout=30)
            break
        except OSError:
            threading.Event().wait(0.1)
    if m is None:
        fail("no SMTP listener")
    f = m.makefile("rb")
    if not f.readline().startswith(b"220"):
        fail("no SMTP greeting")
    lines = 22000
    replies = []
    reader = threading.Thread(target=lambda: replies.extend(f.readline() for _ in range(lines + 1)))
    reader.start()
    chunk = b"".join(b"HELO " + b"x" * 900 + b"\r\n" for _ in range(100))
    for _ in range(lines // 100):
        m.sendall(chunk)
    m.sendall(b"QUIT\r\n")
    reader.join(120)
    m.close()
    if len(replies) != lines + 1 or not replies[-1].startswith(b"221"):
        fail("the flood was not answered whole (%d replies)" % len(replies))

    station.stdin.write(b"ADD OWN FLOODED\nSAVE DATABASE\n")
    station.stdin.close()
    status = station.wait(timeout=60)
    out.close()
    shown = open(os.path.join(work, "stdout.txt"), "rb").read()
    if status != 0:
        fail("the station's shutdown did not save ALE.DAT (exit %d)" % status)
    if b"NOT WRITTEN FOR NOW: FREE DISK SPACE IS BELOW THE RESERVE KEPT FOR ALE.DAT" not in shown:
        fail("no line for the log held back")
    dump = os.path.join(work, "station.qrg")
    if subprocess.run([station_exe, "--dump", dump], cwd=folder, stdout=subprocess.DEVNULL,
                      stderr=subprocess.DEVNULL, timeout=60).returncode != 0:
        fail("the saved ALE.DAT does not dump")
    if b"ADD OWN FLOODED" not in open(dump, "rb").read():
        fail("the change made after the flood is not in ALE.DAT")
    log = glob.glob(os.path.join(folder, "owlog", "*.ow"))
    logged = os.path.getsize(log[0]) if log else 0
    v = os.statvfs(folder)
    print("disk reserve e2e: %d lines of %d bytes sent, %d bytes logged, %d bytes left free of 16 MiB; "
          "the change saved; 1 passed, 0 failed" % (lines, 907, logged, v.f_bavail * v.f_frsize))
    passed = True
finally:
    if station is not None and station.poll() is None:
        station.kill()
        station.wait()
    subprocess.run(["umount", folder], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # A failed run keeps its console output.
    if passed:
        shutil.rmtree(work, ignore_errors=True)
