#!/usr/bin/env python3
"""Fails when an #include points against the layers: each folder may include only itself and the folders
below it, the layers without Qt include no Qt header, and the window framework never names the product."""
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


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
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
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
