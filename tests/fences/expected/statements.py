"""Statement-level groups: assignments in a module, a class and a function."""

import json
import os
import sys

#             fmt: off
host      = "localhost"
port_name = "http"
user      = "admin"
#             fmt: on


class Limits:
    #             fmt: off
    width     = 640
    height    = 480
    max_depth = 16
    #             fmt: on

    def scaled(self, factor):
        #             fmt: off
        width     = self.width * factor
        max_depth = self.max_depth * factor
        #             fmt: on
        return width, max_depth


def paths(root):
    #             fmt: off
    config = os.path.join(root, "config")
    data   = os.path.join(root, "data")
    #             fmt: on
    return json.dumps([config, data]), sys.argv
