#!/usr/bin/python3
"""An archive reader of its own for the tests, written from the archive layout alone.

    archive_reader.py DRIVE_FOLDERS NAME OUT_FOLDER

DRIVE_FOLDERS is one folder, or several separated by ":" when the parts were written on several
media.  Reads NAME.000 (the catalogue as typed text followed by the identifier's digits) in DRIVE_FOLDER,
walks every data part NAME.001, NAME.002 ... record by record, checking each record's identifier,
lengths, unpacking and checksum, and then writes every archived file of the catalogue to
OUT_FOLDER/<group number>/<file name>.  Prints one line per file written and ends with status 0;
prints what is wrong and ends with status 1 at the first fault.
"""

import os
import struct
import sys

HEADER = 17
CHUNK = 4096
MAX_DATA = 2 + 3 * CHUNK
MARK = bytes([0x9E, 0x9E])

# Members (1-based) of the catalogue, a group and a file entry.
CAT_ID, CAT_PARTS, CAT_GROUPS = 1, 6, 8
GRP_FILES, GRP_NUMBER = 6, 7
FILE_NAME, FILE_SIZE, FILE_STORED, FILE_PART, FILE_POS, FILE_CHUNKS, FILE_STATE = 1, 2, 3, 4, 5, 6, 7


class Fault(Exception):
    pass


def read_typed(data, at):
    """One typed-text item at `at`: (value, next position)."""
    if at >= len(data):
        raise Fault("typed text ends early at %d" % at)
    letter = chr(data[at])
    at += 1
    if letter == "L":
        return data[at:at + 1] == b"T", at + 1
    if letter == "D":
        return data[at:at + 10].decode("latin-1"), at + 10
    if letter in "NCA":
        blank = data.find(b" ", at)
        if blank <= at or not data[at:blank].isdigit():
            raise Fault("bad length at %d" % at)
        count = int(data[at:blank])
        at = blank + 1
        if letter == "A":
            items = []
            for _ in range(count):
                item, at = read_typed(data, at)
                items.append(item)
            return items, at
        body = data[at:at + count]
        if len(body) != count:
            raise Fault("item cut at %d" % at)
        if letter == "C":
            return body.decode("cp852"), at + count
        return float(body), at + count
    return None, at


def checksum(chunk):
    total = 0
    for i, b in enumerate(chunk):
        nxt = chunk[i + 1] if i + 1 < len(chunk) else 0
        total += b + 256 * nxt
    return ((len(chunk) % 256) << 24) + (total % (1 << 24))


def unpack(method, data):
    if method == 2 and data[:2] == MARK:
        body = data[2:]
        if len(body) % 3:
            raise Fault("packed form cut")
        out = bytearray()
        for i in range(0, len(body), 3):
            zero, run, byte = body[i], body[i + 1], body[i + 2]
            if zero != 0 or run == 0:
                raise Fault("bad run triple")
            out += bytes([byte]) * run
            if len(out) > CHUNK:
                raise Fault("runs pass a chunk")
        return bytes(out)
    return data


def part_path(folders, name, part):
    wanted = ("%s.%03d" % (name, part)).upper()
    for folder in folders.split(":"):
        for entry in os.listdir(folder):
            if entry.upper() == wanted:
                return os.path.join(folder, entry)
    raise Fault("no part " + wanted)


class Parts:
    """The data parts read into memory, and every record of each checked once."""

    def __init__(self, folder, name, count, identifier):
        self.data = {}
        self.records = 0
        for part in range(1, count + 1):
            with open(part_path(folder, name, part), "rb") as f:
                self.data[part] = f.read()
            self.check_part(part, identifier)

    def check_part(self, part, identifier):
        data, at = self.data[part], 0
        while at < len(data):
            if len(data) - at < HEADER:
                return  # a header cut by a full medium
            length, ident, method, unpacked, check = struct.unpack_from("<IIBII", data, at)
            if length > MAX_DATA or unpacked > CHUNK:
                raise Fault("part %d: impossible lengths at %d" % (part, at))
            if at + HEADER + length > len(data):
                return  # a record cut by a full medium, written again in the next part
            if ident != identifier:
                raise Fault("part %d: identifier %d at %d, catalogue %d" % (part, ident, at, identifier))
            if method not in (0, 2):
                raise Fault("part %d: method %d at %d" % (part, method, at))
            chunk = unpack(method, data[at + HEADER:at + HEADER + length])
            if len(chunk) != unpacked or checksum(chunk) != check:
                raise Fault("part %d: record at %d does not check" % (part, at))
            self.records += 1
            at += HEADER + length

    def chunks(self, part, position, count):
        """The file's chunks from its first record on, going on into later parts."""
        out = []
        while len(out) < count:
            data = self.data.get(part)
            if data is None:
                raise Fault("file runs past the last part")
            if position + HEADER > len(data):
                part, position = part + 1, 0
                continue
            length, _, method, _, _ = struct.unpack_from("<IIBII", data, position)
            if position + HEADER + length > len(data):
                part, position = part + 1, 0
                continue
            out.append(unpack(method, data[position + HEADER:position + HEADER + length]))
            position += HEADER + length
        return out


def main(folder, name, out):
    with open(part_path(folder, name, 0), "rb") as f:
        raw = f.read()
    catalogue, end = read_typed(raw, 0)
    if not isinstance(catalogue, list) or len(catalogue) < CAT_GROUPS:
        raise Fault("catalogue is no array of its members")
    identifier = int(catalogue[CAT_ID - 1])
    if raw[end:] != str(identifier).encode():
        raise Fault("catalogue not followed by the identifier's digits")
    parts = Parts(folder, name, int(catalogue[CAT_PARTS - 1]), identifier)
    for group in catalogue[CAT_GROUPS - 1]:
        target = os.path.join(out, str(int(group[GRP_NUMBER - 1])))
        os.makedirs(target, exist_ok=True)
        for entry in group[GRP_FILES - 1]:
            if entry[FILE_STATE - 1] != 0:
                continue
            if not entry[FILE_NAME - 1] or any(c in entry[FILE_NAME - 1] for c in "/\\:") or \
                    entry[FILE_NAME - 1] in (".", ".."):
                raise Fault("file name %r is no plain name" % entry[FILE_NAME - 1])
            chunks = parts.chunks(int(entry[FILE_PART - 1]), int(entry[FILE_POS - 1]), int(entry[FILE_CHUNKS - 1]))
            body = b"".join(chunks)
            if len(body) != entry[FILE_STORED - 1] or len(body) != entry[FILE_SIZE - 1]:
                raise Fault("%s: %d bytes, catalogue says %s" % (entry[FILE_NAME - 1], len(body), entry[FILE_SIZE - 1]))
            with open(os.path.join(target, entry[FILE_NAME - 1]), "wb") as f:
                f.write(body)
            print("%s %d" % (entry[FILE_NAME - 1], len(body)))
    print("records %d" % parts.records)


if __name__ == "__main__":
    try:
        main(*sys.argv[1:4])
    except (Fault, OSError, ValueError, struct.error) as fault:
        print("archive fault: %s" % fault)
        sys.exit(1)
