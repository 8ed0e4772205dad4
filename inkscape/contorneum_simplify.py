#!/usr/bin/env python3
"""Simplify Path: contorneum simplify on the selected paths."""

from contorneum_inkscape import ToolEffect


class SimplifyPath(ToolEffect):
    command = "simplify"

    def add_arguments(self, pars):
        pars.add_argument("--tolerance", type=float, default=0.15)

    def tool_arguments(self):
        return ["--tolerance", repr(self.options.tolerance)]


if __name__ == "__main__":
    SimplifyPath().run()
