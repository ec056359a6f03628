#!/usr/bin/env python3
"""The pseudo-language's script writer (lang/make-pseudo-language):

  1. a text is accented, bracketed and about 40 % longer, line by line;
  2. format fields, the mnemonic's letter and escape sequences come through untouched, in their
     order, whatever form they take;
  3. over a whole script: the texts kept by name stay, the includes name absolute paths, and a
     quoted text it cannot read or a kept name the script lacks stops it.

    pseudo_language_test.py --script make-pseudo-language
"""
import argparse
import pathlib
import re
import runpy
import subprocess
import sys
import tempfile

FAILURES = []


def check(condition, message):
    if not condition:
        FAILURES.append(message)
        print("FAIL:", message)


# What must survive: fields in printf, positional and FormatMessage forms, mnemonics and escapes.
SURVIVORS = re.compile(r'%%|%[1-9][0-9]?(?:![^!]*!)?|%[-+#0]*[0-9]*(?:\.[0-9]+)?[a-zA-Z]'
                       r'|&&|&.|\\x[0-9A-Fa-f]+|\\[0-7]{1,3}|\\.|""')


def survivors(text):
    return SURVIVORS.findall(text)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--script", required=True)
    args = parser.parse_args()
    writer = runpy.run_path(args.script)
    pseudo = writer["pseudo_text"]

    check(pseudo("Save file") == "[Šàvé ƒîĺé ---]", f"Save file -> {pseudo('Save file')}")

    cases = [
        "The file\\n%s\\nalready exists.",
        "%1 of %2!d! files, %02d%% done, %-8.3f mm",
        "&Reference only",
        "Save && close, then &quit",
        'A quote "" and a tab\\t, a backslash \\\\ and \\x41\\012',
        "%s",
        "",
    ]
    for text in cases:
        out = pseudo(text)
        check(out.startswith("[") and out.endswith("]"), f"{text!r}: not bracketed: {out!r}")
        check(survivors(out[1:-1]) == survivors(text), f"{text!r}: fields, mnemonics or escapes changed: {out!r}")
        check(not re.search("[\u00c2\u00c3]", out), f"{text!r}: holds a letter of misdecoded UTF-8: {out!r}")
    check(pseudo("&Reference only").startswith("[&R"), "the mnemonic's letter is the English one")
    check(pseudo("%s") == "[%s]", f"a text of a field alone gains no padding: {pseudo('%s')!r}")

    # About 40 % longer, each line: a cut-off line shows its missing padding.
    long_line = "The output folder does not exist or cannot be written"
    for text in (long_line, long_line + "\\n\\n" + long_line):
        out = pseudo(text)
        for line, source in zip(out[1:-1].split("\\n"), text.split("\\n")):
            if source:
                growth = len(line) / len(source)
                check(1.35 <= growth <= 1.5, f"line grows by {growth:.2f}: {line!r}")

    with tempfile.TemporaryDirectory() as scratch:
        folder = pathlib.Path(scratch) / "lang" / "english"
        folder.mkdir(parents=True)
        source = folder / "VRPRes.rc"
        script = [
            "// English, the description the pseudo script leaves out",
            '#include "../../resources/Ids.h"',
            "LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US",
            "STRINGTABLE",
            "BEGIN",
            '    IDS_NAME     "Verrano Publisher"',
            '    IDS_TEXT     "Publish"  // a comment with "quotes"',
            '    231 "Code one"',
            "END",
            '#define VRP_T_OK "OK"',
        ]
        out = pathlib.Path(scratch) / "pseudo" / "VRPRes.rc"

        def write(lines, *keep):
            source.write_text("\n".join(lines) + "\n", encoding="utf-8")
            return subprocess.run([sys.executable, args.script, "--source", str(source), "--out", str(out),
                                   "--keep", *keep], capture_output=True, text=True)

        run = write(script, "IDS_NAME")
        check(run.returncode == 0, f"the script was not written: {run.stderr}")
        written = out.read_text(encoding="utf-8")
        for expected in ('IDS_NAME     "Verrano Publisher"', 'IDS_TEXT     "[Þübĺîšĥ --]"  // a comment with "quotes"',
                         '231 "[Çöďé öñé ---]"', '#define VRP_T_OK "[ÖK -]"', "LANGUAGE 0x101, 0x01",
                         f'#include "{(pathlib.Path(scratch) / "resources" / "Ids.h").resolve().as_posix()}"'):
            check(expected in written, f"not in the pseudo script: {expected}")
        check("the description" not in written, "the English script's description is left out")

        run = write(script + ['CAPTION "About"'])
        check(run.returncode != 0 and ":11:" in run.stderr, f"an unknown quoted text stops it: {run.stderr!r}")
        run = write(script, "IDS_GONE")
        check(run.returncode != 0 and "IDS_GONE" in run.stderr, f"a kept name it lacks stops it: {run.stderr!r}")

    print("FAILED" if FAILURES else "ok")
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
