"""The command under conditions users run into: special files, unreadable
folders, bad settings, closed or full output, odd file names, dying
workers and interruptions.  Each ends with a one-line error and the
documented exit code, never a traceback, and leaves no temporary file."""
from __future__ import annotations

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import pytest

from zorbel import aligning, cli, source_io

from cli_helpers import ALIGNED, SOURCE, ZORBEL, assert_clean_error, run_zorbel
from cli_helpers import align_sections, core_align_sections, run_sections


def temporaries(root: Path) -> list:
    return sorted(str(p) for p in root.rglob("*.tmp"))


# --- special files ------------------------------------------------------------------


def test_a_fifo_named_on_the_command_line_is_refused(tmp_path):
    os.mkfifo(tmp_path / "pipe.py")
    (tmp_path / "a.py").write_text(SOURCE)
    result = run_sections("pipe.py", "a.py", cwd=tmp_path)
    assert result.returncode == 123
    err = assert_clean_error(result)
    assert "error: cannot format pipe.py: not a regular file" in err
    assert (tmp_path / "a.py").read_text() == ALIGNED  # the other file is done


@pytest.mark.parametrize("device", ["/dev/zero", "/dev/null"])
def test_a_device_named_on_the_command_line_is_refused(tmp_path, device):
    if not os.path.exists(device):
        pytest.skip(f"no {device} here")
    result = run_sections("--check", device, cwd=tmp_path)
    assert result.returncode == 123
    assert f"cannot format {device}: not a regular file" in assert_clean_error(result)


# --- unreadable folders (permissions: run as an unprivileged user) -------------------


def unprivileged_prefix() -> list:
    """A command prefix under which permission bits apply, or skip.

    As root: the user `nobody` when it can run the command, else root with
    every capability dropped (so that permission bits bind it as they bind
    any user). The probe runs the command itself: an interpreter may start
    from a folder that `nobody` cannot enter and then fail to read its
    script.
    """
    if os.geteuid() != 0:
        return []
    setpriv = shutil.which("setpriv")
    if setpriv is None:
        pytest.skip("running as root and setpriv is missing: cannot drop privileges")
    nobody = [setpriv, "--reuid=65534", "--regid=65534", "--clear-groups", "--"]
    probe = subprocess.run([*nobody, ZORBEL, "--version"], capture_output=True)
    if probe.returncode == 0:
        return nobody
    return [setpriv, "--inh-caps=-all", "--bounding-set=-all", "--"]


@pytest.fixture
def shared_tmp():
    """A temporary folder an unprivileged user can use."""
    folder = Path(tempfile.mkdtemp(prefix="zorbel-perm-"))
    folder.chmod(0o777)
    yield folder
    for path in [folder, *folder.rglob("*")]:
        if path.is_dir() and not path.is_symlink():
            path.chmod(0o777)
    shutil.rmtree(folder)


def test_an_unreadable_folder_is_an_error(shared_tmp):
    prefix = unprivileged_prefix()
    pkg = shared_tmp / "pkg"
    (pkg / "secret").mkdir(parents=True)
    (pkg / "secret" / "hidden.py").write_text(SOURCE)
    (pkg / "a.py").write_text(ALIGNED)
    for path in [shared_tmp, *shared_tmp.rglob("*")]:
        path.chmod(0o777 if path.is_dir() else 0o666)
    (pkg / "secret").chmod(0)
    result = run_sections("--check", "pkg", cwd=shared_tmp,
                        command=[*prefix, ZORBEL],
                        env={"ZORBEL_CACHE_DIR": str(shared_tmp / "cache")})
    assert result.returncode == 123, result.stderr
    err = assert_clean_error(result)
    secret = os.path.join("pkg", "secret")
    assert f"error: cannot read folder {secret}: Permission denied" in err
    assert err.splitlines()[-1] == (
        "1 file would be left unchanged, 1 file would fail to reformat.")


# --- settings of the wrong type ------------------------------------------------------


@pytest.mark.parametrize("text, message", [
    ('tool = "zorbel"\n', "tool must be a table, not str"),
    ("tool = 3\n", "tool must be a table, not int"),
    ("[tool]\nzorbel = 3\n", "[tool.zorbel] must be a table, not int"),
    ("[tool.zorbel]\nforce-exclude = 'yes'\n", "force-exclude must be a bool"),
])
def test_bad_tool_tables_are_usage_errors(tmp_path, text, message):
    (tmp_path / "pyproject.toml").write_text(text)
    (tmp_path / "a.py").write_text(SOURCE)
    result = run_sections("a.py", cwd=tmp_path)
    assert result.returncode == 2
    assert message in assert_clean_error(result)
    assert (tmp_path / "a.py").read_text() == SOURCE


# --- output that cannot be written --------------------------------------------------


def test_diff_into_a_pipe_closed_early_ends_quietly(tmp_path):
    for i in range(60):
        (tmp_path / f"m{i:02d}.py").write_text(SOURCE * 50)
    process = subprocess.Popen([ZORBEL, "--diff", "-W", "2", "."], cwd=tmp_path,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    first = process.stdout.readline()
    process.stdout.close()  # as `| head -1` does
    err = process.stderr.read().decode()
    code = process.wait(timeout=120)
    assert first.startswith(b"--- ")
    assert code == 141
    assert "Traceback" not in err and "Exception ignored" not in err, err
    assert not err.startswith("error:"), err
    assert all((tmp_path / f"m{i:02d}.py").read_text() == SOURCE * 50 for i in range(60))


# Standard input that --force-exclude leaves out is copied back as it was.
EXCLUDED_STDIN = ["--force-exclude", "--exclude", r"a\.py", "--stdin-filename", "a.py", "-"]


@pytest.mark.parametrize("args, stdin", [
    (["-"], SOURCE.encode()),
    (["--diff", "a.py"], b""),
    (EXCLUDED_STDIN, SOURCE.encode()),
])
def test_output_to_a_full_disk_is_an_error(tmp_path, args, stdin):
    if not os.path.exists("/dev/full"):
        pytest.skip("no /dev/full here")
    (tmp_path / "a.py").write_text(SOURCE)
    with open("/dev/full", "wb") as full:
        result = subprocess.run([ZORBEL, *args], cwd=tmp_path, input=stdin,
                                stdout=full, stderr=subprocess.PIPE, timeout=120)
    assert result.returncode == 123
    err = result.stderr.decode()
    assert "Traceback" not in err and "Exception ignored" not in err, err
    assert "error: cannot write to standard output: No space left on device" in err
    assert (tmp_path / "a.py").read_text() == SOURCE


def test_excluded_stdin_into_a_closed_pipe_ends_quietly(tmp_path):
    process = subprocess.Popen([ZORBEL, *EXCLUDED_STDIN], cwd=tmp_path, stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    process.stdout.close()  # as `| true` does
    _, err = process.communicate(SOURCE.encode() * 100_000, timeout=120)
    assert process.returncode == 141
    assert b"Traceback" not in err and b"Exception ignored" not in err, err


def run_with_closed(fd, args, cwd, stdin=b""):
    """The command with file descriptor `fd` (1 or 2) closed, as `>&-` does."""
    return subprocess.run([ZORBEL, *args], cwd=cwd, input=None if fd == 0 else stdin,
                          capture_output=True, preexec_fn=lambda: os.close(fd), timeout=120)


@pytest.mark.parametrize("text, args, code", [
    (ALIGNED, ["--check", "a.py"], 0),
    (SOURCE, ["--check", "a.py"], 1),
    (SOURCE, ["a.py"], 0),
])
def test_a_closed_standard_error_changes_nothing_but_the_messages(tmp_path, text, args, code):
    (tmp_path / "a.py").write_text(text)
    result = run_with_closed(2, args, tmp_path)
    assert result.returncode == code
    assert (tmp_path / "a.py").read_text() == (ALIGNED if args == ["a.py"] else text)


def test_a_closed_standard_output_fails_only_what_writes_there(tmp_path):
    (tmp_path / "a.py").write_text(SOURCE)
    checked = run_with_closed(1, ["--check", "a.py"], tmp_path)
    assert checked.returncode == 1
    assert "would reformat a.py" in assert_clean_error(checked)
    piped = run_with_closed(1, ["-"], tmp_path, SOURCE.encode())
    assert piped.returncode == 123
    assert "error: cannot write to standard output" in assert_clean_error(piped)


@pytest.mark.parametrize("args, code, message", [
    (["-"], 123, "error: cannot read standard input: it is closed"),
    (EXCLUDED_STDIN, 123, "error: cannot read standard input: it is closed"),
    (["server"], 2, "zorbel server: standard input and output must be open"),
])
def test_a_closed_standard_input_is_a_clean_error(tmp_path, args, code, message):
    result = run_with_closed(0, args, tmp_path)
    assert result.returncode == code
    assert message in assert_clean_error(result)


# --- file names that are not UTF-8 -------------------------------------------------


@pytest.mark.parametrize("named", [False, True])
def test_a_path_that_is_not_utf8_is_printed_with_escapes(tmp_path, named):
    raw = os.fsencode(str(tmp_path)) + b"/caf\xe9.py"
    try:
        with open(raw, "wb") as handle:
            handle.write(SOURCE.encode())
    except OSError:
        pytest.skip("this file system refuses names that are not UTF-8")
    target = [b"caf\xe9.py"] if named else [b"."]
    result = subprocess.run([os.fsencode(ZORBEL), b"--diff", *target], cwd=tmp_path,
                            capture_output=True, timeout=120)
    assert result.returncode == 0, result.stderr
    err = result.stderr.decode("utf-8")
    assert "Traceback" not in err
    assert "caf\\xe9.py" in err
    assert "caf\\xe9.py\t(original)" in result.stdout.decode("utf-8")
    written = subprocess.run([os.fsencode(ZORBEL), *target], cwd=tmp_path,
                             capture_output=True, timeout=120)
    assert written.returncode == 0, written.stderr
    with open(raw, "rb") as handle:
        assert handle.read() == ALIGNED.encode()


# --- file names with control characters ---------------------------------------------


@pytest.mark.parametrize(
    "name, shown",
    [
        ("red\x1b[31m.py", "red\\x1b[31m.py"),
        ("two\nlines.py", "two\\x0alines.py"),
        ("carriage\rreturn.py", "carriage\\x0dreturn.py"),
        ("tab\tbed.py", "tab\\x09bed.py"),
        ("bell\x07.py", "bell\\x07.py"),
        ("c1\x9b.py", "c1\\x9b.py"),
    ],
    ids=["escape sequence", "line feed", "carriage return", "tab", "bell", "C1 control"],
)
@pytest.mark.parametrize("args", [["--diff"], ["--check"], [], ["--verbose"]])
def test_control_characters_in_names_are_escaped_everywhere(tmp_path, name, shown, args):
    (tmp_path / name).write_text(SOURCE)
    (tmp_path / "bad.py").write_text("x = (\n")  # an error message too
    result = run_zorbel(*args, "--no-cache", ".", cwd=tmp_path)
    err, out = result.stderr.decode(), result.stdout.decode()
    raw = name.replace(".py", "")
    assert raw not in err and raw not in out
    assert shown in err or "--diff" in args and "--check" not in args and shown in out
    for line in err.splitlines() + out.splitlines():
        assert "\x1b" not in line and "\x07" not in line and "\r" not in line
    if "--diff" in args:
        headers = [line for line in out.splitlines() if line.startswith(("---", "+++"))]
        assert headers == [f"--- ./{shown}\t(original)", f"+++ ./{shown}\t(aligned)"]
        # two headers, a hunk, three lines kept, two lines out and two in
        assert len(out.splitlines()) == 10


# --- a worker killed from outside ---------------------------------------------------


def test_a_killed_worker_fails_its_file_and_the_others_are_done(tmp_path, monkeypatch,
                                                                  capsys):
    """The workers are forked from this process, so they inherit the patch:
    writing the new bytes of `victim.py` kills the worker in the middle of
    the write, its temporary file half written."""
    names = [f"m{i:02d}.py" for i in range(30)]
    for name in names + ["victim.py"]:
        (tmp_path / name).write_text(SOURCE)
    real_write_all = source_io._write_all

    def write_or_die(fd, data, offset):
        if os.readlink(f"/proc/self/fd/{fd}").split("/")[-1].startswith(".victim.py."):
            real_write_all(fd, data[:len(data) // 2], offset)
            os.kill(os.getpid(), signal.SIGKILL)
        real_write_all(fd, data, offset)

    if not os.path.exists("/proc/self/fd"):
        pytest.skip("needs /proc")
    monkeypatch.setattr(source_io, "_write_all", write_or_die)
    monkeypatch.chdir(tmp_path)
    code = cli.main(["--workers", "2", "--no-cache", "."])
    err = capsys.readouterr().err
    assert code == 123, err
    victim = os.path.join(".", "victim.py")
    assert f"error: cannot format {victim}: the worker process aligning it was killed" in err
    assert (tmp_path / "victim.py").read_text() == SOURCE
    assert all((tmp_path / name).read_text() == ALIGNED for name in names)
    assert err.splitlines()[-1] == "30 files reformatted, 1 file failed to reformat."
    assert temporaries(tmp_path) == []


# --- Ctrl-C and SIGTERM ----------------------------------------------------------------


@pytest.mark.parametrize("sig, code, name", [
    (signal.SIGINT, 130, "SIGINT"),
    (signal.SIGTERM, 143, "SIGTERM"),
])
def test_an_interrupted_run_stops_cleanly_and_names_what_it_wrote(tmp_path, sig, code, name):
    # Enough work that the run is still going when the signal arrives.
    body = "".join(f"value_{i} = {i}\nx{i} = {i * 7}\n" for i in range(3000))
    names = [f"m{i:03d}.py" for i in range(300)]
    for file_name in names:
        (tmp_path / file_name).write_text(body)
    env = {**os.environ, "ZORBEL_CACHE_DIR": str(tmp_path / "cache")}
    env.pop("PYTHONPATH", None)
    # The sections style aligns every pair of these lines.
    process = subprocess.Popen([ZORBEL, "--style", "sections", "-W", "2", "."], cwd=tmp_path, env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                               start_new_session=True)
    lines = [process.stderr.readline()]
    assert lines[0].startswith(b"reformatted "), lines
    # Ctrl-C reaches the whole process group; SIGTERM the command alone.
    if sig == signal.SIGINT:
        os.killpg(process.pid, sig)
    else:
        process.send_signal(sig)
    start = time.monotonic()
    lines += process.stderr.read().splitlines(keepends=True)
    assert process.wait(timeout=60) == code
    assert time.monotonic() - start < 20
    err = b"".join(lines).decode()
    assert "Traceback" not in err, err
    last = err.splitlines()[-1]
    assert last.startswith(f"error: stopped by {name}; "), last
    written = last.split(" before the stop: ", 1)[1].split(", ")
    for path in written:
        assert (tmp_path / path).read_text() != body, path
    assert len(written) < len(names)
    # The command waits 5 s for its workers; on a loaded machine one may
    # still be removing its temporary file when the command ends.
    deadline = time.monotonic() + 30
    while temporaries(tmp_path) and time.monotonic() < deadline:
        time.sleep(0.1)
    assert temporaries(tmp_path) == []
