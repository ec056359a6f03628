#!/usr/bin/env python3
"""No page of a tutorial PDF but its last ends far above the others: a table or picture that
cannot start where the text leaves off moves to the next page whole and leaves a gap a reader
takes for the end of the document.

    tutorial_pages_test.py --pdftotext pdftotext TUTORIAL.pdf [TUTORIAL.pdf ...]
"""
import argparse
import re
import subprocess
import sys

# How far above the fullest page's body a page may end, as a share of the page height.
LARGEST_GAP = 0.15


def body_ends(pdf, pdftotext):
    """For each page, its height and the bottom of its lowest word above the page number."""
    words = subprocess.run([pdftotext, "-bbox", pdf, "-"], capture_output=True, text=True, check=True).stdout
    ends = []
    for page in words.split("<page ")[1:]:
        height = float(re.search(r'height="([\d.]+)"', page).group(1))
        bottoms = sorted(float(y) for y in re.findall(r'yMax="([\d.]+)"', page))
        # The lowest word is the page number in the footer.
        ends.append((height, bottoms[-2] if len(bottoms) > 1 else 0.0))
    return ends


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pdftotext", required=True)
    parser.add_argument("pdfs", nargs="+")
    args = parser.parse_args()
    failed = False
    for pdf in args.pdfs:
        ends = body_ends(pdf, args.pdftotext)
        if len(ends) < 2:
            continue
        fullest = max(end for _, end in ends)
        gaps = [(number, fullest - end) for number, (height, end) in enumerate(ends[:-1], 1)
                if fullest - end > LARGEST_GAP * height]
        for number, gap in gaps:
            print(f"FAIL: {pdf}: page {number} ends {gap:.0f} pt above the fullest page")
        if not gaps:
            print(f"ok: {pdf}: every page but the last is filled")
        failed = failed or bool(gaps)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
