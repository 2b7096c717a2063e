"""The stand-in against Wine: clipboards from the host's generator (only what Wine can be made to do: no failing
calls, no late rendering) placed under Wine as their copying program placed them, the program run on each, and what
every reader sees afterwards, with the boxes shown, compared with what the stand-in showed for the same seed.
`generated_clipboards.jsonl` holds both, written by the host tool describe_generated (its ctest test says when the
file is stale)."""

import json
import os

import pytest
from helper_programs import Button, empty_clipboard, listed, place_arguments, read_clipboard, show_box
from wine_session import wine_exceptions

from cases import MOSTLY_LOWER, NO_TEXT, NOT_SET
from test_program import end_program, press, start_timeout, wait_for_exit

ROWS_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "generated_clipboards.jsonl")
BOX_TEXTS = {"question": MOSTLY_LOWER, "no_text": NO_TEXT, "not_set": NOT_SET}


def load_rows():
    with open(ROWS_FILE, encoding="ascii") as file:
        return [json.loads(line) for line in file]


ROWS = load_rows()

# Where Wine differs from the stand-in, by seed, each difference named; none is left.
NAMED_DIFFERENCES: dict[int, str] = {}


def marks_of(row):
    marks = [pytest.mark.code_page(row["code_page"])]
    if row["seed"] in NAMED_DIFFERENCES:
        marks.append(pytest.mark.xfail(reason=NAMED_DIFFERENCES[row["seed"]], strict=True))
    return marks


def format_of(label):
    """A format as the file names it: its number, or a registered format's name."""
    return listed(label if label.isdigit() else f"'{label}'")


@pytest.mark.starts_program
@pytest.mark.parametrize("program", ("twin", "pe32"))
@pytest.mark.parametrize("row", [pytest.param(row, marks=marks_of(row), id=f"seed{row['seed']}") for row in ROWS])
def test_generated_clipboard(session, programs, program, row, tmp_path):
    if row["placed"]:
        place_arguments(session, [f"{label}={data}+0" for label, data in row["placed"]])
    else:
        empty_clipboard(session)
    exceptions = str(tmp_path / "exceptions.log")
    running = session.start_program(programs[program], exception_log=exceptions)
    try:
        for number, box in enumerate(row["boxes"]):
            shown = show_box(session, start_timeout(program) if number == 0 else 30)
            assert shown.found and shown.text == BOX_TEXTS[box], f"box {number}: {shown.said}"
            if box == "question":
                press(session, Button.YES if row["answer"] == "yes" else Button.NO)
            else:
                press(session, Button.OK)
        wait_for_exit(session, running, start_timeout(program))
    finally:
        end_program(session, running)
    assert wine_exceptions(exceptions) == [], "exceptions the program raised"
    after = read_clipboard(session)
    # A block a reader cannot have (Wine renders nothing from a text without a whole unit) is empty in the file.
    want = {format_of(label): bytes.fromhex(data) or None for label, data in row["after"]}
    assert differences(after, want) == [], f"seed {row['seed']}: what readers see under Wine and on the stand-in"


def differences(after, want):
    """Each format listed in another place, or with other bytes, under Wine than on the stand-in."""
    found = []
    if list(after.formats) != list(want):
        found.append(f"listed {[str(which) for which in after.formats]} on Wine, {[str(which) for which in want]}")
    for which, data in want.items():
        seen = after.block(which)
        if which in after.formats and seen != data:
            found.append(f"{which}: Wine {seen and seen.hex()}, stand-in {data and data.hex()}")
    return found
