#!/usr/bin/env python3
"""Fails when an #include points against the layers: each folder may include only itself and the folders
below it, the layers without Qt include no Qt header, and the window framework never names the product. Fails
too when a .cpp defines members of a class declared in another file's header: a class lives in its header's
own .cpp, or in .cpp files named after that header with a suffix (window_lists.cpp beside window.h), never
spread over files named after something else."""
import pathlib
import re
import sys

ALLOWED = {
    "platform": {"platform"},
    "driver": {"driver", "platform"},
    "profiles": {"profiles", "driver", "platform"},
    "echo": {"echo", "platform"},
    "res": {"res"},
    "framework": {"framework", "res"},
    "gui": {"gui", "framework", "res", "driver", "profiles", "echo", "platform"},
    "app": {"app", "gui", "framework", "res", "driver", "profiles", "echo", "platform"},
    "driverside": {"driverside", "driver", "platform"},
    "sim": {"sim", "driverside", "driver", "platform"},
    "nm": {"nm", "driverside", "driver", "platform"},
    "nm/mapping": {"nm", "driverside", "driver", "platform"},
    "tools": {"tools", "platform"},
}
WITHOUT_QT = {"platform", "driver", "profiles", "echo", "res", "driverside", "sim", "tools", "nm/mapping"}
# The window framework knows nothing of the product: its names and texts come from res/ and gui/.
PRODUCT_FREE = {"framework"}
PRODUCT = re.compile(r"orvex|k9172", re.IGNORECASE)
OWN = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/')
QT = re.compile(r"^\s*#\s*include\s+<Q")

# The .cpp files that still define members of a class declared in another file's header, with the class and
# the reason. The list only shrinks: an entry that is no longer needed fails the check too.
FOREIGN_MEMBERS = {
    ("gui/tray.cpp", "CK9172uiDlg"): "the main sheet's tray icon and menu: the sheet's own window "
    "messages and menu handlers, until the tray is a class of its own",
    ("gui/tray_notices.cpp", "CK9172uiDlg"): "the main sheet's notices of connection changes, told by the "
    "poll through the sheet's view, until the notices are a class of their own",
}

# A class or struct defined (not only declared) in a header: `class Name final : public Base` or `{`.
CLASS = re.compile(r"^\s*(?:class|struct)\s+(?:\[\[\w+\]\]\s+)?([A-Za-z_]\w*)(?:\s+final)?\s*(?::[^:]|\{|$)")
# An out-of-class definition starts at the line's first column: `Type Name::member(`, `Name::Name(`,
# `Name::~Name(`, `Name::operator=(`; a qualified name may carry namespaces and outer classes.
MEMBER = re.compile(r"((?:[A-Za-z_]\w*::)+)(?:~?[A-Za-z_]\w*|operator\s*[^\s(]+)\s*\(")
NOT_A_DEFINITION = re.compile(r"^(?:\s|#|//|/\*|\*|return\b|using\b|namespace\b|template\b|static_assert\b)")


def sources(root, suffix):
    for folder in ALLOWED:
        for path in sorted((root / folder).rglob(f"*{suffix}")):
            # nm/mapping is also inside nm/: each file once.
            if folder == "nm" and (root / "nm/mapping") in path.parents:
                continue
            yield path


def include_faults(root):
    faults = []
    for folder, allowed in ALLOWED.items():
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in {".h", ".cpp"}:
                continue
            for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                where = f"{path.relative_to(root)}:{number}"
                match = OWN.match(line)
                if match and match.group(1) not in allowed:
                    faults.append(f"{where}: {folder}/ may not include {match.group(1)}/")
                if folder in WITHOUT_QT and QT.match(line):
                    faults.append(f"{where}: {folder}/ is built without Qt")
                if folder in PRODUCT_FREE and PRODUCT.search(line):
                    faults.append(f"{where}: {folder}/ names the product")
    return faults


def declaring_headers(root):
    """Each class name with the headers that define it."""
    headers = {}
    for path in sources(root, ".h"):
        for line in path.read_text(errors="replace").splitlines():
            match = CLASS.match(line)
            if match:
                headers.setdefault(match.group(1), set()).add(path.relative_to(root))
    return headers


def named_after(source, header):
    """A .cpp is named after a header: the same name, or the header's name and a suffix, in its folder."""
    return source.parent == header.parent and (
        source.stem == header.stem or source.stem.startswith(header.stem + "_")
    )


def member_faults(root, foreign):
    headers = declaring_headers(root)
    faults = []
    used = set()
    for path in sources(root, ".cpp"):
        source = path.relative_to(root)
        reported = set()
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            if NOT_A_DEFINITION.match(line):
                continue
            match = MEMBER.search(line)
            # A call in a variable's initializer is no definition.
            if not match or "=" in line[: match.start()]:
                continue
            # The outermost class of the qualified name; the names before it are namespaces.
            names = [name for name in match.group(1).split("::") if name]
            owner = next((name for name in names if name in headers), None)
            if owner is None or any(named_after(source, header) for header in headers[owner]):
                continue
            if (source.as_posix(), owner) in foreign:
                used.add((source.as_posix(), owner))
                continue
            if owner not in reported:
                reported.add(owner)
                declared = ", ".join(sorted(header.as_posix() for header in headers[owner]))
                faults.append(
                    f"{source}:{number}: defines members of {owner}, declared in {declared}: define them in "
                    f"that header's own .cpp (or one named after it), or make them a class of their own"
                )
    for (source, owner), reason in foreign.items():
        if (source, owner) not in used:
            faults.append(
                f"{source}: no longer defines members of {owner} ({reason}): remove it from FOREIGN_MEMBERS"
            )
    return faults


def check(root, foreign=None):
    return include_faults(root) + member_faults(root, FOREIGN_MEMBERS if foreign is None else foreign)


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    faults = check(root)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
