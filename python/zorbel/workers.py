"""Aligning many files, in worker processes or in this one, in the order
they were given, and putting the changed ones in place.

A run small enough to take less time than starting a pool is aligned in
this process, unless workers were asked for (`--workers`).

Workers only prepare writes: a changed file's new bytes go to a temporary
file beside it.  This process puts them in place, in batches: the batch's
temporary files are flushed to disk together, then each takes its file's
place, then each folder is flushed once (processing.commit_writes); a file's
outcome is reported once it is written.

Each worker notes in shared memory which file it holds.  When a worker dies
from outside (the out-of-memory killer, `kill -9`), the pool breaks: the
files the dead worker held are reported as failures, the temporary files of
every file not handed over are removed, and every other unfinished file is
aligned by a new pool.

Workers ignore SIGINT: Ctrl-C reaches the main process, which stops the pool
by sending SIGTERM to each worker.  A worker that is preparing writes when
SIGTERM arrives removes its temporary files and exits; an idle one exits at
once.  The main process removes the temporary files of every write it has
not put in place.
"""
from __future__ import annotations

import os
import signal

import time

from zorbel import processing
from zorbel.processing import Options, Outcome
from zorbel.source_io import temporary_prefix

TYPE_CHECKING = False
if TYPE_CHECKING:  # the pool's modules are imported when a pool starts
    from concurrent.futures import Future, ProcessPoolExecutor
    from typing import Any, Dict, FrozenSet, Iterator, List, Optional, Sequence, Set, Tuple

# In each worker: its slot in the shared table, which holds (pid, file index).
_slots: Any = None
_slot = -1
_busy = False
# In each worker: the writes its chunk prepared, removed if it is stopped.
_prepared: List[Any] = []

# A run is aligned in this process when it has at most this many files, or
# at most this many bytes in all: a pool's start (its modules, a process
# per core, sending files and results) costs about 60 ms of CPU time, and
# the --check of 6 MB of the standard library about twice that, so that
# two cores save no more than the pool costs below it (and nothing on a
# machine whose cores are busy: there one process aligned the whole 12 MB
# library in 0.30 s, a pool of two in 0.46 s).
IN_PROCESS_FILES = 8
IN_PROCESS_BYTES = 6_000_000

# Prepared writes are put in place once this many wait, this many bytes, or
# the oldest has waited this long (seconds), and at the end of the run.
BATCH_FILES = 64
BATCH_BYTES = 32_000_000
BATCH_SECONDS = 0.5


class _Stop(BaseException):
    """SIGTERM in a busy worker: unwinds so that a temporary file is removed."""


def _on_sigterm(signum: int, frame: Any) -> None:
    if _busy:
        raise _Stop()
    os._exit(128 + signum)


def _init_worker(slots: Any, counter: Any, known: Optional[FrozenSet[bytes]]) -> None:
    global _slots, _slot
    signal.signal(signal.SIGINT, signal.SIG_IGN)
    signal.signal(signal.SIGTERM, _on_sigterm)
    _slots = slots
    with counter.get_lock():
        _slot = counter.value
        counter.value += 1
    if 2 * _slot + 1 < len(slots):
        slots[2 * _slot] = os.getpid()
        slots[2 * _slot + 1] = -1
    else:
        _slot = -1
    processing.use_cache(known)


def _task(chunk: List[Tuple[int, str]], options: Options) -> List[Outcome]:
    try:
        return _align_chunk(chunk, options)
    except _Stop:
        # Stopped by SIGTERM: the file in hand was left as it was (a write
        # removes its temporary file on the way out), so it is not reported
        # as killed, and the main process aligns it again or reports the stop.
        if _slot >= 0:
            _slots[2 * _slot + 1] = -1
        for pending in _prepared:
            pending.discard()
        os._exit(128 + signal.SIGTERM)


def _align_chunk(chunk: List[Tuple[int, str]], options: Options) -> List[Outcome]:
    global _busy
    outcomes = []
    del _prepared[:]
    for index, path in chunk:
        _busy = True
        if _slot >= 0:
            _slots[2 * _slot + 1] = index
        try:
            outcome = processing.process_file(path, options)
            if outcome.pending is not None:
                _prepared.append(outcome.pending)
            outcomes.append(outcome)
        finally:
            if _slot >= 0:
                _slots[2 * _slot + 1] = -1
            _busy = False
    return outcomes


def _remove_temporaries(paths: Sequence[str], pids: Sequence[int]) -> None:
    """Remove the temporary files that processes `pids` made to replace
    `paths`: each folder is read once."""
    prefixes: Dict[str, Set[str]] = {}
    for path in paths:
        real = os.path.realpath(path)
        prefixes.setdefault(os.path.dirname(real), set()).update(
            temporary_prefix(real, pid) for pid in pids if pid > 0)
    for folder, wanted in prefixes.items():
        try:
            names = os.listdir(folder)
        except OSError:
            continue
        for name in names:
            if name.endswith(".tmp") and any(name.startswith(prefix) for prefix in wanted):
                try:
                    os.unlink(os.path.join(folder, name))
                except OSError:
                    pass


def _in_process(files: Sequence[str]) -> bool:
    """Whether `files` are few or small enough to align in this process."""
    if len(files) <= IN_PROCESS_FILES:
        return True
    total = 0
    for path in files:
        try:
            total += os.stat(path).st_size
        except OSError:
            pass
        if total > IN_PROCESS_BYTES:
            return False
    return True


class Runner:
    """Outcomes of `files` in their order, from `workers` processes (or this
    one: see _in_process, unless `chosen`, when the user asked for that many
    workers); in write mode each changed file is in place once its outcome
    comes."""

    def __init__(self, files: Sequence[str], options: Options, workers: int,
                 known: Optional[FrozenSet[bytes]], chosen: bool = True) -> None:
        self.files = list(files)
        self.options = options
        self.workers = min(workers, len(self.files))
        if not chosen and self.workers > 1 and _in_process(self.files):
            self.workers = 1
        self.known = known
        # Outcomes as they complete, in any order (for the summary of a stop).
        self.finished: Dict[int, Outcome] = {}
        self._lock: Any = None  # a threading.Lock once a pool starts
        self._executor: Optional["ProcessPoolExecutor"] = None
        self._pids: List[int] = []  # of every worker started
        self._held: List[Outcome] = []  # outcomes behind a write not yet in place

    def __iter__(self) -> Iterator[Outcome]:
        return self._put_in_place(self._aligned())

    def _aligned(self) -> Iterator[Outcome]:
        if self.workers > 1:
            try:
                yield from self._in_pool()
                return
            except (OSError, ImportError, NotImplementedError):
                pass  # no process support here: do it in this process
        processing.use_cache(self.known)
        for index, path in enumerate(self.files):
            if index in self.finished:
                yield self.finished[index]
                continue
            outcome = processing.process_file(path, self.options)
            self.finished[index] = outcome
            yield outcome

    def _put_in_place(self, outcomes: Iterator[Outcome]) -> Iterator[Outcome]:
        """`outcomes` in their order, each changed file written first: an
        outcome waits behind the writes before it, which are put in place
        together (see the batch limits)."""
        held = self._held
        writes = size = 0
        since = 0.0
        for outcome in outcomes:
            if outcome.pending is None and not held:
                yield outcome
                continue
            held.append(outcome)
            if outcome.pending is not None:
                if not writes:
                    since = time.monotonic()
                writes += 1
                size += outcome.pending.size
            if (writes >= BATCH_FILES or size >= BATCH_BYTES
                    or time.monotonic() - since >= BATCH_SECONDS):
                batch = processing.commit_writes(held)
                del held[:]
                writes = size = 0
                yield from batch
        if held:
            batch = processing.commit_writes(held)
            del held[:]
            yield from batch

    def _start(self, pending: List[int]) -> Dict[int, Tuple["Future[List[Outcome]]", List[int]]]:
        """Submit `pending` in chunks; the future of each file's chunk, by file."""
        import multiprocessing
        import threading
        from concurrent.futures import ProcessPoolExecutor

        if self._lock is None:
            self._lock = threading.Lock()
        slots = multiprocessing.RawArray("q", [-1] * (2 * self.workers))
        counter = multiprocessing.Value("i", 0)
        self._slots = slots
        workers = min(self.workers, len(pending))
        self._executor = ProcessPoolExecutor(
            max_workers=workers,
            initializer=_init_worker,
            initargs=(slots, counter, self.known),
        )
        size = max(1, min(64, len(pending) // (workers * 8)))
        futures = {}
        for start in range(0, len(pending), size):
            chunk = [(index, self.files[index]) for index in pending[start:start + size]]
            future = self._executor.submit(_task, chunk, self.options)
            indices = [index for index, _ in chunk]
            future.add_done_callback(self._note(indices))
            for index in indices:
                futures[index] = (future, indices)
        self._pids.extend(getattr(self._executor, "_processes", {}) or ())
        return futures

    def _note(self, indices: List[int]) -> Any:
        def done(future: "Future[List[Outcome]]") -> None:
            if not future.cancelled() and future.exception() is None:
                with self._lock:
                    for index, outcome in zip(indices, future.result()):
                        self.finished[index] = outcome
        return done

    def _in_pool(self) -> Iterator[Outcome]:
        from concurrent.futures.process import BrokenProcessPool

        count = len(self.files)
        futures = self._start(list(range(count)))
        index = 0
        while index < count:
            if index in self.finished:
                yield self.finished[index]
                index += 1
                continue
            future, indices = futures[index]
            try:
                chunk = future.result()
            except BrokenProcessPool:
                before = len(self.finished)
                self._close()
                self._after_break()
                remaining = [i for i in range(index, count) if i not in self.finished]
                if remaining and len(self.finished) == before:
                    # Workers die without holding a file: give up on the rest.
                    for i in remaining:
                        self.finished[i] = Outcome(
                            self.files[i], "failed",
                            f"cannot format {self.files[i]}: the worker processes died",
                        )
                    remaining = []
                if remaining:
                    futures = self._start(remaining)
                continue
            except Exception as exc:  # raised in the worker: every file of its chunk fails
                for done in indices:
                    self.finished.setdefault(done, Outcome(
                        self.files[done], "failed",
                        f"cannot format {self.files[done]}: {type(exc).__name__}: {exc}",
                    ))
                continue
            for done, outcome in zip(indices, chunk):
                self.finished[done] = outcome
        self._close()

    def _close(self) -> None:
        executor, self._executor = self._executor, None
        if executor is not None:
            executor.shutdown(wait=True)

    def _after_break(self) -> None:
        """Fail the files that dead workers held, and remove the temporary
        files of every file not handed over; the others are retried."""
        slots = self._slots
        for slot in range(len(slots) // 2):
            index = slots[2 * slot + 1]
            if index < 0 or index in self.finished:
                continue
            path = self.files[index]
            self.finished[index] = Outcome(
                path, "failed",
                f"cannot format {path}: the worker process aligning it was killed",
            )
        pids = [slots[2 * slot] for slot in range(len(slots) // 2)]
        _remove_temporaries([path for index, path in enumerate(self.files)
                             if index not in self.finished or self.finished[index].status
                             == "failed"], pids)

    def stop(self) -> None:
        """Stop the workers now (after Ctrl-C or SIGTERM), and remove the
        temporary files of every write not put in place."""
        executor, self._executor = self._executor, None
        if executor is not None:
            processes = list(getattr(executor, "_processes", {}).values())
            results: Any = getattr(executor, "_result_queue", None)  # shutdown forgets it
            executor.shutdown(wait=False, cancel_futures=True)
            for process in processes:
                try:
                    process.terminate()
                except (OSError, AttributeError):
                    pass
            for process in processes:
                process.join(timeout=5)
            # A worker stopped while it sent a result leaves half a message
            # in the pipe, which the pool's reading thread would wait for
            # forever, and the command with it at exit.  Closing this
            # process's end of the pipe (the workers' are closed: they are
            # gone) ends that wait.
            try:
                results._writer.close()
            except (AttributeError, OSError):
                pass
        for outcome in [*self.finished.values(), *self._held]:
            if outcome.pending is not None:
                outcome.pending.discard()
        if self._pids:
            _remove_temporaries([path for index, path in enumerate(self.files)
                                 if index not in self.finished
                                 or self.finished[index].waiting], self._pids)
