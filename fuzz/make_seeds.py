#!/usr/bin/env python3
"""Writes the seed corpora in fuzz/corpus/: small inputs of each kind, made here, as the simulator and the
tools produce them. Regression cases (inputs that once failed) are kept beside them under names of their
own and are not written by this script. Run it again after changing a seed."""

import os
import sqlite3
import struct
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
BLOCK_DATA = 3204


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "seed-" + name), "wb") as out:
        out.write(data)


def block(code, data=b"", length=0):
    """A reply block trimmed of its trailing zeros: the fuzz targets pad it back."""
    raw = struct.pack("<II", code, length) + data
    return raw.rstrip(b"\0") or b"\0"


def scan_entry(bssid, ssid, ibss, channel, privacy, signal, wpa):
    entry = bytearray(200)
    entry[0:6] = bytes(bssid)
    entry[8:8 + min(len(ssid), 32)] = ssid[:32]
    struct.pack_into("<H", entry, 40, 2 if ibss else 1)
    struct.pack_into("<H", entry, 44, channel)
    entry[54] = 0x10 if privacy else 0
    struct.pack_into("<I", entry, 64, signal)
    if wpa:
        entry[78:82] = b"\x00\x50\xf2\x02"
    return bytes(entry)


def replies():
    write("fuzz_reply_status", "rate-11", block(0xF213, struct.pack("<H", 8), 2))
    write("fuzz_reply_status", "link-quality", block(0xF253, bytes([120, 0, 0, 0, 60, 0, 0, 0]) * 8))
    write("fuzz_reply_status", "radio-state", block(0xF104, bytes([1, 1]), 2))
    write("fuzz_reply_connection", "connected", block(0xF201, struct.pack("<H", 15) + bytes(6) +
                                                      bytes([0, 0x50, 0x18, 0x2a, 0x11, 1]) + bytes([1, 0, 1])))
    write("fuzz_reply_connection", "join-refused", block(0xF201, struct.pack("<H", 2)))
    networks = [
        scan_entry([0, 0x50, 0x18, 0x2a, 0x11, 1], b"Orchard", False, 6, False, 60, False),
        scan_entry([0, 0x50, 0x18, 0x2a, 0x22, 2], b"Millhouse", False, 1, True, 35, False),
        scan_entry([0, 0x50, 0x18, 0x2a, 0x33, 3], b"Harbour-WPA", False, 11, True, 25, True),
        scan_entry([2, 0x0c, 0x41, 0x5d, 0x44, 4], b"LanParty$@*#&", True, 3, False, 15, False),
        scan_entry([2, 0, 0, 0, 0, 5], b"A" * 32, True, 14, False, 255, False),
    ]
    write("fuzz_reply_survey", "four", block(0xF303, struct.pack("<I", 4) + b"".join(networks[:4])))
    write("fuzz_reply_survey", "count-past-room", block(0xF303, struct.pack("<I", 0xFFFFFFFF) + b"".join(networks)))
    write("fuzz_reply_survey", "none", block(0xF303, struct.pack("<I", 0)))
    write("fuzz_reply_versions", "demo", block(0xF000, struct.pack("<HHHH", 1, 0, 2, 3), 4))
    write("fuzz_reply_versions", "firmware", block(0xF001, bytes([1, 4, 1, 7]), 4))
    write("fuzz_reply_ssid", "orchard", block(0xF210, b"Orchard", 7))
    write("fuzz_reply_ssid", "long", block(0xF210, b"B" * 40, 40))
    write("fuzz_reply_ssid", "huge-length", block(0xF210, b"C" * 3, 0xFFFFFFFF))
    for code in (0, 1, 5, 7):
        write("fuzz_reply_region", "code-%d" % code, block(0xF214, struct.pack("<H", code)))


def reg_files():
    export = ("Windows Registry Editor Version 5.00\r\n\r\n"
              "[HKEY_CURRENT_USER\\software\\Orvex Wireless\\k9172ui\\Profile]\r\n"
              "\"ActiveProfile\"=\"Home\"\r\n\"Entries\"=dword:00000001\r\n\r\n"
              "[HKEY_CURRENT_USER\\software\\Orvex Wireless\\k9172ui\\Profile\\Home]\r\n"
              "\"SSID\"=\"Or\\\"ch\\\\ard\"\r\n\"Key1\"=hex:31,32,33,34,35\r\n"
              "\"Blob\"=hex(1):41,00,42,00\r\n\"Odd\"=hex(4):01,02\r\n@=\"default\"\r\n"
              "\"Long\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,\\\r\n"
              "  14,15,16\r\n\"Gone\"=-\r\n\r\n[-HKLM\\SYSTEM\\Old]\r\n")
    write("fuzz_reg_import", "export", export.encode())
    write("fuzz_reg_import", "utf16", b"\xff\xfe" + export.encode("utf-16-le"))
    write("fuzz_reg_import", "bom", b"\xef\xbb\xbf" + export.encode())


def worlds():
    with open(os.path.join(HERE, "..", "sim", "worlds", "demo.json"), "rb") as demo:
        write("fuzz_world_json", "demo", demo.read())
    write("fuzz_world_json", "bare", b'{"mac":"00:0a:91:72:00:01","driver_version":[0,0,0,1],'
          b'"firmware_version":[0,0,0,1],"hardware_id":0,"region":1,"hardware_switch":true,'
          b'"zc_flags":32768,"networks":[]}')


def hives():
    schema = ("CREATE TABLE IF NOT EXISTS keys(fold TEXT PRIMARY KEY, path TEXT NOT NULL) WITHOUT ROWID;"
              "CREATE TABLE IF NOT EXISTS vals(key TEXT NOT NULL, fold TEXT NOT NULL, name TEXT NOT NULL, "
              "type INTEGER NOT NULL, data BLOB NOT NULL, PRIMARY KEY(key, fold)) WITHOUT ROWID;")
    with tempfile.TemporaryDirectory() as folder:
        def make(name, version=1, extra=""):
            path = os.path.join(folder, name)
            db = sqlite3.connect(path)
            db.execute("PRAGMA page_size=512")
            db.executescript(schema + extra)
            db.execute("INSERT INTO keys VALUES('software','Software'),('software\\k9172ui','Software\\k9172ui')")
            db.execute("INSERT INTO vals VALUES('software\\k9172ui','entries','Entries',4,x'01000000')")
            db.execute("PRAGMA user_version=%d" % version)
            db.commit()
            db.execute("VACUUM")
            db.close()
            with open(path, "rb") as made:
                write("fuzz_hive_file", name, made.read())
        make("hive")
        make("newer-format", version=2)
        make("unformatted", version=0)
    write("fuzz_hive_file", "empty", b"")
    write("fuzz_hive_file", "text", b"SQLite format 3\0 but not really")


def echo_replies():
    def reply(ids, seq, source, with_ip, kind=0):
        icmp = struct.pack("<BBHHH", kind, 0, 0, ids, seq) + bytes(range(32))
        ip = bytes([0x45, 0, 0, 20 + len(icmp), 0, 0, 0, 0, 64, 1, 0, 0]) + source + bytes([10, 0, 0, 1])
        prefix = struct.pack("<HH", ids, seq) + source
        return prefix + (ip if with_ip else b"") + icmp
    write("fuzz_echo_reply", "raw", reply(7, 9, bytes([10, 0, 0, 2]), True))
    write("fuzz_echo_reply", "datagram", reply(7, 9, bytes([10, 0, 0, 2]), False))
    write("fuzz_echo_reply", "unreachable", reply(7, 9, bytes([10, 0, 0, 2]), True, kind=3))


def instance_requests():
    for text in (b"show\n", b"close\n", b"show", b"shows\n"):
        write("fuzz_instance_request", text.strip().decode() + ("-nl" if text.endswith(b"\n") else ""), text)


def host_network():
    write("fuzz_host_network", "route",
          b"Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
          b"wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
          b"wlan0\t0001A8C0\t00000000\t0001\t0\t0\t600\t00FFFFFF\t0\t0\t0\n")
    write("fuzz_host_network", "ipv6-route",
          b"00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
          b"fe800000000000000000000000000001 00000258 00000001 00000000 00000003    wlan0\n")
    write("fuzz_host_network", "resolv-conf",
          b"# comment\nsearch lan\nnameserver 192.168.1.1\nnameserver fe80::1%wlan0\noptions edns0\n")


if __name__ == "__main__":
    replies()
    reg_files()
    worlds()
    hives()
    echo_replies()
    host_network()
    instance_requests()
