#!/usr/bin/env python3
"""The tutorial's page picture is drawn from the add-in's page table:

  1. every group and every control with a caption shows it, in the order of the table's rows,
     and each label shows the caption the labels file gives it;
  2. one more check box row in a group draws one more check box there, and what follows moves
     down by the room it takes;
  3. a row the script cannot read, a caption the language library lacks or a label the labels
     file lacks stops the build.

    page_picture_test.py --script make-page-picture --table PageTable.h --strings english/VRPRes.rc --artwork DIR
"""
import argparse
import importlib.machinery
import importlib.util
import json
import pathlib
import html
import re
import subprocess
import sys
import tempfile

ARGS = None


# Labels other than the demo's, so that the picture can only have them from the file.
LABELS = {"controller label": "( Haas VF2.ctl )", "template label": "( Turning & Co )"}


def draw(table, out, labels):
    return subprocess.run([sys.executable, ARGS.script, "--table", str(table), "--strings", *ARGS.strings,
                           "--artwork", ARGS.artwork, "--labels", str(labels), "--out", str(out)],
                          capture_output=True, text=True)


def texts(svg):
    return [html.unescape(t) for t in re.findall(r"<text [^>]*>([^<]*)</text>", svg)]


def load_script():
    """The picture script itself, for its readers of the table and the strings."""
    loader = importlib.machinery.SourceFileLoader("make_page_picture", ARGS.script)
    module = importlib.util.module_from_spec(importlib.util.spec_from_loader(loader.name, loader))
    loader.exec_module(module)
    return module


def expected_texts(script, table):
    """The picture's texts as the table's rows give them: the title, each group with its rows,
    then the rows on the page itself. A text or list box shows its sample, a label the labels
    file's caption, a bitmap button its image only, every other row its caption."""
    strings = script.read_strings(ARGS.strings)
    rows = script.read_rows(table)

    def shown(row):
        if row["kind"] in ("Textbox", "Listbox"):
            return [script.SAMPLES[row["name"]]]
        if row["kind"] == "Label":
            return [LABELS[row["name"]]]
        if row["kind"] == "BitmapButton":
            return []
        return [strings[row["caption"]]]

    texts = [strings["IDS_TITLE"]]
    for group in (row for row in rows if row["kind"] == "Group"):
        texts.append(strings[group["caption"]])
        for row in (row for row in rows if row["group"] == group["id"]):
            texts += shown(row)
    for row in (row for row in rows if row["group"] is None and row["kind"] != "Group"):
        texts += shown(row)
    return texts


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    for name in ("--script", "--table", "--artwork"):
        parser.add_argument(name, required=True)
    parser.add_argument("--strings", nargs="+", required=True)
    ARGS = parser.parse_args()
    table = pathlib.Path(ARGS.table).read_text(encoding="utf-8")
    with tempfile.TemporaryDirectory() as scratch:
        scratch = pathlib.Path(scratch)
        labels = scratch / "labels.json"
        labels.write_text(json.dumps(LABELS), encoding="utf-8")

        result = draw(ARGS.table, scratch / "page.svg", labels)
        if result.returncode != 0:
            fail(f"the shipped table draws no picture: {result.stderr}")
        picture = (scratch / "page.svg").read_text(encoding="utf-8")
        # The English library's captions, the title first; the samples stand where the add-in fills in.
        expected = expected_texts(load_script(), ARGS.table)
        if expected[:3] != ["Verrano Publisher", "Output file", "D:\\Jobs\\Bracket-Mill3Axis.txvrpkg"]:
            fail(f"the table's rows read as {expected}")
        if texts(picture) != expected:
            fail(f"not the table's rows in order: {texts(picture)}")
        print("ok: the captions follow the rows")

        template_row = next(line for line in table.splitlines() if "Role::TemplateLabel" in line)
        added = template_row.replace("{13,", "{14,").replace("Kind::Label,   ", "Kind::Checkbox,").replace(
            "Role::TemplateLabel,  ", "Role::ControllerCheck,").replace("Align::Indent,", "Align::Left,  ")
        grown = scratch / "grown.h"
        grown.write_text(table.replace(template_row, template_row + "\n" + added), encoding="utf-8")
        result = draw(grown, scratch / "grown.svg", labels)
        if result.returncode != 0:
            fail(f"a table with one more check box draws no picture: {result.stderr}")
        grown_picture = (scratch / "grown.svg").read_text(encoding="utf-8")
        ticks = lambda svg: svg.count("stroke='#1b5fa8'")
        if ticks(grown_picture) != ticks(picture) + 1:
            fail("the added check box is not drawn")
        height = lambda svg: int(re.search(r"<svg [^>]*height='(\d+)'", svg).group(1))
        if height(grown_picture) != height(picture) + 23:
            fail(f"the page grew by {height(grown_picture) - height(picture)}, not by the check box's room")
        print("ok: a check box row more is one check box more")

        publish_row = next(line for line in table.splitlines() if "Role::Publish," in line)
        short_labels = scratch / "short.json"
        short_labels.write_text(json.dumps({"controller label": "( Haas VF2.ctl )"}), encoding="utf-8")
        for name, broken, labels_file, message in (
                ("a row over two lines", publish_row.replace("Align::Indent,", "\n    Align::Indent,"), labels,
                 "not in the form"),
                ("a caption no library has", publish_row.replace("IDS_PAGE_PUBLISH", "IDS_PAGE_NOWHERE"), labels,
                 "no string"),
                ("a label the labels file lacks", publish_row, short_labels, "no caption for the label")):
            path = scratch / "broken.h"
            path.write_text(table.replace(publish_row, broken), encoding="utf-8")
            result = draw(path, scratch / "broken.svg", labels_file)
            if result.returncode == 0 or message not in result.stderr:
                fail(f"{name}: drawn anyway ({result.returncode}, {result.stderr.strip()})")
            print(f"ok: {name} stops the build")


if __name__ == "__main__":
    main()
