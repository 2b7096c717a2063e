"""Options of the executable's checks: the qUENTAro.exe to read."""

import pefile
import pytest


def pytest_addoption(parser):
    parser.addoption("--exe", required=True, help="the built PE32 qUENTAro.exe")


@pytest.fixture(scope="session")
def exe(request):
    return request.config.getoption("--exe")


@pytest.fixture(scope="session")
def pe(exe):
    return pefile.PE(exe)
