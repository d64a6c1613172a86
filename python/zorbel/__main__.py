"""`python -m zorbel`: the same as the `zorbel` command."""
from zorbel.cli import run

if __name__ == "__main__":
    run()
