"""The one polling loop of the scripts and tests: asks a question again and again until it is answered or time is up."""

import time
from typing import Callable, TypeVar

T = TypeVar("T")


def wait_until(answer: Callable[[], T], timeout: float, every: float = 0.05) -> T:
    """Calls `answer` until it returns something true or `timeout` seconds have passed; returns its last answer,
    false when time ran out, so that each caller says what that means for it."""
    deadline = time.monotonic() + timeout
    while True:
        said = answer()
        if said or time.monotonic() >= deadline:
            return said
        time.sleep(every)
