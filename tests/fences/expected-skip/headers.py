"""Groups in compound statement headers: parameters, decorators, with, if."""

import functools


def connect(
    host: str = "localhost",
    port_name: str = "http",
    retries: int = 3,
):
    return host, port_name, retries


class Client:
    @functools.lru_cache(maxsize=None)
    def fetch(
        self,
        path: str = "/",
        timeout_s: float = 1.5,
    ):
        return path, timeout_s


def copy(source_path, target):
    with (
        open(source_path, "r") as src,  # read
        open(target, "w") as dst,  # write
    ):
        dst.write(src.read())


def resolve(
    host: str,
    port_name: str,
):

    host_name = host.lower()
    port_number = lookup(port_name)
    return host_name, port_number
