"""Judges PostScript documents with Ghostscript, and compares page images.

check_document(path) runs a document through Ghostscript's bbox device and
returns the problems found, as sentences (an empty list for a good one):
  - Ghostscript reports an error or a warning, or exits non-zero;
  - a font is missing or substituted ("Can't find", "Didn't find",
    "Substituting font", "Querying operating system for font files");
    the standard fonts load under the names of their free twins
    ("Loading NimbusRoman-Regular font from ..." for Times-Roman), which is
    how this interpreter always finds them and not a substitution;
  - the %%Pages count (the last one, as a trailer's replaces "(atend)") is
    missing or differs from the pages rendered or from the %%Page comments,
    or those comments' ordinals do not run 1, 2, 3, ...;
  - a page's marks lie outside the paper, or outside the %%BoundingBox
    (unless marks_may_leave_paper, for a document that is about marks
    put off the page).
The paper is %%DocumentMedia's size, else %%BoundingBox's, else the size a
"/PageSize [ w h ]" request sets, else letter; a PageSize request that
disagrees with %%DocumentMedia is a problem of its own.  The bbox device
clips at the edge of its page, so the document is rendered on a canvas three
times the paper's size with the paper in its middle: marks that run off the
paper on any side are still seen.

render_pages(path, workdir) renders every page to greyscale at RESOLUTION
dpi, with fixed anti-aliasing, and returns them as Image records.
compare(reference, actual) counts the pixels that differ beyond the
tolerance (below: ink against paper, and a pixel's shift forgiven) and returns the count, the count allowed and a colour
difference image.  read_png/write_png read and write the 8-bit greyscale
and colour PNG files this needs, with nothing but zlib.
"""
import os
import re
import shutil
import struct
import subprocess
import zlib

GS = ["gs", "-dSAFER", "-dBATCH", "-dNOPAUSE"]
LETTER = (612.0, 792.0)
# How far (in points) a reported box may pass an edge: the device reports
# six decimals of a box it computed from device pixels.
EDGE_SLACK = 0.05

# Page images: resolution and anti-aliasing fixed so that one interpreter
# gives the same pixels every time.
RESOLUTION = 96
RASTER_FLAGS = ["-sDEVICE=pgmraw", "-r%d" % RESOLUTION,
                "-dTextAlphaBits=4", "-dGraphicsAlphaBits=4"]
# Tolerance: pages are compared as ink (darker than INK_LEVEL) and paper.  A
# pixel differs when it is ink in one image and no pixel within one pixel of
# the same place is ink in the other, or the same with paper: a mark moved by
# less than a pixel, or drawn with a slightly different edge, passes.  A page
# fails when more pixels differ than INK_SHARE of the reference's inked
# pixels, and at least MIN_ALLOWED: a black notehead at this resolution is
# some fifty pixels, a dot a dozen.
INK_LEVEL = 128
INK_SHARE = 0.0005
MIN_ALLOWED = 4

FONT_TROUBLE = ("Can't find", "Didn't find", "Substituting font",
                "Querying operating system for font files")


class Image:
    """A greyscale (channels 1) or colour (channels 3) image, 8 bits."""

    def __init__(self, width, height, pixels, channels=1):
        self.width, self.height, self.channels = width, height, channels
        self.pixels = bytes(pixels)
        if len(self.pixels) != width * height * channels:
            raise ValueError("image data does not match its size")

    def row(self, y):
        n = self.width * self.channels
        return self.pixels[y * n:(y + 1) * n]


def read_text(path):
    with open(path, "rb") as f:
        return f.read().decode("latin-1")


def _number(s):
    return float(s)


def dsc_facts(text):
    """The structuring comments the checks read, from the document's text."""
    facts = {"pages": None, "bbox": None, "media": None, "pagesize": None,
             "ordinals": []}
    for m in re.finditer(r"^%%Pages:[ \t]*(\S+)", text, re.M):
        if m.group(1) != "(atend)":
            facts["pages"] = m.group(1)
    num = r"(-?\d+(?:\.\d*)?)"
    m = re.search(r"^%%BoundingBox:[ \t]*" + r"[ \t]+".join([num] * 4), text, re.M)
    if m:
        facts["bbox"] = tuple(_number(v) for v in m.groups())
    m = re.search(r"^%%DocumentMedia:[ \t]*\S+[ \t]+" + num + r"[ \t]+" + num, text, re.M)
    if m:
        facts["media"] = tuple(_number(v) for v in m.groups())
    m = re.search(r"/PageSize\s*\[\s*" + num + r"\s+" + num + r"\s*\]", text)
    if m:
        facts["pagesize"] = tuple(_number(v) for v in m.groups())
    facts["ordinals"] = re.findall(r"^%%Page:[ \t]*\S+[ \t]+(\S+)", text, re.M)
    return facts


def paper_of(facts):
    if facts["media"]:
        return facts["media"]
    box = facts["bbox"]
    if box and box[0] == 0 and box[1] == 0 and box[2] > 0 and box[3] > 0:
        return box[2], box[3]
    if facts["pagesize"]:
        return facts["pagesize"]
    return LETTER


def _fmt(v):
    return ("%.2f" % v).rstrip("0").rstrip(".")


def _box_text(b):
    return " ".join(_fmt(v) for v in b)


def gs_problems(output):
    """Lines of Ghostscript's output that report trouble."""
    bad = []
    for line in output.splitlines():
        if (line.startswith("Error") or "Unrecoverable error" in line or "****" in line
                or "rror:" in line or any(t in line for t in FONT_TROUBLE)):
            bad.append(line.strip())
    return bad


def check_document(path, marks_may_leave_paper=False):
    text = read_text(path)
    problems = []
    if shutil.which("gs") is None:
        return ["Ghostscript (gs) is not installed: run scripts/install-deps"]
    if not text.startswith("%!"):
        return ["it does not start with %!"]
    facts = dsc_facts(text)
    width, height = paper_of(facts)
    if facts["media"] and facts["pagesize"] and facts["media"] != facts["pagesize"]:
        problems.append("the PageSize request %s differs from %%%%DocumentMedia %s"
                        % (_box_text(facts["pagesize"]), _box_text(facts["media"])))
    run = subprocess.run(
        GS + ["-sDEVICE=bbox", "-dFIXEDMEDIA",
              "-dDEVICEWIDTHPOINTS=%s" % _fmt(3 * width),
              "-dDEVICEHEIGHTPOINTS=%s" % _fmt(3 * height),
              "-c", "<< /BeginPage { pop %s %s translate } >> setpagedevice"
              % (_fmt(width), _fmt(height)),
              "-f", path],
        stdout=subprocess.PIPE, stderr=subprocess.STDOUT, check=False)
    output = run.stdout.decode("latin-1")
    bad = gs_problems(output)
    if run.returncode != 0 or bad:
        shown = bad[:8] if bad else output.strip().splitlines()[-8:]
        problems.append("Ghostscript (exit status %d) reports:\n    %s"
                        % (run.returncode, "\n    ".join(shown)))
        return problems
    boxes = [tuple(float(v) for v in m.groups()) for m in re.finditer(
        r"^%%HiResBoundingBox: (\S+) (\S+) (\S+) (\S+)", output, re.M)]
    rendered = len(boxes)

    declared = facts["pages"]
    if declared is None:
        problems.append("no %%Pages count")
    elif not declared.isdigit():
        problems.append("the %%%%Pages count is %r, not a number" % declared)
    elif int(declared) != rendered:
        problems.append("%%%%Pages says %s, but %d page%s rendered"
                        % (declared, rendered, " was" if rendered == 1 else "s were"))
    ordinals = facts["ordinals"]
    if ordinals != [str(i) for i in range(1, len(ordinals) + 1)]:
        problems.append("the %%%%Page ordinals run %s, not 1, 2, 3, ..."
                        % " ".join(ordinals))
    if len(ordinals) != rendered:
        problems.append("%d %%%%Page comment%s for %d rendered page%s"
                        % (len(ordinals), "" if len(ordinals) == 1 else "s",
                           rendered, "" if rendered == 1 else "s"))

    paper = (0.0, 0.0, width, height)
    for number, box in enumerate(boxes, 1):
        if box == (0.0, 0.0, 0.0, 0.0) or marks_may_leave_paper:
            continue  # a page with no marks
        marks = (box[0] - width, box[1] - height, box[2] - width, box[3] - height)
        for name, frame in (("the paper", paper), ("the %%BoundingBox", facts["bbox"])):
            if frame is None:
                continue
            if (marks[0] < frame[0] - EDGE_SLACK or marks[1] < frame[1] - EDGE_SLACK
                    or marks[2] > frame[2] + EDGE_SLACK or marks[3] > frame[3] + EDGE_SLACK):
                problems.append("page %d: the marks (%s) lie outside %s (%s)"
                                % (number, _box_text(marks), name.replace("%%", "%"),
                                   _box_text(frame)))
                break
    return problems


# ---- page images ----

def read_pgm(path):
    with open(path, "rb") as f:
        data = f.read()
    # P5, optional comments, width, height, maxval, one whitespace byte, data.
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    if fields[0] != b"P5" or fields[3] != b"255":
        raise ValueError("%s: not an 8-bit binary PGM file" % path)
    width, height = int(fields[1]), int(fields[2])
    pos += 1
    return Image(width, height, data[pos:pos + width * height])


def render_pages(path, workdir, resolution=RESOLUTION):
    """Every page of the document as a greyscale Image."""
    pattern = os.path.join(workdir, "page-%03d.pgm")
    flags = [f if not f.startswith("-r") else "-r%d" % resolution for f in RASTER_FLAGS]
    run = subprocess.run(GS + flags + ["-sOutputFile=" + pattern, path],
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, check=False)
    if run.returncode != 0:
        raise RuntimeError("Ghostscript could not render %s:\n%s"
                           % (path, run.stdout.decode("latin-1")[-2000:]))
    pages = []
    n = 1
    while os.path.exists(pattern % n):
        pages.append(read_pgm(pattern % n))
        os.remove(pattern % n)
        n += 1
    return pages


def _chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data
            + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff))


def write_png(path, image):
    colour = {1: 0, 3: 2}[image.channels]
    raw = b"".join(b"\0" + image.row(y) for y in range(image.height))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(_chunk(b"IHDR", struct.pack(">IIBBBBB", image.width, image.height,
                                            8, colour, 0, 0, 0)))
        f.write(_chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(_chunk(b"IEND", b""))


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_png(path):
    """An 8-bit greyscale or RGB PNG file without interlacing, as an Image."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s: not a PNG file" % path)
    pos, idat, header = 8, [], None
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    if header is None:
        raise ValueError("%s: no IHDR chunk" % path)
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (0, 2) or interlace != 0:
        raise ValueError("%s: only 8-bit greyscale or RGB PNG files without "
                         "interlacing are read" % path)
    bpp = 1 if colour == 0 else 3
    stride = width * bpp
    raw = zlib.decompress(b"".join(idat))
    out = bytearray()
    prev = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if kind == 1:
            for i in range(bpp, stride):
                line[i] = (line[i] + line[i - bpp]) & 0xff
        elif kind == 2:
            for i in range(stride):
                line[i] = (line[i] + prev[i]) & 0xff
        elif kind == 3:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 0xff
        elif kind == 4:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                upleft = prev[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + _paeth(left, prev[i], upleft)) & 0xff
        elif kind != 0:
            raise ValueError("%s: unknown PNG row filter %d" % (path, kind))
        out += line
        prev = line
    if colour == 2:  # a person may have saved the reference in colour
        grey = bytearray(width * height)
        for i in range(width * height):
            r, g, b = out[3 * i], out[3 * i + 1], out[3 * i + 2]
            grey[i] = (299 * r + 587 * g + 114 * b + 500) // 1000
        out = grey
    return Image(width, height, out)


_INK = bytes(1 if v < INK_LEVEL else 0 for v in range(256))


def _near(ink, w, h, x, y, value):
    """Whether a pixel within one pixel of (x, y) of the ink map is value."""
    for yy in (y - 1, y, y + 1):
        if 0 <= yy < h:
            base = yy * w
            for xx in (x - 1, x, x + 1):
                if 0 <= xx < w and ink[base + xx] == value:
                    return True
    return False


def _grey_row_rgb(row, table):
    g = row.translate(table)
    out = bytearray(3 * len(g))
    out[0::3] = g
    out[1::3] = g
    out[2::3] = g
    return out


_FADE = bytes(255 - (255 - v) // 3 for v in range(256))


def compare(reference, actual):
    """(differing pixels, pixels allowed to differ, colour difference Image).

    The difference image (made only when the pages do not match) shows the
    darker of the two pages faded to light grey, pixels darker in the actual
    page in red and pixels darker in the reference in blue.  Images of
    different sizes differ everywhere and get no difference image."""
    rink = reference.pixels.translate(_INK)
    aink = actual.pixels.translate(_INK)
    allowed = max(MIN_ALLOWED, int(rink.count(1) * INK_SHARE))
    if (reference.width, reference.height) != (actual.width, actual.height):
        return reference.width * reference.height, allowed, None
    if rink == aink:
        return 0, allowed, None
    w, h = reference.width, reference.height
    rp, ap = reference.pixels, actual.pixels
    marked = []  # (offset, actual darker) of every differing pixel
    for y in range(h):
        base = y * w
        if rink[base:base + w] == aink[base:base + w]:
            continue
        for x in range(w):
            r, a = rink[base + x], aink[base + x]
            if r != a and (not _near(aink, w, h, x, y, r) or not _near(rink, w, h, x, y, a)):
                marked.append((base + x, a > r))
    if len(marked) <= allowed:
        return len(marked), allowed, None
    darker = bytes(min(r, a) for r, a in zip(rp, ap))
    diff = bytearray()
    for y in range(h):
        diff += _grey_row_rgb(darker[y * w:(y + 1) * w], _FADE)
    for offset, actual_darker in marked:
        diff[3 * offset:3 * offset + 3] = b"\xd0\x00\x00" if actual_darker else b"\x00\x40\xe0"
    return len(marked), allowed, Image(w, h, diff, 3)


def reference_names(base):
    """{page number: reference image path} for a case's <base>.png and
    <base>.N.png files."""
    refs = {}
    if os.path.exists(base + ".png"):
        refs[1] = base + ".png"
    folder, stem = os.path.split(base)
    pattern = re.compile(re.escape(stem) + r"\.(\d+)\.png$")
    for f in sorted(os.listdir(folder or ".")):
        m = pattern.match(f)
        if m and int(m.group(1)) >= 1:
            refs.setdefault(int(m.group(1)), os.path.join(folder, f))
    return refs
