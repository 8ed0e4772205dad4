#!/usr/bin/env python3
"""Align Points: contorneum align on the selected paths."""

import inkex

from contorneum_inkscape import ToolEffect


class AlignPoints(ToolEffect):
    command = "align"

    def add_arguments(self, pars):
        pars.add_argument("--tolerance", type=float, default=1.5)
        pars.add_argument("--use_reference_angle", type=inkex.Boolean, default=False)
        pars.add_argument("--reference_angle", type=float, default=0.0)

    def tool_arguments(self):
        arguments = ["--tolerance", repr(self.options.tolerance)]
        if self.options.use_reference_angle:
            arguments += ["--angle", repr(self.options.reference_angle)]
        return arguments


if __name__ == "__main__":
    AlignPoints().run()
