"""What a cleaned output must hold, worked out from the input's bytes alone.

Written from the cleaning rules as the README gives them, independently of the
program's code, over the whole buffer at once:
- bytes are characters one to one; every byte is kept (NUL, 0x1A, lone CR, 0x80-0xFF);
- a file that starts with a byte-order mark (FF FE or FE FF) and has an even length is
  UTF-16 text of that byte order instead, and its copy starts with the same mark;
- a line ends at LF, and a CR directly before that LF belongs to the line end;
- the line "%T<TAB>POBS" (ASCII letters in any case) starts a skip, which ends at the next
  line beginning "%T" or "%E" (any case) and keeps that line; a second POBS header inside a
  skip goes on skipping;
- every kept line is written with CR LF after it.
"""

import string

UTF16_MARKS = {b"\xff\xfe": "utf-16-le", b"\xfe\xff": "utf-16-be"}
ASCII_TO_LOWER = {ord(c): ord(c.lower()) for c in string.ascii_uppercase}


def fold(text):
    """The letters A-Z in lower case; no other character is folded."""
    return text.lower() if isinstance(text, bytes) else text.translate(ASCII_TO_LOWER)


def read_lines(text, lf, cr):
    """The lines of `text` without their line ends."""
    *terminated, last = text.split(lf)
    lines = [line[:-1] if line.endswith(cr) else line for line in terminated]
    if last:
        lines.append(last)  # a last line without a line end keeps a CR it ends with
    return lines


def clean_text(text, literal):
    """The cleaned text; `literal` spells an ASCII string in the text's own type."""
    header = literal("%t\tpobs")
    skip_ends = (literal("%t"), literal("%e"))
    kept = []
    skipping = False
    for line in read_lines(text, literal("\n"), literal("\r")):
        is_header = fold(line) == header
        if skipping and not is_header and fold(line[:2]) in skip_ends:
            skipping = False
        elif is_header:
            skipping = True
        if not skipping:
            kept.append(line)
    return literal("").join(line + literal("\r\n") for line in kept)


def clean(data):
    """The bytes of the cleaned copy of an input holding `data`."""
    mark = data[:2]
    if mark in UTF16_MARKS and len(data) % 2 == 0:
        codec = UTF16_MARKS[mark]
        text = data[2:].decode(codec, "surrogatepass")
        return mark + clean_text(text, str).encode(codec, "surrogatepass")
    return clean_text(data, str.encode)
