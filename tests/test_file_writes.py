"""How the command writes a file: never over another's rights or edits.

A file the user could not write is refused; a replaced file keeps its mode,
owner and group; a file with other hard links, a file whose owner a new
file cannot be given, and a writable file in a read-only folder are written
in place; a file that changed after it was read is not written at all.

Ownership and permissions mean nothing to root, so those cases run the
command's entry function in a child process that has switched to an
unprivileged user (created here when missing).
"""
from __future__ import annotations

import os
import pwd
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
from pathlib import Path

import pytest

from zorbel import aligning, cli

from cli_helpers import ALIGNED, SOURCE

USER = "zorbel-writer"


@pytest.fixture(scope="session")
def writer():
    """(uid, gid) of an unprivileged user."""
    if os.geteuid() != 0:
        return os.geteuid(), os.getegid()
    try:
        entry = pwd.getpwnam(USER)
    except KeyError:
        made = subprocess.run(
            ["useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin", USER],
            capture_output=True,
            text=True,
        )
        if made.returncode != 0:
            pytest.skip(f"cannot create an unprivileged user: {made.stderr.strip()}")
        entry = pwd.getpwnam(USER)
    return entry.pw_uid, entry.pw_gid


@pytest.fixture
def folder(writer):
    """A folder the unprivileged user owns, outside root's private temp area."""
    path = Path(tempfile.mkdtemp(prefix="zorbel-writes-"))
    if os.geteuid() == 0:
        os.chown(path, *writer)
    yield path
    path.chmod(0o755)
    shutil.rmtree(path)


def run(args, cwd, user=None):
    """cli.main(args) in a child process, as `user` (uid, gid) when given;
    returns the exit code and what the command wrote."""
    out = tempfile.TemporaryFile()
    sys.stdout.flush()
    sys.stderr.flush()
    pid = os.fork()
    if pid == 0:  # pragma: no cover - the child
        code = 99
        try:
            os.dup2(out.fileno(), 1)
            os.dup2(out.fileno(), 2)
            sys.stdout = open(1, "w", closefd=False)
            sys.stderr = open(2, "w", closefd=False)
            if user is not None and os.geteuid() == 0:
                os.setgroups([])
                os.setgid(user[1])
                os.setuid(user[0])
            os.chdir(cwd)
            code = cli.main(["--workers", "1", *args])
        except BaseException as exc:  # noqa: BLE001 - reported through the code
            print(repr(exc), file=sys.stderr)
        finally:
            sys.stdout.flush()
            sys.stderr.flush()
            os._exit(code)
    _, status = os.waitpid(pid, 0)
    out.seek(0)
    return os.waitstatus_to_exitcode(status), out.read().decode()


def need_root():
    if os.geteuid() != 0:
        pytest.skip("needs root to give files to another user")


def make(path, owner, mode, text=SOURCE):
    path.write_text(text)
    if os.geteuid() == 0:
        os.chown(path, *owner)
    path.chmod(mode)
    return path


# --- rights -----------------------------------------------------------------


def test_a_file_the_user_cannot_write_is_refused(folder, writer):
    target = make(folder / "t.py", writer, 0o444)
    before = target.stat()
    code, out = run(["t.py"], folder, writer)
    assert code == 123, out
    assert "not writable" in out and "nothing written" in out
    assert target.read_text() == SOURCE
    assert target.stat().st_ino == before.st_ino
    assert sorted(p.name for p in folder.iterdir()) == ["t.py"]


@pytest.mark.parametrize("mode", [0o640, 0o604, 0o755])
def test_root_keeps_the_owner_group_and_mode(folder, writer, mode):
    need_root()
    target = make(folder / "t.py", writer, mode)
    code, out = run(["t.py"], folder)
    assert code == 0, out
    after = target.stat()
    assert target.read_text() == ALIGNED
    assert (after.st_uid, after.st_gid, stat.S_IMODE(after.st_mode)) == (*writer, mode)


@pytest.mark.parametrize(
    "arrange, note",
    [
        pytest.param("other owner", "written in place: a new file cannot be given its owner",
                     id="a file owned by another user, writable by all"),
        pytest.param("hard link", "written in place: it has 2 hard links", id="two hard links"),
        pytest.param("read-only folder", "written in place: its folder is not writable",
                     id="a writable file in a read-only folder"),
    ],
)
def test_files_that_cannot_be_replaced_as_they_were_are_written_in_place(
    folder, writer, arrange, note
):
    if arrange == "other owner":
        need_root()
        target = make(folder / "t.py", (0, 0), 0o666)
    else:
        target = make(folder / "t.py", writer, 0o644)
    other = folder / "other_name.py"
    if arrange == "hard link":
        os.link(target, other)
    before = target.stat()
    if arrange == "read-only folder":
        folder.chmod(0o555)
    try:
        code, out = run(["t.py"], folder, writer)
    finally:
        folder.chmod(0o755)
    assert code == 0, out
    assert note in out
    after = target.stat()
    assert target.read_text() == ALIGNED
    assert (after.st_ino, after.st_uid, after.st_gid, after.st_mode) == (
        before.st_ino, before.st_uid, before.st_gid, before.st_mode,
    )
    if arrange == "hard link":
        assert other.read_text() == ALIGNED
    assert not [p for p in folder.iterdir() if p.name.endswith(".tmp")]


# --- edits while aligning -----------------------------------------------------


def append_a_line(path):
    with open(path, "a") as handle:
        handle.write("z = 3\n")


def same_size_same_time(path):
    info = path.stat()
    path.write_text(SOURCE.replace("x", "y"))
    os.utime(path, ns=(info.st_atime_ns, info.st_mtime_ns))


def replaced_by_another_file(path):
    fresh = path.with_name("fresh.py")
    fresh.write_text(SOURCE)
    os.replace(fresh, path)


def truncated(path):
    path.write_text("")


@pytest.mark.parametrize(
    "edit", [append_a_line, same_size_same_time, replaced_by_another_file, truncated]
)
def test_a_file_edited_while_it_is_aligned_is_not_written(tmp_path, monkeypatch, edit):
    target = tmp_path / "t.py"
    target.write_text(SOURCE)
    real = aligning.align_source

    def align_while_someone_edits(text, **kwargs):
        edit(target)
        return real(text, **kwargs)

    monkeypatch.setattr(aligning, "align_source", align_while_someone_edits)
    code, out = run(["t.py"], tmp_path)
    assert code == 123, out
    assert "changed while it was being aligned; nothing written" in out
    expected = tmp_path / "expected.py"
    expected.write_text(SOURCE)
    edit(expected)
    assert target.read_bytes() == expected.read_bytes()
    assert not [p for p in tmp_path.iterdir() if p.name.endswith(".tmp")]


# --- names -------------------------------------------------------------------


@pytest.mark.parametrize("stem", ["a" * 250, "é" * 125], ids=["250 bytes", "non-ASCII, 250 bytes"])
def test_a_file_with_the_longest_name_is_replaced(tmp_path, stem):
    target = tmp_path / f"{stem}.py"
    target.write_text(SOURCE)
    code, out = run([target.name], tmp_path)
    assert code == 0, out
    assert target.read_text() == ALIGNED
    assert [p.name for p in tmp_path.iterdir()] == [target.name]


@pytest.fixture
def small_disk():
    """A folder on a 64 KiB file system (root only)."""
    need_root()
    path = Path(tempfile.mkdtemp(prefix="zorbel-small-"))
    mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", str(path)],
                             capture_output=True, text=True)
    if mounted.returncode != 0:
        path.rmdir()
        pytest.skip(f"cannot mount a small file system: {mounted.stderr.strip()}")
    yield path
    subprocess.run(["umount", str(path)], check=True)
    path.rmdir()


def test_a_full_disk_leaves_a_file_written_in_place_as_it_was(small_disk):
    target = small_disk / "t.py"
    target.write_text(SOURCE * 180)  # grows past its last 4 KiB page when aligned
    os.link(target, small_disk / "link.py")  # so that it is written in place
    with open(small_disk / "filler", "wb", buffering=0) as filler:
        try:
            while filler.write(b"\0" * 4096):
                pass
        except OSError:
            pass  # the disk is full
    code, out = run(["t.py"], small_disk)
    assert code == 123, out
    assert "No space left on device" in out
    assert target.read_text() == SOURCE * 180


def test_a_stop_during_a_write_in_place_leaves_no_half_written_file(tmp_path, monkeypatch):
    target = tmp_path / "t.py"
    target.write_text(SOURCE * 50)
    os.link(target, tmp_path / "link.py")  # so that it is written in place
    real_pwrite = os.pwrite

    def pwrite_then_stop(fd, data, offset):
        written = real_pwrite(fd, data, offset)
        os.kill(os.getpid(), signal.SIGTERM)  # a stop that arrives mid-write
        return written

    monkeypatch.setattr(os, "pwrite", pwrite_then_stop)
    code, out = run(["t.py"], tmp_path)
    assert code == 143, out
    assert target.read_text() in (SOURCE * 50, ALIGNED * 50)


# --- saves that land at the last moment ----------------------------------------


def save_by_rename(path):
    """An editor's save: a new file renamed over the old one."""
    fresh = path.with_name(".t.py.editor")
    fresh.write_text(SOURCE.replace("x", "y"))
    os.replace(fresh, path)


def save_in_place(path):
    path.write_text(SOURCE.replace("x", "y"))


@pytest.mark.parametrize("save", [save_by_rename, save_in_place])
def test_a_save_just_before_the_file_is_replaced_is_kept(tmp_path, monkeypatch, save):
    """The save lands after the last check, as the new file is put in place."""
    from zorbel import source_io

    target = tmp_path / "t.py"
    target.write_text(SOURCE)
    real = source_io._check_unchanged
    calls = []

    def check_then_save(path, read):
        found = real(path, read)
        calls.append(path)
        if len(calls) == 2:  # the check just before the file is replaced
            save(target)
        return found

    monkeypatch.setattr(source_io, "_check_unchanged", check_then_save)
    code, out = run(["t.py"], tmp_path)
    assert code == 123, out
    assert "changed while it was being aligned; nothing written" in out
    assert target.read_text() == SOURCE.replace("x", "y")
    assert [p.name for p in tmp_path.iterdir()] == ["t.py"]


def test_editor_saves_racing_the_command_are_never_lost(tmp_path):
    """An editor saves 20 files over and over (a new file renamed over the
    old), while the command aligns them again and again, for three seconds.
    Before each save the editor reads the file: it must hold the editor's
    last save, aligned or not.  (For the instant between swapping a save
    out and swapping it back, the file holds the command's text; a save
    that is still not back a moment later is lost.)"""
    import re
    import threading
    import time

    files = [tmp_path / f"f{n}.py" for n in range(20)]
    saved = {path: 0 for path in files}
    lost = []
    stop = threading.Event()

    def text(version):
        return f"version = {version}\nx = 1\nyyy = 2\n"

    for path in files:
        path.write_text(text(0))

    def holds_last_save(path):
        found = re.match(r"version\s*= (\d+)", path.read_text())
        return found is not None and int(found.group(1)) == saved[path]

    def editor():
        while not stop.is_set():
            for path in files:
                if not holds_last_save(path):
                    time.sleep(0.2)
                    if not holds_last_save(path):
                        lost.append((path.name, saved[path], path.read_text()))
                        stop.set()
                        return
                saved[path] += 1
                fresh = path.with_name(path.name + ".editor")
                fresh.write_text(text(saved[path]))
                os.replace(fresh, path)

    thread = threading.Thread(target=editor)
    thread.start()
    runs = 0
    deadline = time.monotonic() + 3
    try:
        while time.monotonic() < deadline and not stop.is_set():
            subprocess.run(
                [sys.executable, "-m", "zorbel", "--no-cache", "--workers", "1", "-q",
                 *[path.name for path in files]],
                cwd=tmp_path, capture_output=True,
            )
            runs += 1
    finally:
        stop.set()
        thread.join()
    assert not lost, f"a save was lost after {runs} runs: {lost}"
    assert not [p for p in tmp_path.iterdir() if p.name.endswith(".tmp")]


# --- extended attributes and ACLs ---------------------------------------------


def posix_acl(*entries):
    """The value of a POSIX ACL attribute: (tag, permissions, id) entries."""
    import struct

    return struct.pack("<I", 2) + b"".join(struct.pack("<HHI", *entry) for entry in entries)


NO_ID = 0xFFFFFFFF
NOBODY = 65534
# u::rw-, u:nobody:rw-, g::r--, m::rw-, o::---: `ls` shows 660, yet the group may only read.
ACL_640_NOBODY_RW = posix_acl((1, 6, NO_ID), (2, 6, NOBODY), (4, 4, NO_ID), (0x10, 6, NO_ID),
                              (0x20, 0, NO_ID))


def attributes(path):
    return {name: os.getxattr(path, name) for name in os.listxattr(path)}


def set_attributes(path, values):
    for name, value in values.items():
        try:
            os.setxattr(path, name, value)
        except OSError as exc:
            pytest.skip(f"this file system does not keep {name}: {exc}")


@pytest.mark.parametrize("as_user", [False, True], ids=["root", "unprivileged user"])
@pytest.mark.parametrize(
    "values",
    [
        {"user.tag": b"keep"},
        {"system.posix_acl_access": ACL_640_NOBODY_RW},
        {"system.posix_acl_access": ACL_640_NOBODY_RW, "user.tag": b"keep", "user.empty": b""},
    ],
    ids=["a user attribute", "an access ACL", "both"],
)
def test_a_replaced_file_keeps_its_extended_attributes_and_acl(folder, writer, as_user, values):
    if as_user:
        need_root()
    target = make(folder / "t.py", writer, 0o640)
    set_attributes(target, values)
    before = target.stat()
    # (The session's cache belongs to root: the user's run would note it.)
    code, out = run(["--no-cache", "t.py"], folder, writer if as_user else None)
    assert code == 0, out
    assert "note:" not in out
    assert target.read_text() == ALIGNED
    after = target.stat()
    assert after.st_ino != before.st_ino  # replaced, not written in place
    assert attributes(target) == values
    assert after.st_mode == before.st_mode



def test_an_acl_inherited_from_the_folder_is_not_added(folder, writer):
    """A new file in a folder with a default ACL would get that ACL: the
    file must not allow more than it did."""
    target = make(folder / "t.py", writer, 0o640)
    set_attributes(folder, {"system.posix_acl_default": ACL_640_NOBODY_RW})
    code, out = run(["t.py"], folder)
    assert code == 0, out
    assert target.read_text() == ALIGNED
    assert "system.posix_acl_access" not in attributes(target)
    assert stat.S_IMODE(target.stat().st_mode) == 0o640


def test_an_attribute_the_user_cannot_copy_makes_the_command_write_in_place(folder, writer):
    need_root()
    target = make(folder / "t.py", writer, 0o640)
    # The user may read an attribute of the security namespace but not set one.
    values = {"security.zorbel": b"x", "user.tag": b"keep"}
    set_attributes(target, values)
    before = target.stat()
    code, out = run(["t.py"], folder, writer)
    assert code == 0, out
    assert "written in place: its extended attribute security.zorbel cannot be copied" in out
    assert target.read_text() == ALIGNED
    assert target.stat().st_ino == before.st_ino
    assert attributes(target) == values
    assert not [p for p in folder.iterdir() if p.name.endswith(".tmp")]


# --- read-only file systems -------------------------------------------------


def test_a_read_only_file_system_is_named_as_the_cause(small_disk):
    target = small_disk / "t.py"
    target.write_text(SOURCE)
    subprocess.run(["mount", "-o", "remount,ro", str(small_disk)], check=True)
    code, out = run(["t.py"], small_disk)
    assert code == 123, out
    assert "read-only file system; nothing written" in out
    assert "not writable for this user" not in out
    assert target.read_text() == SOURCE


# --- durable writes ---------------------------------------------------------------


def test_new_bytes_reach_the_disk_before_the_names_and_each_folder_once(tmp_path, monkeypatch):
    """The order a crash-proof replacement needs, for a batch of files in two
    folders: every temporary file flushed before any file is put in place,
    each file put in place once, then each folder flushed once, after all
    its files."""
    from zorbel import source_io

    if not os.path.exists("/proc/self/fd"):
        pytest.skip("needs /proc")
    log = tmp_path / "events"
    names = [f"m{i}.py" for i in range(5)]
    for sub in ("a", "b"):
        (tmp_path / sub).mkdir()
        for name in names:
            (tmp_path / sub / name).write_text(SOURCE)
    real_fsync, real_exchange, real_replace = os.fsync, source_io.exchange, os.replace

    def note(event, path):
        with open(log, "a") as handle:  # the command runs in a child process
            handle.write(f"{event} {os.path.relpath(path, tmp_path)}\n")

    def fsync(fd):
        note("flush", os.readlink(f"/proc/self/fd/{fd}"))
        real_fsync(fd)

    def exchange(first, second):
        note("place", second)
        return real_exchange(first, second)

    def replace(first, second):
        note("place", second)
        return real_replace(first, second)

    monkeypatch.setattr(source_io.os, "fsync", fsync)
    monkeypatch.setattr(source_io, "exchange", exchange)
    monkeypatch.setattr(source_io.os, "replace", replace)
    code, out = run(["--no-cache", "a", "b"], tmp_path)
    assert code == 0, out
    events = log.read_text().splitlines()
    flushes = [e.split()[1] for e in events if e.startswith("flush")]
    placed = [e.split()[1] for e in events if e.startswith("place")]
    files = sorted(os.path.join(sub, name) for sub in ("a", "b") for name in names)
    assert sorted(placed) == files
    temporaries = [path for path in flushes if path.endswith(".tmp")]
    assert len(temporaries) == len(files)
    assert sorted(path for path in flushes if not path.endswith(".tmp")) == ["a", "b"]
    last_temporary = max(i for i, e in enumerate(events) if e.endswith(".tmp"))
    first_placed = min(i for i, e in enumerate(events) if e.startswith("place"))
    assert last_temporary < first_placed
    for folder in ("a", "b"):
        flushed = events.index(f"flush {folder}")
        assert all(i < flushed for i, e in enumerate(events)
                   if e.startswith(f"place {folder}/"))
    assert all((tmp_path / f).read_text() == ALIGNED for f in files)
    assert not list(tmp_path.rglob("*.tmp"))
