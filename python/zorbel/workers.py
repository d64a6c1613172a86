"""Aligning many files in worker processes, in the order they were given.

Each worker notes in shared memory which file it holds.  When a worker dies
from outside (the out-of-memory killer, `kill -9`), the pool breaks: the
files the dead worker held are reported as failures and their temporary
files removed, and every other unfinished file is aligned by a new pool.
A broken pool also loses the results that live workers had finished but not
yet handed over; each worker notes in shared memory the files it changed, so
that such a file, found aligned by the new pool, is still reported as changed.

Workers ignore SIGINT: Ctrl-C reaches the main process, which stops the pool
by sending SIGTERM to each worker.  A worker that is writing a file when
SIGTERM arrives removes its temporary file and exits; an idle one exits at
once.
"""
from __future__ import annotations

import os
import signal
import threading
from typing import TYPE_CHECKING, Any, Dict, FrozenSet, Iterator, List, Optional, Sequence, Tuple

from zorbel import processing
from zorbel.processing import Options, Outcome
from zorbel.source_io import temporary_prefix

if TYPE_CHECKING:  # the pool's modules are imported when a pool starts
    from concurrent.futures import Future, ProcessPoolExecutor

# In each worker: its slot in the shared table, which holds (pid, file index).
_slots: Any = None
_slot = -1
# In each worker: one byte per file, set when this run changed the file.
_changed: Any = None
_busy = False


class _Stop(BaseException):
    """SIGTERM in a busy worker: unwinds so that a temporary file is removed."""


def _on_sigterm(signum: int, frame: Any) -> None:
    if _busy:
        raise _Stop()
    os._exit(128 + signum)


def _init_worker(slots: Any, counter: Any, changed: Any,
                 known: Optional[FrozenSet[bytes]]) -> None:
    global _slots, _slot, _changed
    _changed = changed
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
        os._exit(128 + signal.SIGTERM)


def _align_chunk(chunk: List[Tuple[int, str]], options: Options) -> List[Outcome]:
    global _busy
    outcomes = []
    for index, path in chunk:
        _busy = True
        if _slot >= 0:
            _slots[2 * _slot + 1] = index
        try:
            outcome = processing.process_file(path, options)
            if outcome.status == "changed":
                _changed[index] = 1
            outcomes.append(outcome)
        finally:
            if _slot >= 0:
                _slots[2 * _slot + 1] = -1
            _busy = False
    return outcomes


def _remove_temporaries(path: str, pid: int) -> None:
    folder = os.path.dirname(os.path.realpath(path))
    prefix = temporary_prefix(os.path.realpath(path), pid)
    try:
        names = os.listdir(folder)
    except OSError:
        return
    for name in names:
        if name.startswith(prefix) and name.endswith(".tmp"):
            try:
                os.unlink(os.path.join(folder, name))
            except OSError:
                pass


class Runner:
    """Outcomes of `files` in their order, from `workers` processes (or this one)."""

    def __init__(self, files: Sequence[str], options: Options, workers: int,
                 known: Optional[FrozenSet[bytes]]) -> None:
        self.files = list(files)
        self.options = options
        self.workers = min(workers, len(self.files))
        self.known = known
        # Outcomes as they complete, in any order (for the summary of a stop).
        self.finished: Dict[int, Outcome] = {}
        self._lock = threading.Lock()
        self._executor: Optional["ProcessPoolExecutor"] = None
        self._changed: Any = None

    def __iter__(self) -> Iterator[Outcome]:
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

    def _start(self, pending: List[int]) -> Dict[int, Tuple["Future[List[Outcome]]", List[int]]]:
        """Submit `pending` in chunks; the future of each file's chunk, by file."""
        import multiprocessing
        from concurrent.futures import ProcessPoolExecutor

        slots = multiprocessing.RawArray("q", [-1] * (2 * self.workers))
        counter = multiprocessing.Value("i", 0)
        self._slots = slots
        if self._changed is None:
            self._changed = multiprocessing.RawArray("b", len(self.files))
        workers = min(self.workers, len(pending))
        self._executor = ProcessPoolExecutor(
            max_workers=workers,
            initializer=_init_worker,
            initargs=(slots, counter, self._changed, self.known),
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
        return futures

    def _note(self, indices: List[int]) -> Any:
        def done(future: "Future[List[Outcome]]") -> None:
            if not future.cancelled() and future.exception() is None:
                with self._lock:
                    for index, outcome in zip(indices, future.result()):
                        self.finished[index] = self._as_run(index, outcome)
        return done

    def _as_run(self, index: int, outcome: Outcome) -> Outcome:
        """A file that an earlier pool changed, and that a new pool found
        aligned, was changed by this run."""
        if outcome.status == "unchanged" and self._changed is not None and self._changed[index]:
            outcome.status = "changed"
            outcome.cached = False
        return outcome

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
                self.finished[done] = self._as_run(done, outcome)
        self._close()

    def _close(self) -> None:
        executor, self._executor = self._executor, None
        if executor is not None:
            executor.shutdown(wait=True)

    def _after_break(self) -> None:
        """Fail the files that dead workers held; the others are retried."""
        slots = self._slots
        for slot in range(len(slots) // 2):
            pid, index = slots[2 * slot], slots[2 * slot + 1]
            if index < 0 or index in self.finished:
                continue
            path = self.files[index]
            _remove_temporaries(path, pid)
            self.finished[index] = Outcome(
                path, "failed",
                f"cannot format {path}: the worker process aligning it was killed",
            )

    def stop(self) -> None:
        """Stop the workers now (after Ctrl-C or SIGTERM)."""
        executor, self._executor = self._executor, None
        if executor is None:
            return
        processes = list(getattr(executor, "_processes", {}).values())
        executor.shutdown(wait=False, cancel_futures=True)
        for process in processes:
            try:
                process.terminate()
            except (OSError, AttributeError):
                pass
        for process in processes:
            process.join(timeout=5)
