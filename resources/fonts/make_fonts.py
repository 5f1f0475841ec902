#!/usr/bin/python3
"""Makes the launcher's four built-in fonts from free Debian fonts.

The launcher carries four font files under fixed names and asks for their
families by name; the original faces are not free, so free faces stand in,
renamed so that their family names are the ones the skin asks for.
Usage: make_fonts.py OUTPUT_FOLDER
"""
import os
import sys

from fontTools.ttLib import TTFont

DEJAVU = "/usr/share/fonts/truetype/dejavu/"
DROID = "/usr/share/fonts/truetype/droid/"

# (output file, family name, style, source font)
FONTS = [
    ("Quadrat-Serial-Regular.ttf", "Quadrat-Serial", "Regular", DEJAVU + "DejaVuSansCondensed.ttf"),
    ("quadrat-serial-boldXXX.ttf", "Quadrat-Serial Bold", "Bold", DEJAVU + "DejaVuSansCondensed-Bold.ttf"),
    ("SourceHanSansCNRegular.ttf", "思源黑体 CN Regular", "Regular", DROID + "DroidSansFallbackFull.ttf"),
    ("SourceHanSansCNBold.ttf", "思源黑体 CN Bold", "Bold", DROID + "DroidSansFallbackFull.ttf"),
]


def rename(font, family, style):
    postscript = "".join(c for c in family if c.isascii() and c.isalnum()) or "Font"
    names = font["name"]
    # Typographic names would override the family on some systems.
    names.names = [n for n in names.names if n.nameID not in (16, 17)]
    for name_id, text in ((1, family), (2, style), (3, family + " " + style), (4, family + " " + style),
                          (6, postscript + "-" + style)):
        names.setName(text, name_id, 3, 1, 0x409)  # Windows, Unicode BMP, English


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for file_name, family, style, source in FONTS:
        font = TTFont(source)
        rename(font, family, style)
        # Fixed time stamps keep the output the same from build to build.
        font["head"].created = font["head"].modified = 0
        font.save(os.path.join(out, file_name), reorderTables=False)


if __name__ == "__main__":
    main()
