"""Settings switched on in a station folder's ALE.DAT for the end-to-end
scripts, as the window's dialogs write them, with the CRC sealed again."""
import subprocess
import sys

CONFIG, CRC_AT = 2074556, 2105008
EMAIL_ENABLED, LOG_TO_DISK = 14184, 14188  # words of the configuration block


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


def make_database(station_exe, folder, words):
    """A first run makes ALE.DAT in folder; each configuration word of words
    ({offset: value}) is set in it. False when the run made none."""
    first = subprocess.run([station_exe], cwd=folder, input="SAVE DATABASE\n", text=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
    path = folder + "/ALE.DAT"
    try:
        image = bytearray(open(path, "rb").read())
    except OSError:
        return False
    if first.returncode != 0:
        return False
    for offset, value in words.items():
        image[CONFIG + offset:CONFIG + offset + 4] = value.to_bytes(4, "little")
    image[CRC_AT:CRC_AT + 4] = bytes(4)
    image[CRC_AT:CRC_AT + 4] = crc16(image).to_bytes(4, "little")
    open(path, "wb").write(image)
    return True


def fail_showing_console(stdout_path, why, tail):
    """Ends a script as failed: the reason, then the last `tail` bytes of the
    station's console (its stdout.txt), where it has one."""
    print("FAIL:", why)
    try:
        with open(stdout_path, "rb") as f:
            print(f.read()[-tail:])
    except OSError:
        pass
    sys.exit(1)
