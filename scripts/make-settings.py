#!/usr/bin/env python3
"""Writes the settings of a trigger-flood job for the program into HOME.

usage: make-settings.py HOME SAVEDIR card|virtual
card: the driver library's card "SimCard" (SimulateAD 0); virtual: the virtual
card. Four analog channels and SWNUM switch inputs (default 1) at 10 kHz,
300-row blocks, a ring of 10 blocks; switch input 0's rising edge triggers a
record of PRE_MS before and POST_MS after it (default 60 ms each); the
recorder starts by itself; FILENUM records kept (default 400). With the
driver, run the program with SIMCARD_SWITCH_WORDS=(SWNUM+15)/16.
"""
import sys, os
home, save, mode = sys.argv[1], sys.argv[2], sys.argv[3]
filenum = int(os.environ.get("FILENUM", "400"))
sw = int(os.environ.get("SWNUM", "1"))
card = "SimCard" if mode == "card" else "ADCard"
p = os.path.join(home, ".config/quelvar/registry/SOFTWARE")
os.makedirs(p, exist_ok=True)
d = lambda v: "dword:%08x" % v
L = ["REGEDIT4", "", r"[HKEY_LOCAL_MACHINE\SOFTWARE\QuelvarTorque]", ""]
def key(name, vals):
    L.append("[HKEY_LOCAL_MACHINE\\SOFTWARE\\QuelvarTorque%s]" % name)
    for k, v in vals: L.append('"%s"=%s' % (k, d(v) if isinstance(v, int) else '"%s"' % v))
    L.append("")
key(r"\Algorithm", [("IDStartBin", 1), ("IDStartAnalog", 1), ("TriggerUpNum", 0), ("Algorithm_Num", 0)])
key(r"\Color", [("SavePath", save.rstrip("/") + "/")])
key(r"\Quelvar", [("AutoStart", 1), ("FileNum", filenum), ("MaxBlock", 200), ("FaultBlockNum", 10)])
key("\\" + card, [("NumBuf", 10), ("NumSamp", 300), ("NumChn", 4 + (sw + 15) // 16), ("NumVChn", 4 + (sw + 15) // 16),
                  ("FrqSamp", 10000), ("SimulateAD", 0 if mode == "card" else 1)])
g = [("Total_Line", 4), ("Analog_Num", 4), ("SW_Num", sw)]
for i in range(sw):
    g += [("SWName%d" % i, "K%d" % i), ("SWStartID%d" % i, 3 if i == 0 else 0),
          ("SWPreRecordTime%d" % i, int(os.environ.get("PRE_MS", "60"))), ("SWRecordTime%d" % i, int(os.environ.get("POST_MS", "60")))]
key("\\" + card + r"\Group", g)
open(os.path.join(p, "QuelvarTorque.reg"), "w", encoding="utf-8").write("\n".join(L) + "\n")
