#!/usr/bin/python3
"""What a screen reader hears of k9172ui as the keyboard moves: until it is ended, appends a line for each
control of the utility that takes the focus to the file given, with its role, its accessible name and whether
it is checked and enabled, tab between them. A menu's items are no children of any window a screen reader
walks: it hears them only so.

heard.py FILE
"""
import sys

import pyatspi


def told(event):
    if not event.detail1:
        return
    try:
        node = event.source
        if node.getApplication().name != "k9172ui":
            return
        states = node.getState()
        flags = " ".join(name for name, state in (("enabled", pyatspi.STATE_ENABLED),
                                                  ("checked", pyatspi.STATE_CHECKED)) if states.contains(state))
        with open(sys.argv[1], "a") as out:
            out.write(f"{node.getRoleName()}\t{node.name}\t{flags}\n")
    except Exception:
        pass


pyatspi.Registry.registerEventListener(told, "object:state-changed:focused")
pyatspi.Registry.start()
