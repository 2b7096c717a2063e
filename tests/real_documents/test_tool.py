"""The tool the real-document tests run the readers through: a block it accepts comes back inverted, one it refuses
as None."""


def test_accepts_and_refuses(invert_rich):
    assert invert_rich("rtf", rb"{\rtf1 tEXT}") == rb"{\rtf1 Text}"
    assert invert_rich("rtf", b"no rtf at all") is None
