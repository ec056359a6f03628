#!/usr/bin/env python3
"""The gallery for one language at one resolution (make-gallery, which scripts/gallery runs):

  1. it ends well and draws the windows a reviewer looks for first, each under its own name,
     each a picture of its own (a picture filed under two names would hide a window);
  2. the pictures are real PNG files of a window's size;
  3. the index page shows every picture the folder holds, and nothing it does not;
  4. a language without a library stops it before anything runs.

    gallery_test.py --make-gallery scripts/make-gallery --source <repo> --bin <build/bin>
                    --out <folder> --prefixes <folder>
"""
import argparse
import hashlib
import pathlib
import re
import shutil
import struct
import subprocess
import sys

LANGUAGE, DPI = "english", 96
WINDOWS = ["about", "reference-file", "save-as", "reference-browse", "overwrite", "success", "wait-cancel",
           "stopped-responding", "unsaved-changes", "publish-with-tornix", "success-no-viewer", "no-cam",
           "output-folder-or-name", "reference-is-output", "publish-failed", "cam-no-license"]
FAILURES = []


def check(condition, message):
    if not condition:
        FAILURES.append(message)
        print("FAIL:", message)


def png_size(path):
    data = path.read_bytes()[:24]
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", data[16:24])


def main():
    parser = argparse.ArgumentParser()
    for option in ("--make-gallery", "--source", "--bin", "--out", "--prefixes"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    out = pathlib.Path(args.out)
    shutil.rmtree(out, ignore_errors=True)
    command = [sys.executable, args.make_gallery, "--source", args.source, "--bin", args.bin, "--out", str(out),
               "--prefixes", args.prefixes]

    refused = subprocess.run(command + ["--language", "klingon"], capture_output=True, text=True)
    check(refused.returncode != 0 and "klingon" in refused.stderr, f"an unknown language stops it: {refused.stderr!r}")
    check(not out.exists(), "nothing is drawn for an unknown language")

    run = subprocess.run(command + ["--language", LANGUAGE, "--dpi", str(DPI)], capture_output=True, text=True)
    print(run.stdout + run.stderr)
    check(run.returncode == 0, f"make-gallery ended with {run.returncode}")

    folder = out / LANGUAGE / str(DPI)
    pictures = {p.stem: p for p in folder.glob("*.png")}
    owners = {}
    for window in WINDOWS:
        if window not in pictures:
            check(False, f"no picture {LANGUAGE}/{DPI}/{window}.png")
            continue
        size = png_size(pictures[window])
        check(size is not None and size[0] >= 150 and size[1] >= 80, f"{window}.png is no window's picture: {size}")
        digest = hashlib.sha256(pictures[window].read_bytes()).hexdigest()
        check(digest not in owners, f"{window}.png is the same picture as {owners.get(digest)}.png")
        owners[digest] = window

    index = (out / "index.html").read_text(encoding="utf-8") if (out / "index.html").is_file() else ""
    shown = set(re.findall(r'<img src="([^"]+)"', index))
    on_disk = {p.relative_to(out).as_posix() for p in out.glob("*/*/*.png")}
    check(shown == on_disk, f"the index shows {sorted(shown - on_disk)} not there and leaves out {sorted(on_disk - shown)}")
    check(len(on_disk) >= len(WINDOWS), f"the index has {len(on_disk)} pictures")

    print("FAILED" if FAILURES else "ok")
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
