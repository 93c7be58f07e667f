#!/usr/bin/python3
"""Writes one-page PDFs of photos drawn under a rectangular clip, as a print
to PDF draws a scanned or photographed page: the photo a point or two larger
than the page, under a clip to the page box, so the clip trims a hairline off
every edge. The photos are JPEG (DCTDecode) pictures with a photo's texture,
coloured bands along their edges (top red, bottom blue, left green, right
yellow) and a dark block near the top-left corner, so a crop taken from the
wrong side shows.

    make_clipped_photos.py OUTDIR

Writes into OUTDIR (files already present are kept):
  page-photo.pdf       a 3048 x 3942 JPEG of about 0.9 MB drawn
                       `614.09 0 0 794.20 -1.02 -1.12 cm` under `0 0 612 792 re W n`
  page-photo-1500.pdf  a 1500 x 1940 JPEG drawn 1 pt beyond a page clip
  edge-trim.pdf        a 3086 x 3060 JPEG shown 122 pt wide under a clip that
                       trims 0.1 pt off its left edge
  crop-sides.pdf       one small picture drawn four times under clips that
                       keep different parts of it (upright, mirrored, turned
                       a quarter, turned 30 degrees with the clip in the
                       picture's own axes) and once under a round clip, for
                       checking a reader's print by eye

Measure a conversion with bench/run (peak RSS, time, per format; the
outputs, whose sizes are the third figure, stay under BUILD/bench/out/):
    bench/run --corpus OUTDIR --formats docx,pptx --no-pdfminer --rounds 3 \\
              --corvala before=/path/to/old/corvala --corvala after=build/bin/corvala
or one run with /usr/bin/time -f '%M KB %e s' corvala convert OUTDIR/page-photo.pdf -f docx -o OUT
and ls -l OUT. Goal for page-photo.pdf in docx and pptx: at most 2 MB of
output and 120 MB of peak memory; page-photo-1500.pdf keeps its JPEG.
Deterministic: the same script gives the same bytes.
"""
import io
import os
import random
import sys

from PIL import Image, ImageDraw

import rawpdf


def photo(width, height, seed, quality=70):
    """JPEG bytes of a photo-like picture with marked edges."""
    rnd = random.Random(seed)
    # Soft colour blobs: a small random picture blown up.
    small = Image.new("RGB", (24, 32))
    small.putdata([(rnd.randrange(40, 230), rnd.randrange(40, 230), rnd.randrange(40, 230))
                   for _ in range(24 * 32)])
    picture = small.resize((width, height), Image.BICUBIC)
    # Grain: a seeded noise tile repeated over the picture.
    tile = Image.new("L", (256, 256))
    tile.putdata([rnd.randrange(0, 256) for _ in range(256 * 256)])
    grain = Image.new("L", (width, height))
    for y in range(0, height, 256):
        for x in range(0, width, 256):
            grain.paste(tile, (x, y))
    picture = Image.blend(picture, Image.merge("RGB", (grain, grain, grain)), 0.06)
    draw = ImageDraw.Draw(picture)
    band = max(4, min(width, height) // 30)
    draw.rectangle([0, 0, width - 1, band], fill=(220, 30, 30))                  # top
    draw.rectangle([0, height - 1 - band, width - 1, height - 1], fill=(30, 60, 220))  # bottom
    draw.rectangle([0, 0, band, height - 1], fill=(30, 190, 60))                 # left
    draw.rectangle([width - 1 - band, 0, width - 1, height - 1], fill=(240, 220, 20))  # right
    draw.rectangle([width // 8, height // 8, width // 3, height // 4], fill=(20, 20, 20))
    out = io.BytesIO()
    picture.save(out, "JPEG", quality=quality)
    return out.getvalue()


def write_pdf(path, page_size, content, images):
    """A one-page PDF drawing `content` with the JPEG images named /Im0, /Im1..."""
    objects = []

    def add(body):
        objects.append(body)
        return len(objects)

    catalog = add(None)
    pages = add(None)
    xobjects = []
    for jpeg, (w, h) in images:
        head = ("<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceRGB "
                "/BitsPerComponent 8 /Filter /DCTDecode /Length %d >>\nstream\n"
                % (w, h, len(jpeg))).encode()
        xobjects.append(add(head + jpeg + b"\nendstream"))
    stream = content.encode()
    contents = add(b"<< /Length %d >>\nstream\n" % len(stream) + stream + b"\nendstream")
    names = " ".join("/Im%d %d 0 R" % (k, n) for k, n in enumerate(xobjects))
    page = add(("<< /Type /Page /Parent %d 0 R /MediaBox [0 0 %g %g] /Contents %d 0 R "
                "/Resources << /XObject << %s >> >> >>"
                % (pages, page_size[0], page_size[1], contents, names)).encode())
    objects[catalog - 1] = ("<< /Type /Catalog /Pages %d 0 R >>" % pages).encode()
    objects[pages - 1] = ("<< /Type /Pages /Kids [%d 0 R] /Count 1 >>" % page).encode()
    rawpdf.write_objects(path, objects, binary=True, root=catalog)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)

    def make(name, page_size, content, images):
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            write_pdf(path, page_size, content, images)

    make("page-photo.pdf", (612, 792),
         "q 0 0 612 792 re W n\nq 614.09 0 0 794.20 -1.02 -1.12 cm /Im0 Do Q\nQ\n",
         [(photo(3048, 3942, 1), (3048, 3942))])
    make("page-photo-1500.pdf", (612, 792),
         "q 0 0 612 792 re W n\nq 614 0 0 794 -1 -1 cm /Im0 Do Q\nQ\n",
         [(photo(1500, 1940, 2), (1500, 1940))])
    # 122 pt wide, 3060/3086 as high; the clip starts 0.1 pt inside the left edge.
    height = 122 * 3060 / 3086
    make("edge-trim.pdf", (612, 792),
         "q 100.1 500 121.9 %.4f re W n\nq 122 0 0 %.4f 100 500 cm /Im0 Do Q\nQ\n"
         % (height, height),
         [(photo(3086, 3060, 3), (3086, 3060))])
    # Each picture 200 x 150 pt; each clip keeps the picture's right two thirds
    # and lower half as the picture stands in its own axes.
    small = photo(400, 300, 4, quality=90)
    content = [
        # Upright: keeps x 166.7..300, y 400..475.
        "q 166.67 400 133.33 75 re W n q 200 0 0 150 100 400 cm /Im0 Do Q Q",
        # Mirrored top to bottom: the picture's lower half shows at the top.
        "q 366.67 475 133.33 75 re W n q 200 0 0 -150 300 550 cm /Im0 Do Q Q",
        # Turned a quarter counter-clockwise about (250, 100), the clip in the
        # turned axes (under the same matrix).
        "q 0 1 -1 0 250 100 cm 66.67 -150 133.33 75 re W n q 200 0 0 150 0 -150 cm /Im0 Do Q Q",
        # Turned 30 degrees, the clip under the same matrix.
        "q 0.8660 0.5 -0.5 0.8660 420 60 cm 66.67 0 133.33 75 re W n "
        "q 200 0 0 150 0 0 cm /Im0 Do Q Q",
        # A round clip: not a rectangle, cut as before.
        "q 200 690 m 200 745.2 155.2 790 100 790 c 44.8 790 0 745.2 0 690 c "
        "0 634.8 44.8 590 100 590 c 155.2 590 200 634.8 200 690 c h W n "
        "q 200 0 0 150 0 615 cm /Im0 Do Q Q",
    ]
    make("crop-sides.pdf", (612, 792), "\n".join(content) + "\n", [(small, (400, 300))])


if __name__ == "__main__":
    main()
