"""Statement-level groups: assignments in a module, a class and a function."""

import json
import os
import sys

host      = "localhost"  # zorbel  # fmt: skip
port_name = "http"
user      = "admin"  # zorbel  # fmt: skip


class Limits:
    width     = 640  # zorbel  # fmt: skip
    height    = 480  # zorbel  # fmt: skip
    max_depth = 16

    def scaled(self, factor):
        width = self.width * factor
        max_depth = self.max_depth * factor
        return width, max_depth


def paths(root):
    config = os.path.join(root, "config")
    data = os.path.join(root, "data")
    return json.dumps([config, data]), sys.argv
