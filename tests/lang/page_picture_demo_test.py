#!/usr/bin/env python3
"""The tutorial's page picture shows the labels the page shows: the sandbox host runs the demo
scenario with the real add-in, and each label of the page it filled must read as the picture's
label of the same page table row.

    page_picture_demo_test.py --wine-run scripts/wine-run --prefix DIR --host VerranoHost.exe
                              --scenario demo.ini --table PageTable.h --picture publish-page.svg
"""
import argparse
import html
import re
import runpy
import subprocess
import sys


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def page_rows(script, table):
    """The page table's rows, read as the picture's script reads them."""
    return runpy.run_path(script, run_name="make_page_picture")["read_rows"](table)


def shown_labels(output):
    """What each label control shows when the page is shown last, by control id."""
    shown = {}
    for ident, caption in re.findall(r'control (\d+), label in [^\n]*?: "[^"\n]*", shows "([^"]*)"', output):
        shown[int(ident)] = caption
    return shown


def picture_labels(svg):
    """The picture's labels in the order it draws them (the labels are the grey texts)."""
    return [html.unescape(t) for t in re.findall(r"<text [^>]*fill='#444'>([^<]*)</text>", svg)]


def main():
    parser = argparse.ArgumentParser()
    for name in ("--wine-run", "--prefix", "--host", "--scenario", "--script", "--table", "--picture"):
        parser.add_argument(name, required=True)
    args = parser.parse_args()

    run = subprocess.run([args.wine_run, args.prefix, args.host, "--load-by-path", "--isolated", args.scenario],
                         capture_output=True, text=True, encoding="utf-8", errors="replace", timeout=110)
    if run.returncode != 0:
        print(run.stdout)
        fail(f"the sandbox host ended with exit code {run.returncode}")
    shown = shown_labels(run.stdout.replace("\r\n", "\n"))

    labels = [row for row in page_rows(args.script, args.table) if row["kind"] == "Label"]
    page = []
    for row in labels:
        if row["id"] not in shown:
            fail(f"the demo's page shows no label {row['id']} ({row['name']})")
        page.append(shown[row["id"]])
    with open(args.picture, encoding="utf-8") as picture:
        drawn = picture_labels(picture.read())
    if drawn != page:
        fail(f"the picture's labels {drawn} are not the page's {page}")
    print(f"ok: the picture shows the demo page's labels {page}")


if __name__ == "__main__":
    main()
