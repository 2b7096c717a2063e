"""Options of the executable's checks: the qUENTAro.exe to read."""

import pefile
import pytest


def pytest_addoption(parser):
    parser.addoption("--exe", required=True, help="the built PE32 qUENTAro.exe")


def pytest_configure(config):
    """Run from the top of the tree, pytest reads this option only after it has parsed the command line."""
    if config.getoption("--exe", None) is None:
        raise pytest.UsageError("app/ needs --exe, the built PE32; ctest --preset win32 -R executable_properties "
                                "passes it")


@pytest.fixture(scope="session")
def exe(request):
    return request.config.getoption("--exe")


@pytest.fixture(scope="session")
def pe(exe):
    return pefile.PE(exe)
