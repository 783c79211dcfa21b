#!/usr/bin/env python3
"""Builds the first copy of the content that the application ships: shipped/version.txt and
shipped/assets.zip (the content tree with its own version.txt, the server address table, the table control
list, an empty content list and the language list and English texts of the development content, so the
loading screens have their texts before any download). Deterministic: fixed entry order and time stamps.

Usage: make_shipped.py [shipped folder]   (default: ../../shipped next to this script)
"""
import os
import sys
import zipfile

VERSION = "2.0.0"

def crlf(lines):
    return "".join(line + "\r\n" for line in lines).encode("utf-8")

ENTRIES = [
    ("version.txt", crlf([VERSION])),
    ("config/Mod_Ip.csv", crlf([
        "Id,GameManagerHostUrl,HallIp,HallPort,IconUrl,SocialContactIp,SocialContactPort,ChatIp,ChatPort,"
        "ChatChannel,ClubCallBallIp,ClubCallBallPort,ClubCallBallChannel,HeadIconUrl",
        "1,https://res.bingo.invalid/bingo,hall.bingo.invalid,9000,https://icon.bingo.invalid/upload,"
        "social.bingo.invalid,9001,chat.bingo.invalid,5671,global,club.bingo.invalid,5671,club,"
        "https://icon.bingo.invalid/head",
    ])),
    ("config/LoadCSVControl.csv", crlf(["CSVModel,CSVReadMethodName,TableName",
                                        "csvIpModel,ReadFromCSV,Mod_Ip.csv"])),
    ("config/AllVersion.csv", crlf(["FileName,ABManifestName,Version,IsNecessaryWithAPK,Hash"])),
]

# Tables taken as they stand from the development content.
TEXT_TABLES = ["config/Mod_Language.csv", "config/quorvale_language_english.csv"]

def main():
    here = os.path.dirname(os.path.abspath(__file__))
    entries = list(ENTRIES)
    for table in TEXT_TABLES:
        with open(os.path.join(here, "..", "devserver", "content", "v1", table), "rb") as f:
            entries.append((table, f.read()))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "shipped")
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "version.txt"), "wb") as f:
        f.write(VERSION.encode("ascii") + b"\n")
    tmp = os.path.join(out, "assets.zip.tmp")
    with zipfile.ZipFile(tmp, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            z.writestr(info, data)
    os.replace(tmp, os.path.join(out, "assets.zip"))

if __name__ == "__main__":
    main()
