#!/usr/bin/python3
"""Writes the activity page: the release notes of the current game version,
and a note on the next release when one is announced for pre-download.

usage: make_activity_page.py TEMPLATE NOTES_JSON CURRENT_VERSION NEXT_VERSION|- OUTPUT
"""
import html
import json
import os
import sys


def display(version):
    return version.replace("_", ".")


def sections_html(notes):
    parts = []
    for section in notes.get("sections", []):
        items = "\n".join(f"      <li>{html.escape(item)}</li>" for item in section.get("items", []))
        parts.append(f"  <section>\n    <h2>{html.escape(section.get('heading', ''))}</h2>\n"
                     f"    <ul>\n{items}\n    </ul>\n  </section>")
    return "\n".join(parts)


def next_html(all_notes, next_version):
    if next_version == "-":
        return ""
    title = all_notes.get(next_version, {}).get("title", "")
    name = f" — {html.escape(title)}" if title else ""
    return (f'  <div class="next"><strong>Coming next: version {html.escape(display(next_version))}{name}.</strong> '
            "Its files can be downloaded ahead of its release from the launcher.</div>")


def main(argv):
    if len(argv) != 6:
        sys.stderr.write(__doc__)
        return 2
    template_path, notes_path, current, next_version, output = argv[1:]
    with open(template_path, encoding="utf-8") as f:
        page = f.read()
    with open(notes_path, encoding="utf-8") as f:
        all_notes = json.load(f)
    notes = all_notes.get(current)
    if notes is None:
        notes = {"title": "Release " + display(current), "summary": "", "sections": []}
    values = {
        "{{VERSION}}": html.escape(display(current)),
        "{{DATE}}": html.escape(notes.get("date", "")),
        "{{TITLE}}": html.escape(notes.get("title", "")),
        "{{SUMMARY}}": html.escape(notes.get("summary", "")),
        "{{SECTIONS}}": sections_html(notes),
        "{{NEXT}}": next_html(all_notes, next_version),
    }
    for key, value in values.items():
        page = page.replace(key, value)
    os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
    temporary = output + ".tmp"
    with open(temporary, "w", encoding="utf-8") as f:
        f.write(page)
    os.replace(temporary, output)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
