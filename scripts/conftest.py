"""The run command's tests' set-up: the build folder they run and the folder that stands in for a user's home,
from the variables ctest sets; a plain pytest without them says what they are."""

import os
from dataclasses import dataclass

import pytest

NEEDED = {
    "QUENTARO_TEST_BUILD_DIR": "the win32 build folder whose program and helpers scripts/run.sh runs",
    "QUENTARO_TEST_HOME": "a folder of the build folder's that stands in for a user's home and holds the prefix",
}


@dataclass(frozen=True)
class Places:
    build: str
    home: str
    prefix: str


def pytest_configure(config):
    missing = [name for name in NEEDED if not os.environ.get(name)]
    if missing:
        raise pytest.UsageError(
            "scripts/test_run_command.py needs " + "; ".join(f"{name}: {NEEDED[name]}" for name in missing)
            + ". ctest --preset win32 -R run_command sets them.")


@pytest.fixture(scope="session")
def places():
    home = os.path.abspath(os.environ["QUENTARO_TEST_HOME"])
    return Places(build=os.path.abspath(os.environ["QUENTARO_TEST_BUILD_DIR"]), home=home,
                  prefix=os.path.join(home, "wine-prefix"))
