#!/usr/bin/env python3
"""Vectorize Raster Image: contorneum vectorize on each selected image. The
vector art comes in as one group just above the image, placed over the
image's pixels under its transform; the image stays. With Mask Path the
group holds the image clipped by the mask, as the command writes it."""

import inkex
from lxml import etree
from inkex.transforms import Transform

from contorneum_inkscape import (SVG, XLINK, composed_transform, image_bytes, image_href, length, local_name,
                                 parse_svg, rendered_rectangle, run_contorneum, selected_images,
                                 strip_contorneum_attributes)

METHODS = ("bw", "colors", "mask")
NESTED = ("trap", "overlap")
URL_ATTRIBUTES = ("clip-path", "mask", "fill", "stroke", "filter", "style", "marker-start", "marker-mid",
                  "marker-end")


class Vectorize(inkex.EffectExtension):
    def add_arguments(self, pars):
        pars.add_argument("--tab", default="settings")
        pars.add_argument("--method", choices=METHODS, default="bw")
        pars.add_argument("--tolerance", type=float, default=1.5)
        pars.add_argument("--ignore_dust", type=int, default=8)
        pars.add_argument("--nested", choices=NESTED, default="trap")
        pars.add_argument("--include_white", type=inkex.Boolean, default=False)
        pars.add_argument("--colors", type=int, default=0)  # 0: as many as the image holds
        pars.add_argument("--palette", default="")

    def command_arguments(self):
        options = self.options
        arguments = ["vectorize", "-", "-o", "-", "--keep-raster", "--method", options.method, "--tolerance",
                     repr(options.tolerance), "--ignore-dust", str(options.ignore_dust), "--nested", options.nested]
        if options.include_white:
            arguments.append("--include-white")
        if options.method == "colors":
            if options.palette.strip():
                arguments += ["--palette", self.absolute_href(options.palette.strip())]
            else:
                arguments += ["--colors", str(options.colors) if options.colors > 0 else "auto"]
        return arguments

    def effect(self):
        self.issued_ids = []
        for image in selected_images(self, "vectorize"):
            self.vectorize(image)

    def vectorize(self, image):
        result = parse_svg(run_contorneum(self.command_arguments(), image_bytes(self, image)))
        placed = next((node for node in result.iter() if local_name(node) == "image"), None)
        if placed is None:
            raise inkex.AbortExtension("contorneum vectorize gave no image to place its result by.")
        # The art the command made: what the layers hold besides the image.
        created = [child for layer in result.iter("{%s}g" % SVG)
                   if layer.get("{http://www.inkscape.org/namespaces/inkscape}groupmode") == "layer"
                   for child in layer if isinstance(child.tag, str) and child is not placed]
        if not created:
            return

        # From the command's document to the image's parent: the command's
        # image rectangle onto the pixels Inkscape shows, then the image's
        # own transform.
        width = length(placed.get("width"), 0.0)
        height = length(placed.get("height"), 0.0)
        if width <= 0 or height <= 0:
            raise inkex.AbortExtension("contorneum vectorize placed its image with no size.")
        shown_x, shown_y, shown_width, shown_height = rendered_rectangle(image, width, height)
        pixels_to_shown = (Transform(translate=(shown_x, shown_y))
                           @ Transform(scale=(shown_width / width, shown_height / height))
                           @ Transform(translate=(-length(placed.get("x"), 0.0), -length(placed.get("y"), 0.0))))
        to_parent = (Transform(image.attrib.get("transform")) @ pixels_to_shown
                     @ -composed_transform(placed, result))

        placement = to_parent @ composed_transform(created[0].getparent(), result)
        renamed = {}
        for defs in result.iter("{%s}defs" % SVG):
            for definition in list(defs):
                if isinstance(definition.tag, str):
                    self.rename_ids(definition, renamed)
                    self.svg.defs.append(definition)
        group = inkex.Group()
        group.set("id", self.unique_id("vectorized"))
        for art in created:
            self.rename_ids(art, renamed)
            group.append(art)
        group.set("transform", str(placement))
        if len(created) == 1 and local_name(created[0]) == "g" and not created[0].get("id"):
            # The command's own group is the one group; it takes the placement.
            only = created[0]
            only.set("id", group.get("id"))
            only.set("transform", str(Transform(group.get("transform")) @ Transform(only.get("transform"))))
            group = only
        for node in group.iter():
            if local_name(node) == "image":
                # The clipped copy shows the document's image as it is, linked or not.
                node.attrib.pop("href", None)
                node.set("{%s}href" % XLINK, image_href(image))
        for definition_or_art in [group] + [self.svg.getElementById(new) for new in renamed.values()]:
            if definition_or_art is not None:
                self.point_references(definition_or_art, renamed)
                strip_contorneum_attributes(definition_or_art)
                etree.cleanup_namespaces(definition_or_art)
        image.addnext(group)

    def unique_id(self, prefix):
        new_id = self.svg.get_unique_id(prefix, blacklist=self.issued_ids)
        self.issued_ids.append(new_id)
        return new_id

    def rename_ids(self, element, renamed):
        """Ids from the command's document would clash with the document's."""
        for node in element.iter():
            if isinstance(node.tag, str) and node.get("id"):
                new_id = self.unique_id(node.get("id") + "-")
                renamed[node.get("id")] = new_id
                node.set("id", new_id)

    @staticmethod
    def point_references(element, renamed):
        for node in element.iter():
            if not isinstance(node.tag, str):
                continue
            for name in URL_ATTRIBUTES:
                value = node.get(name)
                if value and "url(#" in value:
                    for old, new in renamed.items():
                        value = value.replace("url(#%s)" % old, "url(#%s)" % new)
                    node.set(name, value)
            href = node.get("{%s}href" % XLINK)
            if href and href.startswith("#") and href[1:] in renamed:
                node.set("{%s}href" % XLINK, "#" + renamed[href[1:]])


if __name__ == "__main__":
    Vectorize().run()
