"""What the checks of the source tree (include_order.py, cp852_literals.py) share: the self-test that
plants files in a scratch tree and compares what the check reports, and the command line."""

import os
import tempfile


def self_test(name, planted, expected, check, shorten, caught):
    """Writes `planted` (path -> text) into a scratch tree, runs `check` on it and compares the
    faults, each cut by `shorten`, sorted, with `expected`.  0 when they agree, else 1."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in planted.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                f.write(text)
        found = sorted(shorten(f) for f in check(root))
    if found != expected:
        print(f"{name} self-test: expected\n  " + "\n  ".join(expected) + "\nbut found\n  " +
              "\n  ".join(found))
        return 1
    print(f"{name} self-test: {caught}")
    return 0


def main(argv, doc, name, check, self_test, faults_text, clean_text):
    """`SCRIPT ROOT` checks ROOT, `SCRIPT --self-test` runs the self-test; the exit code is 0 when
    all is well, 1 on a fault, 2 on a wrong command line."""
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) != 2:
        print(doc)
        return 2
    faults = check(argv[1])
    for f in faults:
        print(f)
    if faults:
        print(f"{name}: {len(faults)} {faults_text}")
        return 1
    print(f"{name}: {clean_text}")
    return 0
