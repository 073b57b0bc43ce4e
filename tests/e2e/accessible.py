#!/usr/bin/python3
"""What a screen reader finds in k9172ui, for the end-to-end scripts.

accessible.py centre ROLE NAME [ROLE NAME ...]
    Prints the centre, in screen coordinates, of the shown control of each role and accessible name, in the
    order asked; "enabled:ROLE" asks for an enabled one. Fails when one is missing.
accessible.py box ROLE NAME
    Prints the box of the shown control of that role and accessible name, in screen coordinates: x, y, width
    and height. Fails when it is missing.
accessible.py text NAME
    Prints the text of the field (role "text" or "entry") of that accessible name, as a screen reader reads it.
accessible.py description ROLE NAME
    Prints the description of the shown control of that role and accessible name (a chart reads its values).
"""
import sys

import pyatspi


def find(node, matches):
    try:
        if matches(node):
            return node
        for i in range(node.childCount):
            found = find(node.getChildAtIndex(i), matches)
            if found is not None:
                return found
    except Exception:
        pass
    return None


def find_in_utility(matches):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == "k9172ui":
            found = find(app, matches)
            if found is not None:
                return found
    return None


def shown_control(role, name):
    enabled = role.startswith("enabled:")
    role = role.removeprefix("enabled:")

    def matches(node):
        state = node.getState()
        return (node.getRoleName() == role and node.name == name and state.contains(pyatspi.STATE_SHOWING)
                and (not enabled or state.contains(pyatspi.STATE_ENABLED)))

    return find_in_utility(matches)


def main(args):
    if len(args) >= 3 and args[0] == "centre" and len(args) % 2 == 1:
        for role, name in zip(args[1::2], args[2::2]):
            found = shown_control(role, name)
            if found is None:
                return 1
            box = found.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            print(box.x + box.width // 2, box.y + box.height // 2)
        return 0
    if len(args) == 3 and args[0] == "box":
        found = shown_control(args[1], args[2])
        if found is None:
            return 1
        box = found.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        print(box.x, box.y, box.width, box.height)
        return 0
    if len(args) == 2 and args[0] == "text":
        found = find_in_utility(lambda node: node.name == args[1] and node.getRoleName() in ("text", "entry"))
        if found is None:
            return 1
        print(found.queryText().getText(0, -1))
        return 0
    if len(args) == 3 and args[0] == "description":
        found = shown_control(args[1], args[2])
        if found is None:
            return 1
        print(found.description)
        return 0
    print(__doc__, file=sys.stderr)
    return 2


sys.exit(main(sys.argv[1:]))
