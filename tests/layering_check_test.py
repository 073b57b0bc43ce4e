#!/usr/bin/env python3
"""The layering check itself, on small trees of its own: it passes a tree that keeps the rules and fails on
each kind of new offender."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.dont_write_bytecode = True  # nothing written into the source tree
import layering_check  # noqa: E402  (the check beside this file)

# A window class over its own .cpp and one named after its header, and a graph class beside it.
TREE = {
    "framework/window.h": "#pragma once\nnamespace framework {\nclass Window\n{\npublic:\n    void show();\n"
    "    int count() const;\n    Window& operator=(const Window&);\n};\n}\n",
    "framework/window.cpp": '#include "framework/window.h"\nnamespace framework {\nvoid Window::show()\n{\n}\n'
    "Window& Window::operator=(const Window&)\n{\n    return *this;\n}\n}\n",
    "framework/window_lists.cpp": '#include "framework/window.h"\nint framework::Window::count() const\n{\n'
    "    return 0;\n}\n",
    "framework/graph.h": "#pragma once\nclass QWidget;\nclass Graph final : public QWidget\n{\n"
    "    void paint();\n};\n",
    "framework/graph.cpp": '#include "framework/graph.h"\n#include "framework/window.h"\n'
    "// Window::show() is called by the window.\nvoid Graph::paint()\n{\n}\n"
    "const int kCount = framework::Window::count();\n",
}


class LayeringCheckTest(unittest.TestCase):
    def faults(self, changes, foreign=None):
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder)
            for name, text in {**TREE, **changes}.items():
                (root / name).parent.mkdir(parents=True, exist_ok=True)
                (root / name).write_text(text)
            return layering_check.check(root, foreign={} if foreign is None else foreign)

    def test_a_tree_that_keeps_the_rules_passes(self):
        self.assertEqual(self.faults({}), [])

    def test_each_new_offender_fails(self):
        graph = TREE["framework/graph.cpp"]
        cases = {
            "a member of another header's class": (
                {"framework/graph.cpp": graph + "void Window::setup()\n{\n}\n"},
                "framework/graph.cpp:8: defines members of Window, declared in framework/window.h",
            ),
            "the same, qualified by its namespace": (
                {"framework/graph.cpp": graph + "int framework::Window::graphs() const\n{\n}\n"},
                "framework/graph.cpp:8: defines members of Window",
            ),
            "a constructor in a file named like the header, but in another folder": (
                {"gui/window_more.cpp": "Window::Window()\n{\n}\n"},
                "gui/window_more.cpp:1: defines members of Window",
            ),
            "an include against the layers": (
                {"framework/graph.cpp": '#include "gui/main_sheet.h"\n' + graph},
                "framework/graph.cpp:1: framework/ may not include gui/",
            ),
        }
        for name, (changes, expected) in cases.items():
            with self.subTest(name):
                faults = self.faults(changes)
                self.assertEqual(len(faults), 1, faults)
                self.assertTrue(faults[0].startswith(expected), faults[0])

    def test_a_listed_file_may_stay_until_it_no_longer_needs_to(self):
        offender = {"framework/graph.cpp": TREE["framework/graph.cpp"] + "void Window::setup()\n{\n}\n"}
        foreign = {("framework/graph.cpp", "Window"): "the graph's calls, until the graph has its own"}
        self.assertEqual(self.faults(offender, foreign), [])
        faults = self.faults({}, foreign)
        self.assertEqual(len(faults), 1, faults)
        self.assertIn("no longer defines members of Window", faults[0])

    def test_the_command_fails_on_an_offender_and_names_it(self):
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder)
            for name, text in TREE.items():
                (root / name).parent.mkdir(parents=True, exist_ok=True)
                (root / name).write_text(text)
            (root / "gui").mkdir()
            (root / "gui/tray.cpp").write_text("void Window::show()\n{\n}\n")
            run = subprocess.run([sys.executable, HERE / "layering_check.py", root], capture_output=True, text=True)
            self.assertEqual(run.returncode, 1)
            self.assertIn("gui/tray.cpp:1: defines members of Window", run.stdout)


if __name__ == "__main__":
    unittest.main()
