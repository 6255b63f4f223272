#!/usr/bin/env python3
"""Checks that no source or test file includes a header of a layer above its own.

The layers, lowest first: rt < os < db, term < ui < kvor < tary < app (db and term both stand on os
and know nothing of each other; ui stands on both).  Inside kvor the folders are ordered too:
base < screen < data < start < print < registers < archive < finance.  The CMake targets cannot
catch an upward include of a header that needs no code from the higher layer, so this check does.

    include_order.py ROOT        checks ROOT/src and ROOT/tests; exit 1 with one line per fault
    include_order.py --self-test plants upward includes in a scratch tree and expects them caught
"""

import os
import re
import sys

import source_check

# What each layer may include (itself and everything below it).
BELOW = {
    "rt": {"rt"},
    "os": {"rt", "os"},
    "db": {"rt", "os", "db"},
    "term": {"rt", "os", "term"},
    "ui": {"rt", "os", "db", "term", "ui"},
    "kvor": {"rt", "os", "db", "term", "ui", "kvor"},
    "tary": {"rt", "os", "db", "term", "ui", "kvor", "tary"},
    "app": {"rt", "os", "db", "term", "ui", "kvor", "tary", "app"},
}
KVOR_ORDER = ["base", "screen", "data", "start", "print", "registers", "archive", "finance"]

# Test folders that are not named after a layer: the screen demo is a terminal program.  The shared
# test support (tests/support) belongs to no layer and any suite may use it.
TEST_FOLDER_LAYER = {"term_demo": "term"}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def place_of(relative):
    """(layer, kvor folder or None) of a file given relative to src/ or tests/, or None."""
    parts = relative.split("/")
    layer = TEST_FOLDER_LAYER.get(parts[0], parts[0])
    if layer not in BELOW:
        return None
    inner = parts[1] if layer == "kvor" and len(parts) > 2 else None
    return layer, inner


def fault(file_place, target):
    """Why including `target` (a path as written) from a file at `file_place` breaks the order."""
    target_place = place_of(target)
    if target_place is None:
        return None  # a system header or a file next to the test, not a layer's header
    layer, inner = file_place
    target_layer, target_inner = target_place
    if target_layer not in BELOW[layer]:
        return f"{layer} may not include {target_layer} (allowed: {', '.join(sorted(BELOW[layer]))})"
    if layer == "kvor" and target_layer == "kvor":
        for folder in (inner, target_inner):
            if folder not in KVOR_ORDER:
                return f"kvor/{folder} is not one of kvor's folders ({' < '.join(KVOR_ORDER)})"
        if KVOR_ORDER.index(target_inner) > KVOR_ORDER.index(inner):
            return f"kvor/{inner} may not include kvor/{target_inner} (order: {' < '.join(KVOR_ORDER)})"
    return None


def check(root):
    faults = []
    for top in ("src", "tests"):
        base = os.path.join(root, top)
        for folder, _, files in os.walk(base):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(folder, name)
                relative = os.path.relpath(path, base).replace(os.sep, "/")
                file_place = place_of(relative)
                if file_place is None:
                    continue
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        why = fault(file_place, m.group(1))
                        if why:
                            shown = os.path.relpath(path, root).replace(os.sep, "/")
                            faults.append(f'{shown}:{number}: #include "{m.group(1)}": {why}')
    return faults


def self_test():
    planted = {
        "src/kvor/base/low.h": '#include "rt/value.h"\n#include "kvor/screen/draw.h"\n',
        "src/kvor/data/fine.cpp": '#include "kvor/screen/draw.h"\n#include "kvor/base/low.h"\n',
        "src/term/screen.cpp": '#include <vector>\n#include "os/file.h"\n\n#include "db/table.h"\n',
        "src/kvor/misc/x.h": '#include "kvor/base/low.h"\n',
        "tests/kvor/base/low_test.cpp": '#include "kvor/start/login.h"\n',
        "tests/ui/fixture.h": '#include "ui_fixture.h"\n#include "tary/menus.h"\n',
    }
    expected = [
        'src/kvor/base/low.h:2: #include "kvor/screen/draw.h"',
        'src/kvor/misc/x.h:1: #include "kvor/base/low.h"',
        'src/term/screen.cpp:4: #include "db/table.h"',
        'tests/kvor/base/low_test.cpp:1: #include "kvor/start/login.h"',
        'tests/ui/fixture.h:2: #include "tary/menus.h"',
    ]
    return source_check.self_test("include_order", planted, expected, check,
                                  lambda f: f.split(": ", 1)[0] + ": " + f.split(": ")[1],
                                  "every planted upward include was caught")


def main(argv):
    return source_check.main(argv, __doc__, "include_order", check, self_test,
                             "include(s) against the layer order", "every include follows the layer order")


if __name__ == "__main__":
    sys.exit(main(sys.argv))
