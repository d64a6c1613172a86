"""Statement-level groups: assignments in a module, a class and a function."""

import json
import os
import sys

host = "localhost"
port_name = "http"
user = "admin"


class Limits:
    width = 640
    height = 480
    max_depth = 16

    def scaled(self, factor):
        width = self.width * factor
        max_depth = self.max_depth * factor
        return width, max_depth


def paths(root):
    config = os.path.join(root, "config")
    data = os.path.join(root, "data")
    return json.dumps([config, data]), sys.argv
