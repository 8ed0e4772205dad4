"""The Inkscape extensions, run as Inkscape runs them, against the command
line they translate for.

Each script runs with Inkscape's extensions folder on PYTHONPATH, the
selection as --id= arguments, the dialog's parameters, the document as a
file argument, the result on standard output. Its result must equal what
`contorneum` gives for the same input and settings, leave everything else as
it was, and open in Inkscape.
"""

import base64
import difflib
import glob
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

from lxml import etree

CONTORNEUM = os.environ["CONTORNEUM_EXECUTABLE"]
EXTENSIONS = os.environ["CONTORNEUM_EXTENSIONS_SOURCE"]
INKSCAPE = os.environ.get("CONTORNEUM_INKSCAPE", "inkscape")
XMLLINT = os.environ.get("CONTORNEUM_XMLLINT", "xmllint")
INKEX = os.environ.get("CONTORNEUM_INKEX", "/usr/share/inkscape/extensions")
SCHEMA = os.path.join(INKEX, "inkscape.extension.rng")
EXAMPLES = os.environ.get("CONTORNEUM_INKSCAPE_EXAMPLES", "/usr/share/inkscape/examples")
CORPUS = os.environ.get("CONTORNEUM_CORPUS", "")

SVG = "http://www.w3.org/2000/svg"
XLINK = "http://www.w3.org/1999/xlink"
INKSCAPE_NS = "http://www.inkscape.org/namespaces/inkscape"
SHAPES = {"path", "rect", "circle", "ellipse", "line", "polyline", "polygon"}
GEOMETRY = {"d", "{http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd}nodetypes", "transform", "x", "y", "width",
            "height", "rx", "ry", "cx", "cy", "r", "points", "x1", "y1", "x2", "y2"}

# Each correction tool: its script, its command, and one setting of its
# dialog beside the same setting on the command line.
TOOLS = [
    ("contorneum_simplify.py", "simplify", ["--tolerance=0.15"], ["--tolerance", "0.15"]),
    ("contorneum_smooth.py", "smooth", ["--max_angle=10"], ["--max-angle", "10"]),
    ("contorneum_sharpen.py", "sharpen", ["--tolerance=1.5", "--min_angle=20"],
     ["--tolerance", "1.5", "--min-angle", "20"]),
    ("contorneum_align.py", "align", ["--tolerance=1.5", "--use_reference_angle=true", "--reference_angle=0"],
     ["--tolerance", "1.5", "--angle", "0"]),
    ("contorneum_simplify.py", "simplify", ["--tolerance=2.5"], ["--tolerance", "2.5"]),
]


def local(node):
    return node.tag.rpartition("}")[2] if isinstance(node.tag, str) else ""


def elements(root):
    return [node for node in root.iter() if isinstance(node.tag, str)]


def environment(**extra):
    env = dict(os.environ)
    env["PYTHONPATH"] = os.pathsep.join([EXTENSIONS, INKEX])
    env.update(extra)
    return env


def run_extension(script, arguments, document, env=None, folder=EXTENSIONS):
    """The script as Inkscape runs it; returns the resulting document (the
    input when the extension left it unchanged) or raises on failure."""
    completed = subprocess.run([sys.executable, os.path.join(folder, script)] + arguments + [document],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env or environment())
    if completed.returncode != 0:
        raise AssertionError("%s failed: %s" % (script, completed.stderr.decode()))
    if not completed.stdout.strip():
        with open(document, "rb") as unchanged:
            return unchanged.read()
    return completed.stdout


def run_contorneum(arguments, stdin=None):
    completed = subprocess.run([CONTORNEUM] + arguments, input=stdin, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
    if completed.returncode != 0:
        raise AssertionError("contorneum %s failed: %s" % (" ".join(arguments), completed.stderr.decode()))
    return completed.stdout


def parse(data):
    return etree.fromstring(data, etree.XMLParser(huge_tree=True))


def png(width, height, pixel):
    """An 8-bit RGB PNG whose pixel(x, y) gives (r, g, b)."""
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def read_png_darkness(data):
    """Which pixels of an 8-bit RGBA or RGB PNG (Inkscape's export) are dark."""
    width, height, depth, colour = struct.unpack(">IIBB", data[16:26])
    assert depth == 8 and colour in (2, 6), "unexpected PNG %d/%d" % (depth, colour)
    channels = 4 if colour == 6 else 3
    idat = b""
    at = 8
    while at < len(data):
        length, = struct.unpack(">I", data[at:at + 4])
        if data[at + 4:at + 8] == b"IDAT":
            idat += data[at + 8:at + 8 + length]
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    previous = bytearray(stride)
    dark = []
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = row[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                row[i] = (row[i] + left) & 255
            elif kind == 2:
                row[i] = (row[i] + up) & 255
            elif kind == 3:
                row[i] = (row[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                row[i] = (row[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        dark.append([row[x * channels] + row[x * channels + 1] + row[x * channels + 2] < 3 * 128
                     for x in range(width)])
        previous = row
    return dark


def export_png(svg_files, folder):
    """Inkscape opens and renders each file (one process for all); returns
    the PNG paths."""
    subprocess.run([INKSCAPE, "--export-type=png", "--export-area-page", "--export-background=white",
                    "--export-background-opacity=1"] + svg_files, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, cwd=folder, env=dict(os.environ, HOME=folder))
    pngs = [os.path.splitext(f)[0] + ".png" for f in svg_files]
    for path in pngs:
        assert os.path.getsize(path) > 0, path + " was not exported"
    return pngs


def corpus_or_drawn(prefix, drawn):
    if CORPUS:
        found = sorted(glob.glob(os.path.join(CORPUS, prefix + "*.png")))
        if found:
            with open(found[0], "rb") as page:
                return page.read()
    return drawn


def scan_png():
    """An embedded scan: a black & white page of the corpus, or a drawn one."""
    if CORPUS:
        pages = sorted(glob.glob(os.path.join(CORPUS, "bw_*.png")))
        if pages:
            with open(pages[0], "rb") as page:
                return page.read()
    return png(96, 64, lambda x, y: (0, 0, 0) if (20 < x < 70 and 15 < y < 50 and not 35 < x < 50) else
               (255, 255, 255))


def example_drawings():
    return sorted(glob.glob(os.path.join(EXAMPLES, "*.svg")))


class Scratch(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="contorneum-inkscape-")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def write(self, name, data):
        path = os.path.join(self.folder, name)
        with open(path, "wb" if isinstance(data, bytes) else "w") as out:
            out.write(data)
        return path


class DescriptionTest(unittest.TestCase):
    def test_every_description_validates_against_inkscapes_schema_and_names_its_script(self):
        descriptions = sorted(glob.glob(os.path.join(EXTENSIONS, "*.inx")))
        self.assertEqual(len(descriptions), 7)
        ids = set()
        for description in descriptions:
            with self.subTest(description=os.path.basename(description)):
                checked = subprocess.run([XMLLINT, "--noout", "--relaxng", SCHEMA, description],
                                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
                self.assertEqual(checked.returncode, 0, checked.stdout.decode())
                root = etree.parse(description).getroot()
                ns = {"i": "http://www.inkscape.org/namespace/inkscape/extension"}
                script = root.findtext("i:script/i:command", namespaces=ns)
                self.assertTrue(os.path.isfile(os.path.join(EXTENSIONS, script)), script)
                self.assertEqual(root.find("i:effect/i:effects-menu/i:submenu", ns).get("name"), "Contorneum")
                ids.add(root.findtext("i:id", namespaces=ns))
        self.assertEqual(len(ids), len(descriptions), "ids must be distinct")


class CorrectionToolTest(Scratch):
    """Each tool over Inkscape's example drawings, whole and on a selection."""

    def check_against_command(self, document, tool, ids):
        script, command, dialog, cli = tool
        selection = ["--id=" + i for i in ids]
        result = parse(run_extension(script, selection + dialog, document))
        select = ["--select", ",".join(ids)] if ids else []
        expected = parse(run_contorneum([command, document, "-o", "-"] + cli + select))
        original = etree.parse(document).getroot()

        before, after, reference = elements(original), elements(result), elements(expected)
        # The command may drop nothing but whole paths; neither may the script.
        self.assertEqual([n.get("id") for n in after if n.get("id")],
                         [n.get("id") for n in reference if n.get("id")])
        self.assertEqual(len(after), len(reference))
        if len(before) != len(after):
            before = self.without_removed_paths(before, after)
        touched = 0
        for old, new, wanted in zip(before, after, reference):
            if local(new) in SHAPES and new.get("d") != old.get("d"):
                touched += 1
                self.assertEqual(new.get("d"), wanted.get("d"), "path %s" % new.get("id"))
                # A touched path keeps its own style, ids and other attributes.
                self.assertEqual({k: v for k, v in new.attrib.items() if k not in GEOMETRY},
                                 {k: v for k, v in old.attrib.items() if k not in GEOMETRY})
            else:
                self.assertEqual(new.tag, old.tag)
                self.assertEqual(dict(new.attrib), dict(old.attrib), "element %s" % old.get("id"))
                self.assertEqual(new.text, old.text)
                if local(wanted) in SHAPES:
                    self.assertEqual(wanted.get("d"), old.get("d"), "the command touched %s" % old.get("id"))
        return result, touched

    def without_removed_paths(self, before, after):
        """before less the paths the tool removed, found by their keys."""
        def key(node):
            return local(node), node.get("id"), tuple(sorted((k, v) for k, v in node.attrib.items()
                                                           if k not in GEOMETRY))
        matcher = difflib.SequenceMatcher(None, [key(n) for n in before], [key(n) for n in after], autojunk=False)
        kept = []
        for operation, start, end, _, _ in matcher.get_opcodes():
            if operation == "delete":
                self.assertTrue(all(local(n) in SHAPES for n in before[start:end]), "only paths may go")
            else:
                kept.extend(before[start:end])
        return kept

    def test_tools_on_example_drawings_match_the_command_and_touch_nothing_else(self):
        drawings = example_drawings()
        if not drawings:
            self.skipTest("no example drawings in " + EXAMPLES)
        outputs = []
        touched_somewhere = 0
        for index, drawing in enumerate(drawings):
            # Every drawing through one tool, the tools in turn.
            tool = TOOLS[index % len(TOOLS)]
            with self.subTest(drawing=os.path.basename(drawing), tool=tool[1]):
                result, touched = self.check_against_command(drawing, tool, [])
                touched_somewhere += touched
                output = self.write("%02d-%s.svg" % (index, tool[1]), etree.tostring(result))
                # Filters and blends take Inkscape seconds each to render; the
                # paths are what changed.
                if touched and b"<filter" not in open(drawing, "rb").read():
                    outputs.append(output)
        self.assertGreater(touched_somewhere, 0)
        export_png(outputs[:8], self.folder)

    def test_a_selection_is_all_that_changes(self):
        drawing = os.path.join(EXAMPLES, "markers.svg")
        if not os.path.isfile(drawing):
            self.skipTest("no markers.svg in " + EXAMPLES)
        paths = [n.get("id") for n in elements(etree.parse(drawing).getroot())
                 if local(n) == "path" and n.get("id") and not any(local(a) == "defs" for a in n.iterancestors())]
        for tool in TOOLS[:3]:
            with self.subTest(tool=tool[1]):
                result, _ = self.check_against_command(drawing, tool, paths[:2])
                changed = {n.get("id") for n, o in zip(elements(result), elements(etree.parse(drawing).getroot()))
                           if n.get("d") != o.get("d")}
                self.assertLessEqual(changed, set(paths[:2]))

    def test_shapes_without_ids_come_back_as_paths_in_place(self):
        document = self.write("shapes.svg", """<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">
  <rect x="10" y="10" width="30" height="20" rx="5" style="fill:red" class="keep"/>
  <path d="M 50 10 L 60 10.01 L 70 10 L 80 10.02 L 80 40 Z"/>
  <path id="own" d="M 50 50 L 60 50.01 L 70 50 L 80 50.02 L 80 80 L 50 80 Z" style="fill:blue"/>
</svg>""")
        result, touched = self.check_against_command(document, TOOLS[0], [])
        self.assertEqual(touched, 3)
        rect = result[0]
        self.assertEqual((local(rect), rect.get("style"), rect.get("class"), rect.get("id")),
                         ("path", "fill:red", "keep", None))
        self.assertNotIn("x", rect.attrib)

    def test_right_drawing_turns_by_the_selected_nodes(self):
        document = self.write("right.svg", """<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">
  <path id="p" d="M 10 10 L 50 12 L 50 50 L 10 50 Z" style="fill:blue"/>
  <path id="q" d="M 10 60 L 50 60 L 50 70 L 10 60 Z"/>
</svg>""")
        result = parse(run_extension("contorneum_right.py",
                                     ["--id=p", "--selected-nodes=p:0:0", "--selected-nodes=p:0:1"], document))
        marked = document.replace(".svg", "-marked.svg")
        with open(marked, "w") as out:
            out.write(open(document).read().replace(
                'id="p"', 'xmlns:contorneum="urn:contorneum:svg:1" contorneum:selected="true" '
                          'contorneum:anchors="1 1 0 0" id="p"'))
        expected = parse(run_contorneum(["right", marked, "-o", "-"]))
        for node_id in ("p", "q"):
            self.assertEqual(result.find(".//*[@id='%s']" % node_id).get("d"),
                             expected.find(".//*[@id='%s']" % node_id).get("d"))
        first_edge = result.find(".//*[@id='p']").get("d")
        self.assertNotEqual(first_edge, "M 10 10 L 50 12 L 50 50 L 10 50 Z")

    def test_the_commands_message_is_the_error(self):
        document = self.write("empty.svg", '<svg xmlns="http://www.w3.org/2000/svg"><path id="p" d="M0 0L1 1"/></svg>')
        completed = subprocess.run([sys.executable, os.path.join(EXTENSIONS, "contorneum_simplify.py"), "--id=nosuch",
                                    document], stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=environment())
        self.assertNotEqual(completed.returncode, 0)
        self.assertIn("--select", completed.stderr.decode())
        self.assertIn("nosuch", completed.stderr.decode())


class VectorizeTest(Scratch):
    def document(self, href, transform, aspect="none"):
        return self.write("scan.svg", """<svg xmlns="http://www.w3.org/2000/svg"
     xmlns:xlink="http://www.w3.org/1999/xlink" width="400" height="300" viewBox="0 0 400 300">
  <g id="layer1">
    <rect id="below" width="10" height="10" fill="#888"/>
    <image id="scan" x="60" y="40" width="240" height="200" preserveAspectRatio="%s" transform="%s"
           xlink:href="%s"/>
    <rect id="above" x="390" y="290" width="10" height="10" fill="#888"/>
  </g>
</svg>""" % (aspect, transform, href))

    # Each case: the image's transform and preserveAspectRatio, the method.
    CASES = [
        ("", "none", "bw", []),
        ("rotate(25 180 140) scale(0.9)", "xMidYMid meet", "bw", []),
        ("translate(-20 10) rotate(-40 180 140)", "xMinYMax meet", "colors", ["--colors=3"]),
        ("matrix(0.8 0.3 -0.2 1.1 30 -20)", "none", "mask", []),
    ]

    def test_the_art_lies_over_the_pixels_it_came_from(self):
        scan = scan_png()
        embedded = "data:image/png;base64," + base64.b64encode(scan).decode()
        renders = []
        for index, (transform, aspect, method, extra) in enumerate(self.CASES):
            with self.subTest(transform=transform, method=method):
                document = self.document(embedded, transform, aspect)
                dialog = ["--id=scan", "--method=" + method, "--tolerance=1.5", "--ignore_dust=8", "--nested=trap",
                          "--include_white=false", "--colors=0", "--palette="] + extra
                result = parse(run_extension("contorneum_vectorize.py", dialog, document))
                layer = result.find("{%s}g" % SVG)
                original_layer = etree.parse(document).getroot().find("{%s}g" % SVG)
                self.assertEqual([n.get("id") for n in layer][:2] + [n.get("id") for n in layer][3:],
                                 ["below", "scan", "above"])
                for kept in ("below", "scan", "above"):
                    self.assertEqual(dict(layer.find("*[@id='%s']" % kept).attrib),
                                     dict(original_layer.find("*[@id='%s']" % kept).attrib))
                group = layer[2]
                self.assertEqual(local(group), "g")
                cli = ["vectorize", "-", "-o", "-", "--method", method, "--tolerance", "1.5", "--ignore-dust", "8",
                       "--nested", "trap"] + (["--colors", "3"] if extra else [])
                expected = parse(run_contorneum(cli, scan))
                self.assertEqual([p.get("d") for p in group.iter("{%s}path" % SVG)],
                                 [p.get("d") for p in expected.iter("{%s}path" % SVG)
                                  if local(p.getparent()) != "clipPath"])
                if method == "mask":
                    clipped = group.find(".//{%s}image" % SVG)
                    self.assertEqual(clipped.get("{%s}href" % XLINK), embedded)
                    clip_id = clipped.getparent().get("clip-path")[5:-1]
                    self.assertEqual(len(result.findall(".//{%s}clipPath[@id='%s']" % (SVG, clip_id))), 1)
                    continue
                # The image alone and the art alone, rendered by Inkscape.
                image_only = etree.fromstring(etree.tostring(result))
                image_layer = image_only.find("{%s}g" % SVG)
                image_layer.remove(image_layer[2])
                art_only = etree.fromstring(etree.tostring(result))
                art_layer = art_only.find("{%s}g" % SVG)
                art_layer.remove(art_layer[1])
                renders.append((self.write("%d-image.svg" % index, etree.tostring(image_only)),
                                self.write("%d-art.svg" % index, etree.tostring(art_only))))
        pngs = export_png([name for pair in renders for name in pair], self.folder)
        for index in range(len(renders)):
            with self.subTest(render=index):
                image, art = read_png_darkness(open(pngs[2 * index], "rb").read()), \
                    read_png_darkness(open(pngs[2 * index + 1], "rb").read())
                both = sum(a and b for ra, rb in zip(image, art) for a, b in zip(ra, rb))
                either = sum(a or b for ra, rb in zip(image, art) for a, b in zip(ra, rb))
                self.assertGreater(either, 500)
                self.assertGreater(both / either, 0.85)

    def test_a_linked_image_is_read_from_beside_the_document(self):
        self.write("scan.png", scan_png())
        document = self.document("scan.png", "scale(0.5)")
        result = parse(run_extension("contorneum_vectorize.py", ["--id=scan"], document,
                                     env=environment(DOCUMENT_PATH=document)))
        self.assertEqual(len(list(result.find("{%s}g" % SVG))), 4)
        self.assertEqual(result.find(".//*[@id='scan']").get("{%s}href" % XLINK), "scan.png")


class ExtractColorsTest(Scratch):
    def test_the_colours_become_document_swatches_and_a_gimp_palette(self):
        scan = corpus_or_drawn("col_clip_card", png(60, 40, lambda x, y: (200, 30, 30) if x < 20 else
                                                    (30, 30, 200) if x < 40 else (250, 250, 250)))
        document = self.write("colours.svg", """<svg xmlns="http://www.w3.org/2000/svg"
     xmlns:xlink="http://www.w3.org/1999/xlink" width="100" height="100">
  <image id="scan" width="60" height="40" preserveAspectRatio="none" xlink:href="data:image/png;base64,%s"/>
</svg>""" % base64.b64encode(scan).decode())
        palette = os.path.join(self.folder, "colours.gpl")
        result = parse(run_extension("contorneum_extract_colors.py",
                                     ["--id=scan", "--colors=3", "--mask=false", "--palette_file=" + palette], document))
        listed = run_contorneum(["extract-colors", "-", "--colors", "3"], scan).decode().split("\n")
        wanted = [(line.rsplit(" ", 1)[0], line.rsplit(" ", 1)[1]) for line in listed if line.strip()]
        swatches = [(s.get("{%s}label" % INKSCAPE_NS), s[0].get("style").split(";")[0].split(":")[1])
                    for s in result.iter("{%s}linearGradient" % SVG) if s.get("{%s}swatch" % INKSCAPE_NS) == "solid"]
        self.assertEqual(swatches, wanted)
        self.assertEqual(len(swatches), 3)
        self.assertEqual(open(palette, "rb").read(),
                         run_contorneum(["extract-colors", "-", "--colors", "3", "-o", "-", "--format", "gpl"], scan))

    def test_an_image_of_one_colour_shows_the_plug_ins_message(self):
        scan = png(8, 8, lambda x, y: (10, 200, 10))
        document = self.write("flat.svg", """<svg xmlns="http://www.w3.org/2000/svg"
     xmlns:xlink="http://www.w3.org/1999/xlink"><image id="i" width="8" height="8"
     xlink:href="data:image/png;base64,%s"/></svg>""" % base64.b64encode(scan).decode())
        completed = subprocess.run([sys.executable, os.path.join(EXTENSIONS, "contorneum_extract_colors.py"), "--id=i",
                                    document], stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=environment())
        self.assertNotEqual(completed.returncode, 0)
        self.assertIn("cannot find two distinct colors", completed.stderr.decode())


class InstallTest(Scratch):
    def test_install_finds_the_executable_and_uninstall_leaves_nothing(self):
        home = os.path.join(self.folder, "home")
        os.mkdir(home)
        env = {k: v for k, v in os.environ.items() if k not in ("XDG_CONFIG_HOME", "CONTORNEUM_EXECUTABLE")}
        env["HOME"] = home
        for _ in range(2):  # a second install replaces the first
            subprocess.run([CONTORNEUM, "install-inkscape-extensions"], check=True, env=env, stdout=subprocess.PIPE)
        installed = os.path.join(home, ".config", "inkscape", "extensions", "contorneum")
        self.assertEqual(sorted(f for f in os.listdir(installed) if f.endswith(".inx")),
                         sorted(os.path.basename(f) for f in glob.glob(os.path.join(EXTENSIONS, "*.inx"))))

        # The installed scripts find this contorneum with nothing on PATH.
        document = self.write("p.svg", '<svg xmlns="http://www.w3.org/2000/svg">'
                                       '<path id="p" d="M 0 0 L 10 0.01 L 20 0 L 30 0.02 L 30 30 Z"/></svg>')
        env["PYTHONPATH"] = os.pathsep.join([installed, INKEX])
        env["PATH"] = "/nonexistent"
        result = parse(run_extension("contorneum_simplify.py", [], document, env=env, folder=installed))
        self.assertEqual(result[0].get("d"), parse(run_contorneum(["simplify", document, "-o", "-"]))[0].get("d"))

        del env["PYTHONPATH"]
        env["PATH"] = os.environ["PATH"]
        subprocess.run([CONTORNEUM, "install-inkscape-extensions", "--uninstall"], check=True, env=env,
                       stdout=subprocess.PIPE)
        self.assertEqual(os.listdir(home), [])

    def test_uninstall_keeps_what_it_did_not_install(self):
        config = os.path.join(self.folder, "config")
        env = dict(os.environ, XDG_CONFIG_HOME=config)
        subprocess.run([CONTORNEUM, "install-inkscape-extensions", "--user"], check=True, env=env,
                       stdout=subprocess.PIPE)
        mine = os.path.join(config, "inkscape", "extensions", "contorneum", "my-notes.txt")
        with open(mine, "w") as notes:
            notes.write("mine")
        subprocess.run([CONTORNEUM, "install-inkscape-extensions", "--uninstall"], check=True, env=env,
                       stdout=subprocess.PIPE)
        self.assertEqual(os.listdir(os.path.dirname(mine)), ["my-notes.txt"])


class InkscapeRunsTheExtensionTest(Scratch):
    """Inkscape 1.2 finds extension actions only with a display; without one
    it answers "could not find action". Xvfb gives it one."""

    def test_inkscape_runs_simplify_path_on_its_selection(self):
        xvfb = shutil.which("xvfb-run")
        if xvfb is None:
            self.skipTest("xvfb-run is not installed")
        home = os.path.join(self.folder, "home")
        os.mkdir(home)
        env = {k: v for k, v in os.environ.items() if k not in ("XDG_CONFIG_HOME", "DISPLAY")}
        env["HOME"] = home
        # Inkscape runs "python3" from PATH; inkex needs the system's.
        env["PATH"] = os.path.dirname(sys.executable) + os.pathsep + env.get("PATH", "")
        subprocess.run([CONTORNEUM, "install-inkscape-extensions"], check=True, env=env, stdout=subprocess.PIPE)
        document = self.write("shapes.svg", """<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">
  <path id="p" d="M 50 50 L 60 50.01 L 70 50 L 80 50.02 L 80 80 L 50 80 Z"/>
  <path id="q" d="M 50 10 L 60 10.01 L 70 10 L 80 10.02 L 80 40 Z"/>
</svg>""")
        output = os.path.join(self.folder, "out.svg")
        subprocess.run([xvfb, "-a", INKSCAPE, "--with-gui", "--batch-process",
                        "--actions=select-by-id:p;org.contorneum.simplify.noprefs;export-filename:%s;"
                        "export-plain-svg;export-do" % output, document],
                       check=True, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
        result = parse(open(output, "rb").read())
        expected = parse(run_contorneum(["simplify", document, "-o", "-", "--select", "p"]))
        self.assertEqual(result.find(".//*[@id='p']").get("d"), expected.find(".//*[@id='p']").get("d"))
        self.assertNotEqual(result.find(".//*[@id='p']").get("d"), "M 50 50 L 60 50.01 L 70 50 L 80 50.02 L 80 80 L 50 80 Z")
        self.assertEqual(result.find(".//*[@id='q']").get("d"), "M 50 10 L 60 10.01 L 70 10 L 80 10.02 L 80 40 Z")


if __name__ == "__main__":
    unittest.main()
