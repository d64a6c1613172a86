"""Groups in compound statement headers: parameters, decorators, with, if."""

import functools


def connect(
    host: str = "localhost",
    port_name: str = "http",
    retries: int = 3,
):
    return host, port_name, retries


class Client:
    #             fmt: off
    @functools.lru_cache(maxsize=None)
    def fetch(
        self,
        path:      str = "/",
        timeout_s: float = 1.5,
    ):
    #             fmt: on
        return path, timeout_s


def copy(source_path, target):
    #             fmt: off
    with (
        open(source_path, "r") as src,  # read
        open(target, "w") as dst,       # write
    ):
    #             fmt: on
        dst.write(src.read())


#             fmt: off
def resolve(
    host:      str,
    port_name: str,
):
#             fmt: on

    host_name = host.lower()
    port_number = lookup(port_name)
    return host_name, port_number
