"""Set-up of the test on real documents: the host tool that runs a reader on a file, and a folder in the build tree
for the documents real writers make."""

import os
import subprocess

import pytest


def pytest_addoption(parser):
    parser.addoption("--invert-tool", help="build/host/tests/invert_rich_file")
    parser.addoption("--work-dir", help="a folder of the build tree for documents made during the test")


def pytest_configure(config):
    """Run from the top of the tree, pytest reads these options only after it has parsed the command line."""
    if config.getoption("--invert-tool", None) is None or config.getoption("--work-dir", None) is None:
        raise pytest.UsageError("tests/real_documents needs --invert-tool and --work-dir; ctest --preset host -R "
                                "real_documents passes them")


@pytest.fixture(scope="session")
def work_dir(request):
    path = os.path.abspath(request.config.getoption("--work-dir"))
    os.makedirs(path, exist_ok=True)
    return path


@pytest.fixture(scope="session")
def invert_rich(request, work_dir):
    """The block a reader gives back for `data` ("html": a whole "HTML Format" block, "rtf": an RTF block), or None
    when the reader refuses it."""
    tool = request.config.getoption("--invert-tool")
    counter = [0]

    def invert(kind, data):
        counter[0] += 1
        source = os.path.join(work_dir, f"block-{counter[0]}.in")
        target = os.path.join(work_dir, f"block-{counter[0]}.out")
        with open(source, "wb") as file:
            file.write(data)
        result = subprocess.run([tool, kind, source, target], capture_output=True, check=False)
        assert result.returncode in (0, 1), result.stderr.decode(errors="replace")
        try:
            if result.returncode == 1:
                return None
            with open(target, "rb") as file:
                return file.read()
        finally:
            for path in (source, target):
                if os.path.exists(path):
                    os.remove(path)

    return invert
