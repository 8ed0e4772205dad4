#!/usr/bin/env python3
"""Sharpen Corners: contorneum sharpen on the selected paths."""

from contorneum_inkscape import ToolEffect


class SharpenCorners(ToolEffect):
    command = "sharpen"

    def add_arguments(self, pars):
        pars.add_argument("--tolerance", type=float, default=1.5)
        pars.add_argument("--min_angle", type=float, default=20.0)

    def tool_arguments(self):
        return ["--tolerance", repr(self.options.tolerance), "--min-angle", repr(self.options.min_angle)]


if __name__ == "__main__":
    SharpenCorners().run()
