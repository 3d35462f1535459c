#!/usr/bin/python3
# The stand-in yt-dlp of the end-to-end runs. The tools folder's yt-dlp calls
# it as "ende_zu_ende_yt_dlp.py <folder> <yt-dlp arguments>"; <folder> holds
#   antworten.json  {address: listing document} for the flat JSON listings,
#   laden.json      {video id: {"schritte": n, "pause": s, "fertig": bool}}
#                   for downloads (an id without an entry loads slowly and
#                   never finishes, so that it can be stopped),
# and receives aufrufe.jsonl (one line of arguments per call) and pid-<id>.
import json
import os
import sys
import time

ordner = sys.argv[1]
argumente = sys.argv[2:]
eltern = os.getppid()

with open(os.path.join(ordner, "aufrufe.jsonl"), "a", encoding="utf-8") as f:
    f.write(json.dumps(argumente) + "\n")


def verwaist():
    # The program was killed: a download of ours must not outlive it.
    return os.getppid() != eltern


def schreiben(zeile):
    sys.stdout.write(zeile + "\n")
    sys.stdout.flush()


def wert_nach(name):
    return argumente[argumente.index(name) + 1]


if argumente == ["--version"]:
    schreiben("2025.09.26")
    sys.exit(0)

if "--flat-playlist" in argumente:
    with open(os.path.join(ordner, "antworten.json"), encoding="utf-8") as f:
        antworten = json.load(f)
    adresse = argumente[-1]
    if adresse not in antworten:
        schreiben("null")
        sys.stderr.write("ERROR: [youtube:tab] " + adresse + ": This channel does not have a tab\n")
        sys.exit(1)
    sys.stdout.write(json.dumps(antworten[adresse], ensure_ascii=False))
    sys.stdout.flush()
    sys.exit(0)

if "--progress-template" in argumente:
    vid = argumente[-1].rsplit("v=", 1)[-1]
    with open(os.path.join(ordner, "pid-" + vid), "w") as f:
        f.write(str(os.getpid()))
    with open(os.path.join(ordner, "laden.json"), encoding="utf-8") as f:
        plan = json.load(f).get(vid, {"schritte": 200, "pause": 0.3, "fertig": False})
    schreiben("[youtube] " + vid + ": Downloading webpage")
    schritte = plan["schritte"]
    for i in range(1, schritte + 1):
        if verwaist():
            sys.exit(1)
        anteil = 100.0 * i / schritte if plan["fertig"] else min(99.0, 0.5 * i)
        rest = (schritte - i) * plan["pause"]
        schreiben("ZUVO|%5.1f%%|  2.50MiB/s|00:%02d" % (anteil, min(59, int(rest))))
        time.sleep(plan["pause"])
    if not plan["fertig"]:
        # Waits to be stopped; never longer than a test may take.
        ende = time.monotonic() + 120
        while not verwaist() and time.monotonic() < ende:
            time.sleep(0.1)
        sys.exit(1)
    ziel = wert_nach("-P")
    os.makedirs(ziel, exist_ok=True)
    datei = os.path.join(ziel, plan.get("name", "2024-01-01 Video") + " [" + vid + "].mkv")
    with open(datei, "wb") as f:
        f.write(b"\x1a\x45\xdf\xa3")
    schreiben("ZUVODATEI|" + datei)
    sys.exit(0)

sys.stderr.write("ERROR: unexpected call: " + " ".join(argumente) + "\n")
sys.exit(2)
