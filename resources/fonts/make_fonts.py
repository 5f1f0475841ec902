#!/usr/bin/python3
"""Makes the launcher's four built-in fonts from free Debian fonts.

The launcher carries four font files under fixed names and asks for their
families by name; the original faces are not free, so free faces stand in,
renamed so that their family names are the ones the skin asks for, and cut
down to the characters the launcher's texts use so they stay small. The
licences of the free faces go beside them.
Usage: make_fonts.py OUTPUT_FOLDER TEXT_FILE...
"""
import os
import shutil
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

DEJAVU = "/usr/share/fonts/truetype/dejavu/"
DROID = "/usr/share/fonts/truetype/droid/"

LICENCES = [
    ("LICENSE-DejaVu.txt", "/usr/share/doc/fonts-dejavu-core/copyright"),
    ("LICENSE-DroidSansFallback.txt", "/usr/share/doc/fonts-droid-fallback/copyright"),
]

# Besides the texts: Latin with its extensions and the general punctuation,
# for folder names and numbers the player's own system may show.
ALWAYS = set(range(0x20, 0x250)) | set(range(0x2000, 0x2070))

# (output file, family name, style, source font)
FONTS = [
    ("Quadrat-Serial-Regular.ttf", "Quadrat-Serial", "Regular", DEJAVU + "DejaVuSansCondensed.ttf"),
    # sic: kept as the system spells it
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


def used_characters(text_files):
    characters = set(ALWAYS)
    for path in text_files:
        with open(path, encoding="utf-8", errors="ignore") as text:
            characters.update(ord(c) for c in text.read())
    return characters


def keep_only(font, characters):
    options = subset.Options()
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.layout_features = ["*"]
    options.notdef_outline = True
    options.drop_tables += ["FFTM"]  # a FontForge time stamp, nothing to draw with
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=characters)
    subsetter.subset(font)


def main():
    out = sys.argv[1]
    characters = used_characters(sys.argv[2:])
    os.makedirs(out, exist_ok=True)
    for file_name, family, style, source in FONTS:
        font = TTFont(source)
        keep_only(font, characters)
        rename(font, family, style)
        # Fixed time stamps keep the output the same from build to build.
        font["head"].created = font["head"].modified = 0
        font.save(os.path.join(out, file_name), reorderTables=False)
    for file_name, source in LICENCES:
        shutil.copyfile(source, os.path.join(out, file_name))


if __name__ == "__main__":
    main()
