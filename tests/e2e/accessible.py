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
accessible.py focused
    Prints the role and the accessible name of the control that has the keyboard focus in the active window, tab
    between them.
accessible.py do ROLE NAME ACTION
    Runs the action of that name (as a screen reader offers it: "Toggle", "Press") on the shown control of that
    role and accessible name. Fails when the control or its action is missing.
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


def find_in_utility(matches, active_window=False):
    """The first node that matches, in the utility's windows or only in its active one."""
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is None or app.name != "k9172ui":
            continue
        for j in range(app.childCount):
            window = app.getChildAtIndex(j)
            if window is None or (active_window and not window.getState().contains(pyatspi.STATE_ACTIVE)):
                continue
            found = find(window, matches)
            if found is not None:
                return found
    return None


def focused():
    """The control with the keyboard focus in the utility's active window: the innermost focused node. Qt
    calls the current tab focused even while the focus is elsewhere; it counts only with its tab bar."""
    nodes = []

    def collect(node):
        if node.getState().contains(pyatspi.STATE_FOCUSED):
            nodes.append(node)
        return False

    find_in_utility(collect, active_window=True)
    nodes = [node for node in nodes if node.getRoleName() != "page tab"
             or node.parent.getState().contains(pyatspi.STATE_FOCUSED)]
    return nodes[-1] if nodes else None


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
    if len(args) == 1 and args[0] == "focused":
        found = focused()
        if found is None:
            return 1
        print(f"{found.getRoleName()}\t{found.name}")
        return 0
    if len(args) == 4 and args[0] == "do":
        found = shown_control(args[1], args[2])
        if found is None:
            return 1
        actions = found.queryAction()
        for i in range(actions.nActions):
            if actions.getName(i).lower() == args[3].lower():
                return 0 if actions.doAction(i) else 1
        return 1
    print(__doc__, file=sys.stderr)
    return 2


sys.exit(main(sys.argv[1:]))
