"""What the Contorneum extensions share: finding the contorneum command,
running it, and carrying its results into the Inkscape document.

The extensions only translate. Every result is the command line's own, so
Inkscape and `contorneum` never disagree; a failure reaches Inkscape's error
dialog as the command's message.
"""

import base64
import copy
import os
import shutil
import subprocess
import urllib.parse
import urllib.request

import inkex
from lxml import etree
from inkex.transforms import Transform

# Tests and unusual setups name the executable here.
EXECUTABLE_VARIABLE = "CONTORNEUM_EXECUTABLE"
# `contorneum install-inkscape-extensions` writes its own path into this file
# beside the scripts.
RECORDED_EXECUTABLE_FILE = "contorneum-executable.txt"

SVG = "http://www.w3.org/2000/svg"
XLINK = "http://www.w3.org/1999/xlink"
SODIPODI = "http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd"
INKSCAPE = "http://www.inkscape.org/namespaces/inkscape"
CONTORNEUM = "urn:contorneum:svg:1"

# Attributes set by the scripts carry the prefixes Inkscape and the command
# read them by, not lxml's ns0.
for _prefix, _uri in (("sodipodi", SODIPODI), ("inkscape", INKSCAPE), ("contorneum", CONTORNEUM)):
    etree.register_namespace(_prefix, _uri)

# The elements the correction tools read as paths.
SHAPE_TAGS = {"path", "rect", "circle", "ellipse", "line", "polyline", "polygon"}
# What a shape says in its own attributes that a path says in d.
SHAPE_GEOMETRY = ("x", "y", "width", "height", "rx", "ry", "cx", "cy", "r", "points", "x1", "y1", "x2", "y2")
# What a tool may change on a path; everything else stays the document's.
PATH_GEOMETRY = ("d", "{%s}nodetypes" % SODIPODI, "transform")


def local_name(element):
    tag = element.tag
    if not isinstance(tag, str):
        return ""  # a comment or processing instruction
    return tag.rpartition("}")[2]


def _usable(path):
    return bool(path) and os.path.isfile(path) and os.access(path, os.X_OK)


def find_executable():
    """The contorneum command: the one the environment names, the one the
    installer recorded, the one beside this file, or the one on PATH."""
    named = os.environ.get(EXECUTABLE_VARIABLE)
    if named:
        if not _usable(named):
            raise inkex.AbortExtension(
                "%s names %s, which is not an executable file." % (EXECUTABLE_VARIABLE, named))
        return named
    here = os.path.dirname(os.path.abspath(__file__))
    recorded_file = os.path.join(here, RECORDED_EXECUTABLE_FILE)
    if os.path.isfile(recorded_file):
        with open(recorded_file, encoding="utf-8") as recorded:
            path = recorded.readline().strip()
        if _usable(path):
            return path
    beside = os.path.join(here, "contorneum")
    if _usable(beside):
        return beside
    on_path = shutil.which("contorneum")
    if on_path:
        return on_path
    raise inkex.AbortExtension(
        "Cannot find the contorneum command. Install the extensions with "
        "'contorneum install-inkscape-extensions', put contorneum on PATH, "
        "or name it in %s." % EXECUTABLE_VARIABLE)


def run_contorneum(arguments, stdin=b""):
    """Runs contorneum with this argument list (never through a shell) and
    returns its standard output; a failure becomes Inkscape's error dialog
    with the command's own message."""
    command = [find_executable()] + list(arguments)
    try:
        completed = subprocess.run(command, input=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                   check=False)
    except OSError as error:
        raise inkex.AbortExtension("Cannot run %s: %s" % (command[0], error))
    if completed.returncode != 0:
        # The pointer to --help is for a terminal, not for a dialog.
        message = "\n".join(line for line in completed.stderr.decode("utf-8", "replace").splitlines()
                            if not line.startswith("Run 'contorneum")).strip()
        raise inkex.AbortExtension(
            message or "contorneum %s failed (exit code %d)." % (arguments[0], completed.returncode))
    return completed.stdout


def parse_svg(data):
    parser = etree.XMLParser(huge_tree=True, remove_blank_text=False)
    return etree.fromstring(data, parser)


def strip_contorneum_attributes(element):
    """The command's own bookkeeping (selection, tags) stays out of Inkscape's
    document."""
    for node in element.iter():
        if not isinstance(node.tag, str):
            continue
        for name in [n for n in node.attrib if n.startswith("{%s}" % CONTORNEUM)]:
            del node.attrib[name]


# --- Images ------------------------------------------------------------------


def image_href(image):
    return image.get("{%s}href" % XLINK) or image.get("href") or ""


def image_bytes(extension, image):
    """The encoded image an <image> shows: its data URI's bytes, or the linked
    file's."""
    href = image_href(image)
    if not href:
        raise inkex.AbortExtension("The image %s links to nothing." % image.get("id"))
    if href.startswith("data:"):
        header, _, payload = href.partition(",")
        if header.endswith(";base64"):
            try:
                return base64.b64decode("".join(payload.split()), validate=False)
            except ValueError:
                raise inkex.AbortExtension("The image %s holds damaged base64 data." % image.get("id"))
        return urllib.parse.unquote_to_bytes(payload)
    path = href
    if href.startswith("file:"):
        path = urllib.request.url2pathname(urllib.parse.urlparse(href).path)
    path = extension.absolute_href(path)
    try:
        with open(path, "rb") as linked:
            return linked.read()
    except OSError as error:
        raise inkex.AbortExtension("Cannot read the image %s linked from %s: %s"
                                   % (path, image.get("id"), error.strerror))


def selected_images(extension, what):
    images = [element for element in extension.svg.selection.values() if local_name(element) == "image"]
    if not images:
        raise inkex.AbortExtension("Select an image to %s." % what)
    return images


def length(text, default):
    if text is None or text.strip() == "":
        return default
    try:
        return float(text)
    except ValueError:
        return inkex.units.convert_unit(text, "px")


def rendered_rectangle(image, intrinsic_width, intrinsic_height):
    """Where the image's pixels land in its own coordinates: its x, y, width
    and height fitted by preserveAspectRatio around the intrinsic size."""
    x = length(image.get("x"), 0.0)
    y = length(image.get("y"), 0.0)
    width = length(image.get("width"), intrinsic_width)
    height = length(image.get("height"), intrinsic_height)
    aspect = (image.get("preserveAspectRatio") or "xMidYMid meet").split()
    align = aspect[0] if aspect else "xMidYMid"
    if align == "defer" and len(aspect) > 1:
        aspect = aspect[1:]
        align = aspect[0]
    if align == "none" or intrinsic_width <= 0 or intrinsic_height <= 0:
        return x, y, width, height
    fit = min if (len(aspect) < 2 or aspect[1] != "slice") else max
    scale = fit(width / intrinsic_width, height / intrinsic_height)
    shown_width = intrinsic_width * scale
    shown_height = intrinsic_height * scale
    weights = {"Min": 0.0, "Mid": 0.5, "Max": 1.0}
    x += (width - shown_width) * weights.get(align[1:4], 0.5)
    y += (height - shown_height) * weights.get(align[5:8], 0.5)
    return x, y, shown_width, shown_height


def composed_transform(element, stop):
    """The transform from element's content to stop's coordinates (stop
    itself excluded)."""
    transform = Transform()
    node = element
    while node is not None and node is not stop:
        transform = Transform(node.attrib.get("transform")) @ transform
        node = node.getparent()
    return transform


# --- Correction tools ----------------------------------------------------------


class ToolEffect(inkex.EffectExtension):
    """A correction tool on the selected paths, or on the whole document
    when nothing is selected: the document goes to `contorneum COMMAND`
    whole, with --select for the selection, and only what the tool changed
    comes back: the geometry of the paths it touched."""

    command = ""

    def tool_arguments(self):
        """The tool's settings as command-line options."""
        return []

    def scope_ids(self):
        """The ids the tool works on; none: the whole document."""
        return self.options.ids

    def mark_sent_document(self, pairs):
        """A chance to mark the copy that is sent (pairs of original and sent
        elements) before it goes."""

    def effect(self):
        original_root = self.document.getroot()
        sent = copy.deepcopy(original_root)
        pairs = list(zip(original_root.iter(), sent.iter()))
        # Every shape gets an id in the copy, so that its result can be found
        # whatever the document's own ids.
        taken = {node.get("id") for _, node in pairs if isinstance(node.tag, str) and node.get("id")}
        counter = 0
        for _, node in pairs:
            if local_name(node) in SHAPE_TAGS and not node.get("id"):
                counter += 1
                while "contorneum-shape-%d" % counter in taken:
                    counter += 1
                node.set("id", "contorneum-shape-%d" % counter)
        self.mark_sent_document(pairs)

        arguments = [self.command, "-", "-o", "-"] + self.tool_arguments()
        if self.scope_ids():
            arguments += ["--select", ",".join(self.scope_ids())]
        result = parse_svg(run_contorneum(arguments, etree.tostring(sent)))

        by_id = {node.get("id"): node for node in result.iter() if isinstance(node.tag, str) and node.get("id")}
        for original, sent_node in pairs:
            if local_name(sent_node) not in SHAPE_TAGS:
                continue
            corrected = by_id.get(sent_node.get("id"))
            if corrected is None:
                # The tool removed the whole path.
                parent = original.getparent()
                if parent is not None:
                    parent.remove(original)
                continue
            self.carry_geometry(original, sent_node, corrected)

    @staticmethod
    def carry_geometry(original, sent_node, corrected):
        if local_name(corrected) != local_name(sent_node):
            # A shape the tool reshaped comes back as a path.
            original.tag = corrected.tag
            for name in SHAPE_GEOMETRY:
                original.attrib.pop(name, None)
        for name in PATH_GEOMETRY:
            # attrib, not get(): inkex rewrites a transform it is asked for.
            value = corrected.attrib.get(name)
            if value == sent_node.attrib.get(name):
                continue
            if value is None:
                original.attrib.pop(name, None)
            else:
                original.set(name, value)
