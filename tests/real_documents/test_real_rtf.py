"""The RTF reader on documents real writers make at test time (pandoc, AbiWord, LibreOffice) from documents Debian
packages ship: HTML documentation in English, German, Russian, Japanese, Korean and both Chinese scripts, Markdown
with footnotes, LibreOffice's templates. LibreOffice writes the Asian and Russian pages in a legacy locale of their
language (made with localedef in the build folder), where its fonts get double-byte charsets (128, 129, 134, 136) or
204 and its stand-ins for \\u are \\'hh escapes in their code page. Two readers that share no code with the program,
pandoc and AbiWord (which shows the footnotes and field results pandoc skips when \\* stands before them), extract
the shown text before and after: every document must be accepted, change only in the case of ASCII letters, and show
the same text with exactly its ASCII letters swapped, but for what each reader shows of its own (see below)."""

import concurrent.futures
import glob
import os
import re
import shutil
import signal
import subprocess
import time

import pytest

FAQ = "/usr/share/doc/debian/FAQ"
REFERENCE = "/usr/share/debian-reference"
TEMPLATES = "/usr/lib/libreoffice/share/template/common"
# Markdown with footnotes, which pandoc writes behind \\*.
MARKDOWN = ["/usr/share/doc/python3-pip/html/installation.md",
            "/usr/share/doc/python3-pip/html/topics/local-project-installs.md"]
# FAQ chapters taken in every language: a deterministic sample of small and large ones.
CHAPTERS = ["basic-defs", "customizing", "faqinfo", "pkg-basics"]
# Language, its FAQ (or reference) pages, and the locale LibreOffice writes it in: a legacy one for the languages
# whose Windows code page is not 1252, so that the fonts carry that code page's charset.
LANGUAGES = {
    "en": ("{faq}/{chapter}.en.html", None),
    "de": ("{faq}/de/{chapter}.de.html", None),
    "ru": ("{faq}/ru/{chapter}.ru.html", ("ru_RU", "CP1251")),
    "ja": ("{faq}/ja/{chapter}.ja.html", ("ja_JP", "EUC-JP")),
    "ko": ("{faq}/ko/{chapter}.ko.html", ("ko_KR", "EUC-KR")),
    "zh-cn": ("{faq}/zh-cn/{chapter}.zh-cn.html", ("zh_CN", "GB2312")),
    "zh-tw": (None, ("zh_TW", "BIG5")),
}
# AbiWord takes from 10 s to minutes to read any larger page of this book.
ZH_TW_PAGES = ["apa", "pr01"]
DOUBLE_BYTE_CHARSETS = {"ja": b"128", "ko": b"129", "zh-cn": b"134", "zh-tw": b"136"}
WRITERS = ["pandoc", "abiword", "libreoffice"]
TIMEOUT = 600


def run(command, cwd=None, env=None, timeout=TIMEOUT):
    """Runs a command in a session of its own, so that every process it starts (soffice starts two) ends with it."""
    process = subprocess.Popen(command, cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               start_new_session=True)
    try:
        out, err = process.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.communicate()
        raise
    finally:
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    return process.returncode, out, err


def checked(command, **kwargs):
    code, out, err = run(command, **kwargs)
    assert code == 0, f"{command[0]} failed ({code}): {err.decode(errors='replace')[-2000:]}"
    return out


def sources():
    """(language, path) of every HTML page, in a fixed order."""
    pages = []
    for language, (pattern, _) in LANGUAGES.items():
        if language == "zh-tw":
            pages += [(language, f"{REFERENCE}/{page}.zh-tw.html") for page in ZH_TW_PAGES]
        else:
            pages += [(language, pattern.format(faq=FAQ, chapter=chapter)) for chapter in CHAPTERS]
    for _, path in pages:
        assert os.path.exists(path), f"{path} is missing: scripts/setup.sh installs its package"
    return pages


def swap_ascii(data):
    return bytes(byte ^ 0x20 if (byte | 0x20) in range(0x61, 0x7B) else byte for byte in data)


def make_locales(root):
    """The legacy locales LibreOffice writes the Asian and Russian pages in, in the build folder (LOCPATH)."""
    path = os.path.join(root, "locales")
    os.makedirs(path, exist_ok=True)
    for _, locale in LANGUAGES.values():
        if locale is None:
            continue
        name = f"{locale[0]}.{locale[1]}"
        if not os.path.isdir(os.path.join(path, name)):
            # localedef warns about some source files and still writes the locale: its result is checked below.
            run(["localedef", "-i", locale[0], "-f", locale[1], os.path.join(path, name)])
        assert os.path.isdir(os.path.join(path, name)), f"localedef made no {name}"
    return path


def writers_environment(root):
    """The writers' home and temporary files in the build folder, never the user's."""
    temporary = os.path.join(root, "tmp")
    os.makedirs(temporary, exist_ok=True)
    return dict(os.environ, HOME=root, TMPDIR=temporary)


def soffice(root, profile, files, outdir, locale=None, locales=None, html=False):
    env = writers_environment(root)
    if locale is not None:
        env.update(LOCPATH=locales, LC_ALL=f"{locale[0]}.{locale[1]}", LANG=f"{locale[0]}.{locale[1]}")
    command = ["soffice", "--headless", "--norestore", f"-env:UserInstallation=file://{root}/{profile}"]
    if html:
        command.append("--infilter=HTML (StarWriter)")
    checked(command + ["--convert-to", "rtf:Rich Text Format", "--outdir", outdir] + files, env=env)


def write_documents(root):
    """Every writer's RTF documents: a list of (writer, language, path)."""
    documents = []
    pages = sources()
    # pandoc: the HTML pages and the Markdown; AbiWord: the pages and the Markdown as OpenDocument. One document a
    # call (AbiWord given many at once slows down with each), two at a time.
    odt_dir, pandoc_dir, abiword_dir = (os.path.join(root, name) for name in ("odt", "pandoc", "abiword"))
    for folder in (odt_dir, pandoc_dir, abiword_dir):
        os.makedirs(folder, exist_ok=True)
    odts = [os.path.join(odt_dir, os.path.basename(path)[:-3] + ".odt") for path in MARKDOWN]
    for source, odt in zip(MARKDOWN, odts):
        checked(["pandoc", "-f", "markdown", "-t", "odt", "-o", odt, source], cwd=os.path.dirname(source))
    jobs = []
    for language, path in pages + [("en-md", path) for path in MARKDOWN]:
        target = os.path.join(pandoc_dir, os.path.basename(path).rsplit(".", 1)[0] + ".rtf")
        kind = "markdown" if path.endswith(".md") else "html"
        jobs.append(("pandoc", language, target,
                     ["pandoc", "-s", "-f", kind, "-t", "rtf", "-o", target, path], os.path.dirname(path)))
    for language, path in pages + [("en-md", path) for path in odts]:
        target = os.path.join(abiword_dir, os.path.basename(path).rsplit(".", 1)[0] + ".rtf")
        jobs.append(("abiword", language, target, ["abiword", "--to=rtf", "-o", target, path], abiword_dir))
    home = writers_environment(root)
    with concurrent.futures.ThreadPoolExecutor(2) as pool:
        list(pool.map(lambda job: checked(job[3], cwd=job[4], env=home), jobs))
    documents += [(writer, language, target) for writer, language, target, _, _ in jobs]
    # LibreOffice: the pages of each language in one call, in that language's locale (its profile in the build
    # folder takes the locale from the environment at each start); the templates and the OpenDocument files in one
    # more.
    locales = make_locales(root)
    office_dir = os.path.join(root, "libreoffice")
    for language, (_, locale) in LANGUAGES.items():
        files = [path for page_language, path in pages if page_language == language]
        outdir = os.path.join(office_dir, language)
        soffice(root, "profile", files, outdir, locale, locales, html=True)
        documents += [("libreoffice", language, os.path.join(outdir, os.path.basename(path)[:-5] + ".rtf"))
                      for path in files]
    # Every third template: text boxes, fields, tables, letterheads.
    templates = sorted(glob.glob(f"{TEMPLATES}/**/*.ott", recursive=True))[::3]
    assert templates, f"no templates under {TEMPLATES}: scripts/setup.sh installs LibreOffice"
    outdir = os.path.join(office_dir, "templates")
    soffice(root, "profile", templates + odts, outdir)
    documents += [("libreoffice", "en-template" if path.endswith(".ott") else "en-md",
                   os.path.join(outdir, os.path.basename(path)[:-4] + ".rtf")) for path in templates + odts]
    for writer, language, path in documents:
        assert os.path.exists(path), f"{writer} wrote no {path}"
    # The Asian pages as LibreOffice writes them in their legacy locales: fonts of their double-byte charsets.
    for language, charset in DOUBLE_BYTE_CHARSETS.items():
        for path in glob.glob(os.path.join(office_dir, language, "*.rtf")):
            with open(path, "rb") as file:
                assert b"\\fcharset" + charset in file.read(), f"{path} has no font of charset {charset}"
    return documents


def pandoc_text(path):
    """pandoc's plain text of a document: the shown text, field results and footnotes included."""
    return checked(["pandoc", "-f", "rtf", "-t", "plain", "--wrap=none", path])


def token_problem(before, after, may_stay):
    """Where `after` is not `before` with its ASCII letters swapped, word by word, but for words `may_stay` lets
    come back as they were."""
    old_words, new_words = re.split(rb"(\s+)", before), re.split(rb"(\s+)", after)
    if len(old_words) != len(new_words):
        return first_difference(swap_ascii(before), after)
    for old, new in zip(old_words, new_words):
        if new != swap_ascii(old) and not (new == old and may_stay(old)):
            return first_difference(swap_ascii(before), after)
    return None


def pandoc_problem(rtf, before, after):
    # pandoc writes "[image]" for a picture; and it writes text formatted \caps or \scaps in capitals, whatever their
    # case.
    before, after = before.replace(b"[image]", b"[]"), after.replace(b"[image]", b"[]")
    uses_caps = re.search(rb"\\s?caps(?![a-z0])", rtf) is not None
    return token_problem(before, after, lambda word: uses_caps and word.upper() == word)


# AbiWord shows the text of an \info title before its first \~ at the start of the document, which is hidden text
# for the program and comes back as it was.
ABIWORD_TITLE = re.compile(rb"\{\\title ([^\\{}]*)\\~")
# AbiWord computes a DATE or TITLE field itself instead of showing its result: today's date and the document's
# title, both hidden text for the program, come back as they were.
PLAIN_TITLE = re.compile(rb"\{\\title ([^\\{}]+)\}")


def abiword_problem(rtf, before, after):
    title = ABIWORD_TITLE.search(rtf)
    if title:
        leak = title.group(1) + "\u00a0".encode()
        if before.startswith(leak):
            if not after.startswith(leak):
                return f"the title AbiWord shows changed: {after[:len(leak)]!r}"
            before, after = before[len(leak):], after[len(leak):]
    computed = [time.strftime("%A %B %d, %Y").encode()]
    if re.search(rb"\\fldinst\s*TITLE", rtf):
        computed += PLAIN_TITLE.findall(rtf)
    for text in computed:
        before, after = before.replace(text, b"\0"), after.replace(text, b"\0")
    return token_problem(before, after, lambda word: False)


def abiword_text(root, path):
    """AbiWord's plain text of a document, or None when AbiWord cannot read it (it aborts on some of LibreOffice's
    templates as LibreOffice writes them, inverted or not)."""
    target = path[:-4] + ".txt"
    code, _, err = run(["abiword", "--to=txt", "-o", target, path], cwd=os.path.dirname(path),
                       env=writers_environment(root))
    if code == -signal.SIGABRT:
        return None
    assert code == 0, f"abiword failed on {path} ({code}): {err.decode(errors='replace')[-2000:]}"
    with open(target, "rb") as file:
        return file.read()


def judge(root, path):
    """The problems both readers find with the inverted document beside `path`, as text."""
    with open(path, "rb") as file:
        rtf = file.read()
    inverted = inverted_path(path)
    problems = []
    problem = pandoc_problem(rtf, pandoc_text(path), pandoc_text(inverted))
    if problem:
        problems.append(f"pandoc: {problem}")
    before, after = abiword_text(root, path), abiword_text(root, inverted)
    if before is None and after is None:
        return problems, False
    if before is None or after is None:
        problems.append("AbiWord reads one of the two only")
    else:
        problem = abiword_problem(rtf, before, after)
        if problem:
            problems.append(f"AbiWord: {problem}")
    return problems, True


@pytest.fixture(scope="session")
def rtf_documents(work_dir):
    root = os.path.join(work_dir, "rtf")
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(root)
    return root, write_documents(root)


def inverted_path(path):
    return path[:-4] + ".inverted.rtf"


@pytest.mark.parametrize("writer", WRITERS)
def test_real_rtf(writer, rtf_documents, invert_rich):
    root, documents = rtf_documents
    mine = [(language, path) for document_writer, language, path in documents if document_writer == writer]
    assert mine
    problems = []
    judged = []
    for language, path in mine:
        with open(path, "rb") as file:
            original = file.read()
        inverted = invert_rich("rtf", original)
        name = f"{language} {os.path.basename(path)}"
        if inverted is None:
            problems.append(f"{name}: refused")
            continue
        changed = [(a, b) for a, b in zip(original, inverted) if a != b]
        if len(inverted) != len(original) or any(b != a ^ 0x20 or (a | 0x20) not in range(0x61, 0x7B)
                                                 for a, b in changed):
            problems.append(f"{name}: a byte other than an ASCII letter's case changed")
            continue
        with open(inverted_path(path), "wb") as file:
            file.write(inverted)
        judged.append((name, path))
    unread = []
    with concurrent.futures.ThreadPoolExecutor(2) as pool:
        for (name, _), (found, read) in zip(judged, pool.map(lambda item: judge(root, item[1]), judged)):
            problems += [f"{name}: {problem}" for problem in found]
            if not read:
                unread.append(name)
    counts = {}
    for language, _ in mine:
        counts[language] = counts.get(language, 0) + 1
    print(f"{writer}: {len(mine)} documents, by language {counts}; AbiWord cannot read {len(unread)}: {unread}")
    assert not problems, "\n".join(problems)


def first_difference(expected, got):
    at = next((i for i, (a, b) in enumerate(zip(expected, got)) if a != b), min(len(expected), len(got)))
    start = max(0, at - 60)
    return f"expected {expected[start:at + 60]!r}, got {got[start:at + 60]!r}"
