"""Writes a PDF object by object, for the generators here that build a file
by hand (inline images, TJ arrays, objects nothing refers to, page trees a
library would repair) rather than through ReportLab or pikepdf."""


def write_objects(path, objects, version="1.4", binary=False, root=1):
    """Writes `objects` (each the bytes between "N 0 obj" and "endobj",
    numbered from 1) to `path` with a classic cross-reference table and a
    trailer whose /Root is object `root`. `binary` adds the comment line of
    high bytes that marks the file as binary to transfer programs."""
    out = bytearray(b"%%PDF-%s\n" % version.encode("ascii"))
    if binary:
        out += b"%\xe2\xe3\xcf\xd3\n"
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
        len(objects) + 1, root, xref)
    with open(path, "wb") as f:
        f.write(out)
