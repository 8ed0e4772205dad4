#!/usr/bin/env python3
"""Extract Colors: contorneum extract-colors on the selected image. The
colours become swatches of the document (Inkscape's swatches panel lists
them under the document's palette) and, if asked, a GIMP palette file."""

import re

import inkex

from contorneum_inkscape import INKSCAPE, SVG, image_bytes, run_contorneum, selected_images

# One line a colour: its name, then #rrggbb.
COLOUR_LINE = re.compile(r"^(?P<name>.*\S)\s+(?P<hex>#[0-9a-fA-F]{6})$")


class ExtractColors(inkex.EffectExtension):
    def add_arguments(self, pars):
        pars.add_argument("--tab", default="settings")
        pars.add_argument("--colors", type=int, default=0)  # 0: as many as the image holds
        pars.add_argument("--mask", type=inkex.Boolean, default=False)
        pars.add_argument("--palette_file", default="")

    def effect(self):
        image = selected_images(self, "extract its colors")[0]
        arguments = ["extract-colors", "-", "--colors", str(self.options.colors) if self.options.colors > 0 else "auto"]
        if self.options.mask:
            arguments.append("--mask")
        palette_file = self.options.palette_file.strip()
        if palette_file:
            arguments += ["-o", self.absolute_href(palette_file), "--format", "gpl"]
        listed = run_contorneum(arguments, image_bytes(self, image)).decode("utf-8", "replace")
        existing = {(swatch.get("{%s}label" % INKSCAPE), self.swatch_colour(swatch))
                    for swatch in self.svg.defs.iterchildren("{%s}linearGradient" % SVG)
                    if swatch.get("{%s}swatch" % INKSCAPE) == "solid"}
        for line in listed.splitlines():
            match = COLOUR_LINE.match(line.strip())
            if not match:
                continue
            name, colour = match.group("name"), match.group("hex").lower()
            if (name, colour) in existing:
                continue
            existing.add((name, colour))
            self.add_swatch(name, colour)

    @staticmethod
    def swatch_colour(swatch):
        for stop in swatch.iterchildren("{%s}stop" % SVG):
            return inkex.Style(stop.get("style", "")).get("stop-color", stop.get("stop-color", "")).lower()
        return ""

    def add_swatch(self, name, colour):
        # A one-stop gradient marked solid is how Inkscape keeps a document swatch.
        swatch = inkex.LinearGradient()
        swatch.set("id", self.svg.get_unique_id("swatch"))
        swatch.set("{%s}swatch" % INKSCAPE, "solid")
        swatch.set("{%s}label" % INKSCAPE, name)
        stop = inkex.Stop()
        stop.set("offset", "0")
        stop.set("style", "stop-color:%s;stop-opacity:1" % colour)
        swatch.append(stop)
        self.svg.defs.append(swatch)


if __name__ == "__main__":
    ExtractColors().run()
