#!/usr/bin/env python3
"""Right Drawing: contorneum right, turning the drawing so that the chosen
points lie on an axis. The points are the nodes selected with the node tool,
or, with none selected, those a marquee drag would take."""

import inkex

from contorneum_inkscape import CONTORNEUM, ToolEffect, local_name

ANCHOR_SELECTED = "1"
ANCHOR_UNSELECTED = "0"


def anchor_counts(path_data):
    """The anchors of each subpath as the command counts them: a closed
    subpath whose last point is back on its first has that point once."""
    counts = []
    points = []

    def finish(closed):
        if not points:
            return
        if closed and len(points) > 1 and abs(points[-1][0] - points[0][0]) < 1e-9 \
                and abs(points[-1][1] - points[0][1]) < 1e-9:
            points.pop()
        counts.append(len(points))
        points.clear()

    first = previous = None
    for segment in inkex.Path(path_data).to_absolute():
        if isinstance(segment, inkex.paths.Move):
            finish(False)
        if isinstance(segment, inkex.paths.ZoneClose):
            finish(True)
            previous = first
            continue
        end = segment.end_point(first, previous)
        if isinstance(segment, inkex.paths.Move) or not points:
            first = end
        points.append((end.x, end.y))
        previous = end
    finish(False)
    return counts


class RightDrawing(ToolEffect):
    command = "right"

    def add_arguments(self, pars):
        pars.add_argument("--marquee", default="")

    def effect(self):
        # Inkscape sends an empty --id list when only nodes are chosen.
        if not self.options.selected_nodes and not self.options.marquee.strip():
            raise inkex.AbortExtension(
                "Select the points to put on an axis with the node tool, or give a marquee "
                "X0,Y0,X1,Y1 around them.")
        super().effect()

    def scope_ids(self):
        # The node tool's selection names the line, not what turns: the
        # whole drawing does, as on the command line.
        return [] if self.options.selected_nodes else self.options.ids

    def tool_arguments(self):
        if self.options.selected_nodes:
            return []
        return ["--marquee", self.options.marquee.strip()]

    def mark_sent_document(self, pairs):
        # Node selections arrive as "id:subpath:index".
        chosen = {}
        for entry in self.options.selected_nodes:
            path_id, subpath, index = entry.rsplit(":", 2)
            chosen.setdefault(path_id, set()).add((int(subpath), int(index)))
        for _, node in pairs:
            if local_name(node) != "path" or node.get("id") not in chosen:
                continue
            states = []
            for subpath, count in enumerate(anchor_counts(node.get("d", ""))):
                states.append(" ".join(
                    ANCHOR_SELECTED if (subpath, index) in chosen[node.get("id")] else ANCHOR_UNSELECTED
                    for index in range(count)))
            node.set("{%s}selected" % CONTORNEUM, "true")
            node.set("{%s}anchors" % CONTORNEUM, ";".join(states))


if __name__ == "__main__":
    RightDrawing().run()
