#!/usr/bin/env python3
"""The guide names what the programs show and are: every control a page's help names in bold is one of that
page's controls, every item of the tray menu is on the contents page, every graph is explained on the help of
its page, and every other program with a manual page is in the utility's SEE ALSO and in the AppStream
metadata's provides. Usage: docs_check.py SOURCE_DIR"""

import html.parser
import re
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

# Help context of each page, and the form of that page.
PAGES = {
    1010: "gui/status_page.ui",
    1020: "gui/profile_page.ui",
    1030: "gui/configuration_page.ui",
    1040: "gui/security_page.ui",
    1050: "gui/advanced_page.ui",
    1070: "gui/site_survey_page.ui",
    1080: "gui/link_test_page.ui",
    1100: "gui/version_page.ui",
}
CONTENTS = 1000


class HelpPage(html.parser.HTMLParser):
    def __init__(self, text):
        super().__init__()
        self.bold = []
        self.words = []
        self._in_bold = False
        self.feed(text)

    def handle_starttag(self, tag, attrs):
        if tag == "b":
            self._in_bold = True
            self.bold.append("")

    def handle_endtag(self, tag):
        if tag == "b":
            self._in_bold = False

    def handle_data(self, data):
        self.words.append(data)
        if self._in_bold:
            self.bold[-1] += data

    def text(self):
        return " ".join(" ".join(self.words).split())


def caption(text):
    return re.sub(r"&(?!&)", "", text).strip()


def form_captions(form):
    """The captions of a form's controls, and the captions of its graphs (labels whose buddy is a graph)."""
    root = ET.parse(form).getroot()
    classes = {w.get("name"): w.get("class") for w in root.iter("widget")}
    captions, graphs = [], []
    for widget in root.iter("widget"):
        texts = {}
        for prop in widget.findall("property"):
            value = prop.find("string")
            if value is None:
                value = prop.find("cstring")
            if value is not None and value.text:
                texts[prop.get("name")] = value.text
        for name in ("text", "title"):
            if name in texts:
                captions.append(caption(texts[name]))
        if widget.get("class") == "QLabel" and classes.get(texts.get("buddy")) == "framework::Graph":
            graphs.append(caption(texts["text"]))
    return captions, graphs


def tray_menu_items(source):
    menus = (source / "res/menus.cpp").read_text()
    table = menus[menus.index("kTrayItems[]") : menus.index("};", menus.index("kTrayItems[]"))]
    return [text for text in re.findall(r'\{"([^"]*)",', table) if text]


def program_faults(packaging):
    manual = (packaging / "k9172ui.1").read_text()
    see_also = manual[manual.index(".SH SEE ALSO") :]
    metainfo = ET.parse(packaging / "com.orvex.k9172ui.metainfo.xml.in").getroot()
    provided = [binary.text for binary in metainfo.iter("binary")]
    faults = []
    for page in sorted(packaging.glob("*.1")):
        program = page.stem
        if program == "k9172ui":
            continue
        if not re.search(rf"^\.BR {re.escape(program)} \(1\)", see_also, re.MULTILINE):
            faults.append(f"k9172ui.1 does not refer to {program}(1) under SEE ALSO")
        if program not in provided:
            faults.append(f"the AppStream metadata does not provide the binary {program}")
    return faults


def main():
    source = Path(sys.argv[1])
    help_dir = source / "res/help"
    faults = []
    for context, form in PAGES.items():
        page = HelpPage((help_dir / f"{context}.html").read_text())
        captions, graphs = form_captions(source / form)
        folded = [c.casefold() for c in captions]
        for term in page.bold:
            # A term names a control when a caption starts with it ("New" for "new profile").
            if not any(c.startswith(term.casefold()) for c in folded):
                faults.append(f"{context}.html names {term!r}, which {form} does not show")
        for graph in graphs:
            if graph.casefold() not in page.text().casefold():
                faults.append(f"{context}.html does not explain the graph {graph!r} of {form}")
    contents = HelpPage((help_dir / f"{CONTENTS}.html").read_text())
    for item in tray_menu_items(source):
        if item not in contents.bold:
            faults.append(f"{CONTENTS}.html does not name the tray menu's {item!r}")
    faults += program_faults(source / "packaging")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
