#!/usr/bin/python3
"""Prints the text of the k9172ui field with the given accessible name, read as a screen reader reads it."""
import sys

import pyatspi


def find(accessible, name):
    try:
        if accessible.name == name and accessible.getRoleName() in ("text", "entry"):
            return accessible.queryText().getText(0, -1)
        for i in range(accessible.childCount):
            found = find(accessible.getChildAtIndex(i), name)
            if found is not None:
                return found
    except Exception:
        pass
    return None


def main():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == "k9172ui":
            text = find(app, sys.argv[1])
            if text is not None:
                print(text)
                return 0
    return 1


sys.exit(main())
