"""The end-to-end suite's set-up: its options, the one Wine session every test shares, the system code page each
test runs in, the programs each case runs on, and which tests run where 32-bit wine is emulated."""

import os
import re

import pytest
from build_paths import i386_is_emulated
from wine_session import Session

from cases import CASES

# Wine takes its ANSI code page from the locale the wineserver starts in.
LOCALES = {1252: "C.UTF-8", 932: "ja_JP.UTF-8"}


def pytest_addoption(parser):
    parser.addoption("--program", required=True, help="the real PE32 qUENTAro.exe")
    parser.addoption("--twin", required=True, help="the 64-bit build of the same source")
    parser.addoption("--helpers", required=True, help="folder of the 64-bit helper programs")
    parser.addoption("--prefix", required=True, help="the suite's own wine prefix (made when missing)")
    parser.addoption("--full", action="store_true", help="every case on the PE32 too, even when emulated")


@pytest.hookimpl(tryfirst=True)
def pytest_configure(config):
    """Says which options are missing: run from the top of the tree, pytest reads them only after it has parsed the
    command line. The tests' files (tmp_path) go beside the prefix, in the build folder, unless --basetemp says
    otherwise; first, before pytest sets up tmp_path."""
    missing = [name for name in ("--program", "--twin", "--helpers", "--prefix")
               if config.getoption(name, None) is None]
    if missing:
        raise pytest.UsageError(f"e2e/ needs {', '.join(missing)} (see pytest --help from build/win32/e2e); ctest "
                                "--preset win32 -R end_to_end passes them all")
    if config.option.basetemp is None:
        config.option.basetemp = os.path.join(os.path.dirname(os.path.abspath(config.getoption("--prefix"))),
                                              "test-files")


def pe32_runs_smoke_subset(config):
    """An emulated 32-bit wine takes about a minute per start: there the PE32 runs the smoke cases only."""
    return i386_is_emulated() and not config.getoption("--full")


def pytest_report_header(config):
    subset = "the smoke subset: 32-bit is emulated" if pe32_runs_smoke_subset(config) else "every case"
    return f"PE32 runs {subset}"


def case_id(name):
    return re.sub(r"\W+", "_", name)


def pytest_generate_tests(metafunc):
    """Each case of the table on the 64-bit twin and on the PE32, in the code page it names."""
    if "case" not in metafunc.fixturenames:
        return
    ids = [case_id(case.name) for case in CASES]
    if len(set(ids)) != len(ids):
        raise pytest.UsageError("two cases of the table have the same name")
    params = []
    for program in ("twin", "pe32"):
        for case, name in zip(CASES, ids):
            marks = [pytest.mark.code_page(case.code_page)] + ([pytest.mark.smoke] if case.smoke else [])
            params.append(pytest.param(program, case, marks=marks, id=f"{program}-{name}"))
    metafunc.parametrize(("program", "case"), params)


def code_page_of(item):
    marker = item.get_closest_marker("code_page")
    return marker.args[0] if marker else 1252


def runs_the_pe32(item):
    callspec = getattr(item, "callspec", None)
    return callspec is not None and callspec.params.get("program") == "pe32"


def starts_the_program(item):
    """A case of the table, or another test that starts the program (the starts_program marker)."""
    return "case" in item.fixturenames or item.get_closest_marker("starts_program") is not None


def pytest_collection_modifyitems(config, items):
    """Where 32-bit wine is emulated, the PE32 runs only the smoke cases (--full runs them all) and the slow tests
    do not run. The tests of one code page come together, so that the wineserver restarts in another locale only
    once."""
    if i386_is_emulated():
        for item in items:
            if item.get_closest_marker("slow"):
                item.add_marker(pytest.mark.skip(reason="32-bit is emulated here"))
            elif (pe32_runs_smoke_subset(config) and runs_the_pe32(item) and starts_the_program(item)
                  and not item.get_closest_marker("smoke")):
                item.add_marker(pytest.mark.skip(reason="32-bit is emulated here: the PE32 runs the smoke cases "
                                                        "(--full runs them all)"))
    items.sort(key=lambda item: list(LOCALES).index(code_page_of(item)))


@pytest.fixture(scope="session")
def programs(request):
    """The two builds of the program, by the name the test ids give them."""
    option = request.config.getoption
    found = {"pe32": os.path.abspath(option("--program")), "twin": os.path.abspath(option("--twin"))}
    for path in (*found.values(), os.path.join(option("--helpers"), "stay_idle.exe")):
        if not os.path.exists(path):
            pytest.exit(f"missing {path}: build the win32 preset first", returncode=1)
    return found


@pytest.fixture(scope="session")
def wine(request, programs):
    """A private display, always; leaving it on any path, ctest's SIGTERM at its time limit and Ctrl-C included,
    ends every process of the session."""
    with Session(request.config.getoption("--prefix"), request.config.getoption("--helpers"),
                 locale=LOCALES[1252]) as session:
        yield session


@pytest.fixture
def session(wine, request):
    """The session in the test's code page. Whatever a test leaves running, a failed one above all, ends before
    the next test: no hold leaks into it."""
    locale = LOCALES[code_page_of(request.node)]
    if wine.locale != locale:
        wine.switch_locale(locale)
    yield wine
    wine.end_helpers()
