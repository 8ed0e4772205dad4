#!/usr/bin/env python3
"""Smooth Points: contorneum smooth on the selected paths."""

from contorneum_inkscape import ToolEffect


class SmoothPoints(ToolEffect):
    command = "smooth"

    def add_arguments(self, pars):
        pars.add_argument("--max_angle", type=float, default=10.0)

    def tool_arguments(self):
        return ["--max-angle", repr(self.options.max_angle)]


if __name__ == "__main__":
    SmoothPoints().run()
