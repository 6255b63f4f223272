#!/usr/bin/env python3
"""Checks that every program text with a letter outside ASCII says which encoding it stands in.

The program's texts are written in UTF-8 and reach the screen and the files in code page 852.  A plain
string literal holding "ą" is two UTF-8 bytes that the screen shows as two wrong letters, and nothing in
the compiler notices.  So a narrow string or character literal in src/ holding a byte above 0x7F must
be one of:

  - a "..."_cp852 literal (converted at compile time); adjacent literals joined into one count as
    converted when one of them carries the suffix, as the language joins them before the suffix acts;
  - a "..."_utf8 literal: a text that stays UTF-8 on purpose (the terminal's error stream, or a table
    whose entries are converted where they are shown);
  - written inside the parentheses of a utf8ToCp852(...) call, the run-time conversion.

Comments are skipped, and so are wide literals (u"", U"", L""), which cannot reach a byte string without
a conversion the compiler asks for.

    cp852_literals.py ROOT         checks ROOT/src; exit 1 with one line per fault
    cp852_literals.py --self-test  plants unconverted texts in a scratch tree and expects them caught
"""

import os
import re
import sys

import source_check

CONVERTED_SUFFIXES = {"_cp852", "_utf8"}
RUNTIME_CONVERSION = "utf8ToCp852"

PREFIX = re.compile(r'(u8|u|U|L)?(?:(R)(")|()(["\']))')
RAW_OPENING = re.compile(r'([^()\\\s]{0,16})\(')
IDENTIFIER = re.compile(r"[A-Za-z_]\w*")
NUMBER = re.compile(r"\.?[0-9](?:[eEpP][+-]|['\w.])*")


class Literal:
    def __init__(self, line, prefix, body, suffix, is_string):
        self.line, self.prefix, self.body, self.suffix, self.is_string = line, prefix, body, suffix, is_string


def tokens(text):
    """Yields ("literal", Literal, line) and (kind, text, line) for identifiers, numbers and punctuation,
    with comments left out.  Preprocessor lines are read like code: their literals are texts too."""
    i, n, line = 0, len(text), 1
    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            i += 1
        elif c.isspace() or (c == "\\" and text.startswith("\\\n", i)):
            i += 1
        elif text.startswith("//", i):
            end = text.find("\n", i)
            # A comment line ended by a backslash goes on to the next line.
            while end > 0 and text[end - 1] == "\\":
                end = text.find("\n", end + 1)
            i = n if end < 0 else end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            line += text.count("\n", i, end)
            i = end
        elif (m := PREFIX.match(text, i)) and not (i > 0 and (text[i - 1].isalnum() or text[i - 1] == "_")):
            prefix, raw, raw_quote, _, quote = m.groups()
            quote = quote or raw_quote
            start = m.end()
            if raw:
                opening = RAW_OPENING.match(text, start)
                delimiter = opening.group(1) if opening else ""
                body_start = opening.end() if opening else start
                end = text.find(")" + delimiter + '"', body_start)
                end = n if end < 0 else end
                body, after = text[body_start:end], end + len(delimiter) + 2
            else:
                j = start
                while j < n and text[j] != quote and text[j] != "\n":
                    j += 2 if text[j] == "\\" else 1
                body, after = text[start:j], j + 1
            suffix = IDENTIFIER.match(text, after)
            suffix = suffix.group(0) if suffix else ""
            yield "literal", Literal(line, prefix or "", body, suffix, quote == '"'), line
            line += body.count("\n")
            i = after + len(suffix)
        elif m := IDENTIFIER.match(text, i):
            yield "id", m.group(0), line
            i = m.end()
        elif m := NUMBER.match(text, i):
            yield "number", m.group(0), line
            i = m.end()
        else:
            yield "punct", c, line
            i += 1


def unconverted(text):
    """(line, literal text) of every narrow literal with a byte outside ASCII that is not converted."""
    faults = []
    # For each open bracket: whether it is the argument list of the run-time conversion.
    open_brackets = []
    previous = None
    group = []  # adjacent string literals, joined by the compiler into one

    def close_group():
        if group and not any(lit.suffix in CONVERTED_SUFFIXES for lit in group) and not any(open_brackets):
            faults.extend((lit.line, lit.body) for lit in group if not lit.body.isascii())
        group.clear()

    for kind, value, _ in tokens(text):
        if kind == "literal":
            if value.prefix in ("u", "U", "L"):
                close_group()
            elif value.is_string:
                group.append(value)
            else:
                close_group()
                if not value.body.isascii() and value.suffix not in CONVERTED_SUFFIXES and not any(open_brackets):
                    faults.append((value.line, value.body))
            previous = (kind, value)
            continue
        close_group()
        if kind == "punct" and value in "([{":
            open_brackets.append(value == "(" and previous == ("id", RUNTIME_CONVERSION))
        elif kind == "punct" and value in ")]}" and open_brackets:
            open_brackets.pop()
        previous = (kind, value)
    close_group()
    return faults


def check(root):
    faults = []
    base = os.path.join(root, "src")
    for folder, _, files in os.walk(base):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8", errors="replace") as f:
                found = unconverted(f.read())
            shown = os.path.relpath(path, root).replace(os.sep, "/")
            faults.extend(f'{shown}:{line}: "{body}" is not converted to code page 852' for line, body in found)
    return faults


def self_test():
    planted = {
        # The three texts that once reached the screen as UTF-8 bytes.
        "src/tary/group_menus.cpp": 'std::string text = "Uwaga!;" + whose + ";otrzymają grupę cennika z "\n'
                                    '    + n + " pierwszych znaków indeksu"_cp852;\n',
        "src/tary/calculation_buffers.cpp": 'MYALERT(rt::Value("Wartość " + name +\n'
                                            '    " nie mieści się w polu"_cp852));\n',
        "src/kvor/start/help_editor.cpp": 'auto t = system == 0 ? " helpa ogólnego" : " helpa dla systemu "_cp852;\n',
        # Comments, converted texts and wide literals pass; a character literal does not.
        "src/kvor/fine.cpp": '// "żółw" in a comment\n'
                             '/* "źdźbło"\n   on two lines */ const char* a = "ASCII only";\n'
                             'const char* b = "Zażółć "\n    "gęślą"_cp852;  // joined, then converted\n'
                             'std::string c = rt::utf8ToCp852(std::string("Wyrażenie ") + d + " złe");\n'
                             'const char* e = "Błąd zapisu"_utf8; auto f = U"ąę"; auto g = L\'ł\';\n'
                             'const char* h = "a \\" ł"_cp852; const char* i = R"x(ó)x"_cp852;\n'
                             'const char* j = "\\\\"; int k = 1\'000;\n',
        "src/kvor/faulty.cpp": 'char a = \'ł\';\n'
                               'std::string b = rt::utf8ToCp852(x) + "póź";\n'
                               'const char* c = R"(raw ż)";\n'
                               'const char* d = u8"ą";\n'
                               '#define E "ę"\n',
    }
    expected = [
        'src/kvor/faulty.cpp:1: "ł"',
        'src/kvor/faulty.cpp:2: "póź"',
        'src/kvor/faulty.cpp:3: "raw ż"',
        'src/kvor/faulty.cpp:4: "ą"',
        'src/kvor/faulty.cpp:5: "ę"',
        'src/kvor/start/help_editor.cpp:1: " helpa ogólnego"',
        'src/tary/calculation_buffers.cpp:1: "Wartość "',
        'src/tary/group_menus.cpp:1: ";otrzymają grupę cennika z "',
    ]
    return source_check.self_test("cp852_literals", planted, expected, check,
                                  lambda f: f.split(" is not converted")[0],
                                  "every planted unconverted text was caught, nothing else")


def main(argv):
    return source_check.main(argv, __doc__, "cp852_literals", check, self_test,
                             "text(s) would reach the screen or a file as UTF-8 bytes",
                             "every text outside ASCII is converted to code page 852 or marked as UTF-8")


if __name__ == "__main__":
    sys.exit(main(sys.argv))
