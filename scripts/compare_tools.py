#!/usr/bin/env python3
"""compare_tools.py OLD NEW [--only FAMILY,...] [--keep] [--jobs N] [--fixtures DIR]
                  [--tests DIR] [--go-src DIR] [--modules DIR]

Runs two bitnames binaries on the same inputs and fails unless every run of
one is byte for byte the run of the other: standard output, standard error
and exit status. It proves that a change of the code (a rewrite, a new walk)
changes nothing a user sees. Each run gets the same argv (argv[0] is
"bitnames" for both), the same standard input (/dev/null unless an input is
piped), the top of the source tree as its directory and an environment of
LC_ALL=C and PATH alone. One line is printed per mismatch: the family, the
command, each channel that differs, with its first differing offset and the
bytes around it; then, per family, its inputs, the runs compared and those
identical. --keep keeps the inputs made (a mismatch line may name one). The
status is 0 when every run is identical, 1 on any mismatch or a run that
hung, 2 on a usage error.

The families, and the commands run on each input:
  fixtures  the files the tests read (tests/show/*.pem, tests/tables/*.asn1)
            and the fixtures tests/show/make_fixtures.py writes (into a
            temporary directory with /usr/bin/python3, or BITNAMES_PYTHON;
            --fixtures DIR takes a made set, e.g.
            build/test/tests/show_fixtures): show FILE, show --json FILE,
            show --strict FILE, show --strict --json FILE and show with the
            file as standard input; a .asn1 file through list --table FILE and
            names --table FILE. Then tool/examples.txt's commands as written,
            --help, --version and list -t of each type.
  tests     the tool's runs by the test suite itself: copies of tool_test and
            show_test of a built test preset (--tests DIR; build/test when it
            is there) run with the tool's path in them, a string of the
            binary, pointed at a recorder of the same length, which keeps each
            run's argv, standard input and the files its arguments name (FILE,
            FILE:NAME, --table=FILE) before it runs the tool; each run is then
            replayed with the copies in place of the paths (a standard input
            that was a directory is "/" again). Left out: the test of a
            terminal's lines (the recorder reads to the end first) and that of
            a 64 MiB value under a memory limit the replay does not set. The
            runs of the tests of unreadable files (run as nobody) are replayed
            as root, their file gone: both tools say it is missing. Skipped
            with a message when no test build is found.
  show      fuzz/show_corpus (show_fuzzer reads each input as a file, leniently
            and strictly): the input as FILE through show, show --json, show
            --strict, show --strict --json, and as standard input through show.
            A leading 0xa5 and its count (the fuzzer's allocation failures)
            are kept: to the tool they are bytes of the file.
  asn1      fuzz/asn1_corpus (asn1_fuzzer reads ASN.1 text; bytes before a NUL
            name the type, a leading 0xa5 fails allocations): the input as it
            is through list --table FILE; then the text as the fuzzer splits it
            (0xa5 dropped, the name cut off) through list --table TEXT[:NAME]
            and names --table TEXT[:NAME] 00ffffffffffffffff (every bit of 64
            set, as content octets).
  decode    fuzz/decode_corpus (decode_fuzzer: the first byte picks the form,
            strictness and size rule): form 0 (hex of content octets) as the
            lines of standard input of names --content, form 1 (hex of DER)
            of names --der, form 2 (DER octets) as the hex argument of names
            --der, form 3 (octets of either form) as the hex argument of names;
            --strict when the fuzzer is strict; the size rule by type: none
            (key-usage), 32 bits (ticket-flags), 5 and 12 bits (a table of
            SIZE (5..MAX) or (12..MAX) written into the temporary directory).
            Forms 0 and 1 also as the argument after --, when the text is one
            line without NUL.
  module    fuzz/corpus (bitnames_fuzzer drives the module, not the tool; its
            inputs are arbitrary bytes): as the lines of standard input of
            names, names --json and value, the tool's line and value readers
            on bytes no one chose.
  ca        /etc/ssl/certs/ca-certificates.crt and every /etc/ssl/certs/*.pem:
            show, show --json, show --strict.
  go        Go's test certificates (golang-1.19-src, /usr/share/go-1.19/src or
            /usr/lib/go-1.19/src; --go-src DIR): every file under
            crypto/*/testdata, every .pem/.der/.crt/.cer/.crl/.csr/.key file,
            every .go file holding a PEM block (whole), each PEM block of those
            files alone, and each DER certificate or key they hold as a hex or
            base64 string (decoded into the temporary directory): show, show
            --json, show --strict.
  python    Python's test certificates: the certificate files of each test/
            and test/certdata/ (capath/ too) of /usr/lib/python3*/ and of each
            pyenv version (/root/.pyenv/versions/*), alike files taken once:
            show, show --json, show --strict. Skipped with a message when none
            is found.
  modules   ../shared/asn1-modules (--modules DIR): every file through list
            --table FILE, and every type its text defines as a BIT STRING
            (found by a regular expression, so a refusal may follow) through
            list --table FILE:NAME and names --table FILE:NAME
            00ffffffffffffffff.


Example: scripts/compare_tools.py /work/base-tool/bitnames build/example/tool/bitnames
"""

import argparse
import base64
import concurrent.futures
import glob
import hashlib
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FAMILIES = ["fixtures", "tests", "show", "asn1", "decode", "module", "ca", "go", "python",
            "modules"]
SHOW_FORMS = [[], ["--json"], ["--strict"], ["--strict", "--json"]]
CERT_FORMS = [[], ["--json"], ["--strict"]]
ALL_BITS = "00ffffffffffffffff"  # content octets: no unused bits, 64 bits set
CERT_SUFFIXES = (".pem", ".der", ".crt", ".cer", ".crl", ".csr", ".key")
TIMEOUT = 60  # seconds; a run this long is reported, not waited for


class Case:
    """One run: the argv after "bitnames", the file piped to standard input
    (None: /dev/null), and the input it belongs to (for the count)."""

    def __init__(self, family, source, args, stdin=None):
        self.family, self.source, self.args, self.stdin = family, source, args, stdin

    def command(self):
        words = [a if isinstance(a, str) else a.decode("utf-8", "backslashreplace")
                 for a in self.args]
        text = "bitnames " + " ".join(shlex.quote(w) for w in words)
        return text + (" < " + shlex.quote(self.stdin) if self.stdin else "")


def files_in(directory):
    return sorted(os.path.join(directory, name) for name in os.listdir(directory)
                  if os.path.isfile(os.path.join(directory, name)))


def show_cases(family, path, forms, piped=False):
    cases = [Case(family, path, ["show"] + form + [path]) for form in forms]
    if piped:
        cases.append(Case(family, path, ["show"], stdin=path))
    return cases


def table_cases(family, path, table):
    return [Case(family, path, ["list", "--table", table]),
            Case(family, path, ["names", "--table", table, ALL_BITS])]


def make_fixtures(temp):
    directory = os.path.join(temp, "show_fixtures")
    python = os.environ.get("BITNAMES_PYTHON", "/usr/bin/python3")
    subprocess.run([python, os.path.join(ROOT, "tests/show/make_fixtures.py"), directory],
                   check=True, cwd=ROOT)
    return directory


def fixture_cases(args, temp):
    directory = args.fixtures or make_fixtures(temp)
    cases = []
    paths = [os.path.relpath(p, ROOT)
             for p in sorted(glob.glob(os.path.join(ROOT, "tests/show/*.pem")))]
    for root, _, names in sorted(os.walk(directory)):
        paths += sorted(os.path.join(root, n) for n in names if n != "made")
    for path in paths:
        cases += show_cases("fixtures", path, SHOW_FORMS, piped=True)
    for path in sorted(glob.glob(os.path.join(ROOT, "tests/tables/*.asn1"))):
        path = os.path.relpath(path, ROOT)
        cases += table_cases("fixtures", path, path)
    commands = [["--help"], ["--version"]]
    with open(os.path.join(ROOT, "tool/examples.txt"), encoding="utf-8") as examples:
        commands += [line[len("$ bitnames "):].split() for line in examples
                     if line.startswith("$ bitnames ")]
    listing = subprocess.run([args.old, "--help"], capture_output=True, env=ENV, check=False)
    help_text = listing.stdout.decode("ascii", "replace")
    types = re.findall(r"^  ([a-z][a-z0-9-]+) ", help_text.split("\nTypes,", 1)[-1], re.M)
    commands += [["list", "-t", t] for t in types]
    for words in commands:
        cases.append(Case("fixtures", "command: " + " ".join(words), words))
    return cases


def corpus(name):
    return files_in(os.path.join(ROOT, "fuzz", name))


def show_corpus_cases(args, temp):
    return [c for path in corpus("show_corpus")
            for c in show_cases("show", os.path.relpath(path, ROOT), SHOW_FORMS, piped=True)]


def asn1_corpus_cases(args, temp):
    cases = []
    for path in corpus("asn1_corpus"):
        relative = os.path.relpath(path, ROOT)
        cases.append(Case("asn1", relative, ["list", "--table", relative]))
        with open(path, "rb") as f:
            data = f.read()
        if data[:1] == b"\xa5":
            data = data[1:]
        name = None
        if b"\0" in data:
            name, data = data.split(b"\0", 1)
        text = os.path.join(temp, "asn1", os.path.basename(path) + ".asn1")
        with open(text, "wb") as f:
            f.write(data)
        table = text.encode() + (b":" + name if name is not None else b"")
        cases += table_cases("asn1", relative, table)
    return cases


def sized_table(temp, bits):
    path = os.path.join(temp, "sized%d.asn1" % bits)
    with open(path, "w", encoding="ascii") as f:
        f.write("Sized ::= BIT STRING { digitalSignature (0), nonRepudiation (1),\n"
                "    keyEncipherment (2), dataEncipherment (3), keyAgreement (4),\n"
                "    keyCertSign (5), cRLSign (6), encipherOnly (7), decipherOnly (8) }\n"
                "    (SIZE (%d..MAX))\n" % bits)
    return path


def decode_corpus_cases(args, temp):
    sizes = [["-t", "key-usage"], ["-t", "ticket-flags"],
             ["--table", sized_table(temp, 5)], ["--table", sized_table(temp, 12)]]
    cases = []
    for path in corpus("decode_corpus"):
        relative = os.path.relpath(path, ROOT)
        with open(path, "rb") as f:
            data = f.read()
        if not data:
            cases.append(Case("decode", relative, ["names"], stdin=relative))
            continue
        mode, strict, size = data[0] % 4, data[0] // 4 % 2, data[0] // 8 % 4
        rest = data[1:]
        options = (["--strict"] if strict else []) + sizes[size]
        if mode in (0, 1):
            form = ["--content"] if mode == 0 else ["--der"]
            piped = os.path.join(temp, "decode", os.path.basename(path))
            with open(piped, "wb") as f:
                f.write(rest)
            cases.append(Case("decode", relative, ["names"] + form + options, stdin=piped))
            if b"\n" not in rest and b"\0" not in rest:
                cases.append(Case("decode", relative, ["names"] + form + options + ["--", rest]))
        else:
            form = ["--der"] if mode == 2 else []
            cases.append(Case("decode", relative, ["names"] + form + options + [rest.hex()]))
    return cases


def module_corpus_cases(args, temp):
    return [Case("module", os.path.relpath(p, ROOT), words, stdin=os.path.relpath(p, ROOT))
            for p in corpus("corpus") for words in (["names"], ["names", "--json"], ["value"])]


def ca_cases(args, temp):
    paths = ["/etc/ssl/certs/ca-certificates.crt"] + sorted(glob.glob("/etc/ssl/certs/*.pem"))
    return [c for p in paths if os.path.isfile(p) for c in show_cases("ca", p, CERT_FORMS)]


def go_strings(text):
    """The DER objects a Go source holds as hex or base64 strings, concatenated
    with + across lines or not."""
    found = []
    for m in re.finditer(rb'(?:"[0-9a-fA-F]*"\s*\+\s*)*"30[0-9a-fA-F]*"', text):
        digits = re.sub(rb'["+\s]', b"", m.group(0))
        if len(digits) >= 100 and len(digits) % 2 == 0:
            found.append(bytes.fromhex(digits.decode()))
    for m in re.finditer(rb'(?:"[A-Za-z0-9+/=]*"\s*\+\s*)*"MI[A-Za-z0-9+/=]*"', text):
        letters = re.sub(rb'["+\s]', b"", m.group(0))
        if len(letters) >= 100:
            try:
                found.append(base64.b64decode(letters, validate=True))
            except ValueError:
                pass
    return found


def go_cases(args, temp):
    src = args.go_src or next((d for d in ("/usr/share/go-1.19/src", "/usr/lib/go-1.19/src")
                               if os.path.isdir(d)), None)
    if src is None:
        print("go: golang-1.19-src not found (--go-src DIR), skipped", file=sys.stderr)
        return []
    paths, extracted = [], []
    for root, dirs, names in os.walk(src):
        dirs.sort()
        for name in sorted(names):
            path = os.path.join(root, name)
            relative = os.path.relpath(path, src)
            if (relative.startswith("crypto/") and "/testdata/" in relative) or \
                    name.endswith(CERT_SUFFIXES):
                paths.append(path)
            elif name.endswith(".go"):
                with open(path, "rb") as f:
                    text = f.read()
                blocks = [m.group(0) for m in re.finditer(
                    rb"-----BEGIN ([A-Z0-9 #]+)-----.*?-----END \1-----", text, re.S)]
                if blocks:
                    paths.append(path)
                stem = os.path.join(temp, "go", relative.replace("/", "_"))
                for n, block in enumerate(blocks, 1):
                    extracted.append((stem + "-%d.pem" % n, block + b"\n"))
                for n, der in enumerate(go_strings(text), 1):
                    extracted.append((stem + "-%d.der" % n, der))
    for path, content in extracted:
        with open(path, "wb") as f:
            f.write(content)
        paths.append(path)
    return [c for p in paths for c in show_cases("go", p, CERT_FORMS)]


def python_cases(args, temp):
    roots = sorted(glob.glob("/usr/lib/python3*/test")) + \
        sorted(glob.glob("/root/.pyenv/versions/*/lib/python*/test"))
    seen, paths = set(), []
    for root in roots:
        for directory in (root, os.path.join(root, "certdata"), os.path.join(root, "capath"),
                          os.path.join(root, "certdata", "capath")):
            if not os.path.isdir(directory):
                continue
            for path in files_in(directory):
                if directory == root and not path.endswith(CERT_SUFFIXES):
                    continue
                if path.endswith((".py", ".pyc")):
                    continue
                with open(path, "rb") as f:
                    digest = hashlib.sha256(f.read()).digest()
                if digest not in seen:
                    seen.add(digest)
                    paths.append(path)
    if not paths:
        print("python: no test certificates of Python on this machine, skipped", file=sys.stderr)
    return [c for p in paths for c in show_cases("python", p, CERT_FORMS)]


RECORDER = r"""#!/bin/sh
# One run of the tool under a test: its argv, standard input and named files
# kept in a directory of its own, then the tool run on the same.
run=$(mktemp -d %(record)s/run.XXXXXXXX) || exit 127
printf '%%s\0' "$@" >"$run/argv"
if [ -t 0 ]; then : >"$run/terminal"
elif ! cat >"$run/stdin" 2>/dev/null; then rm "$run/stdin"; : >"$run/unreadable"; fi
n=0
for arg in "$@"; do
    n=$((n + 1))
    path=${arg#--table=}
    if [ -f "$path" ]; then cp "$path" "$run/file.$n" 2>/dev/null
    elif [ -f "${path%%:*}" ]; then cp "${path%%:*}" "$run/table.$n" 2>/dev/null; fi
done
[ -f "$run/stdin" ] && exec %(tool)s "$@" <"$run/stdin"
exec %(tool)s "$@"
"""
LEFT_OUT = "-Tool.ATerminalsLinesAreAnsweredAtOnce:Tool.RunningOutOfMemoryExitsWithOne"


def record_test_runs(build, temp):
    """Runs tool_test and show_test of build with a recorder in the tool's
    place; gives the directories of the runs kept."""
    tool = os.path.join(build, "tool", "bitnames").encode()
    record = os.path.join(temp, "tests")
    os.mkdir(record)
    # The tests of unreadable files run the tool as nobody (setpriv): the
    # recorder, then, must reach the tool and write its runs as nobody too.
    os.chmod(temp, 0o755)
    os.chmod(record, 0o1777)
    # The recorder's folder is short (a test build's path may be), and lives
    # only while the tests run.
    stem = tempfile.mkdtemp(prefix="ct", dir="/tmp")
    try:
        os.chmod(stem, 0o755)
        if len(stem) + len("/bitnames") > len(tool):
            sys.exit("tests: the path of %s is shorter than the recorder's" % tool.decode())
        # As many slashes as make the recorder's path as long as the tool's.
        recorder = stem + "/" * (len(tool) - len(stem) - len("bitnames")) + "bitnames"
        with open(recorder, "w", encoding="ascii") as f:
            f.write(RECORDER % {"record": shlex.quote(record),
                                "tool": shlex.quote(tool.decode())})
        os.chmod(recorder, 0o755)
        for test in ("tool_test", "show_test"):
            with open(os.path.join(build, "tests", test), "rb") as f:
                binary = f.read()
            if binary.count(tool + b"\0") != 1:
                sys.exit("tests: %s does not hold the tool's path once" % test)
            copy = os.path.join(temp, test)
            with open(copy, "wb") as f:
                f.write(binary.replace(tool + b"\0", recorder.encode() + b"\0"))
            os.chmod(copy, 0o755)
            # The tests' verdicts are not this script's: they may fail under
            # the recorder (it reads standard input to the end, is not the tool).
            subprocess.run([copy, "--gtest_filter=" + LEFT_OUT],
                           cwd=os.path.join(build, "tests"), stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, check=False)
    finally:
        shutil.rmtree(stem, ignore_errors=True)
    return sorted(os.path.join(record, d) for d in os.listdir(record))


def tests_cases(args, temp):
    build = args.tests or os.path.join(ROOT, "build", "test")
    if not os.path.isfile(os.path.join(build, "tests", "tool_test")):
        print("tests: no built test preset (--tests DIR), skipped", file=sys.stderr)
        return []
    cases = []
    for run_dir in record_test_runs(os.path.abspath(build), temp):
        with open(os.path.join(run_dir, "argv"), "rb") as f:
            words = f.read().split(b"\0")[:-1]
        if os.path.exists(os.path.join(run_dir, "terminal")):
            continue
        for n in range(len(words)):
            copy = os.path.join(run_dir, "file.%d" % (n + 1))
            table = os.path.join(run_dir, "table.%d" % (n + 1))
            option = b"--table=" if words[n].startswith(b"--table=") else b""
            if os.path.exists(copy):
                words[n] = option + copy.encode()
            elif os.path.exists(table):
                words[n] = option + table.encode() + b":" + words[n].split(b":")[-1]
        stdin = os.path.join(run_dir, "stdin")
        if os.path.exists(os.path.join(run_dir, "unreadable")):
            stdin = "/"
        # Runs alike in argv and input count as one input.
        digest = hashlib.sha256(b"\0".join(words))
        if stdin != "/":
            with open(stdin, "rb") as f:
                digest.update(f.read())
        cases.append(Case("tests", digest.hexdigest(), words, stdin=stdin))
    return cases


BIT_STRING_TYPE = re.compile(
    rb"^[ \t]*([A-Z][A-Za-z0-9-]*)\s*::=\s*(?:\[[^\]]*\]\s*)?(?:(?:IMPLICIT|EXPLICIT)\s+)?"
    rb"BIT\s+STRING", re.M)


def modules_cases(args, temp):
    directory = args.modules or os.path.join(os.path.dirname(ROOT), "shared", "asn1-modules")
    if not os.path.isdir(directory):
        directory = "/work/shared/asn1-modules"
    if not os.path.isdir(directory):
        print("modules: ../shared/asn1-modules not found (--modules DIR), skipped",
              file=sys.stderr)
        return []
    cases = []
    for root, dirs, names in os.walk(directory):
        dirs.sort()
        for name in sorted(names):
            path = os.path.join(root, name)
            if name == "README.md":
                continue
            cases.append(Case("modules", path, ["list", "--table", path]))
            with open(path, "rb") as f:
                types = dict.fromkeys(BIT_STRING_TYPE.findall(f.read()))
            for type_name in types:
                cases += table_cases("modules", path, path.encode() + b":" + type_name)
    return cases


MAKERS = {"fixtures": fixture_cases, "tests": tests_cases, "show": show_corpus_cases,
          "asn1": asn1_corpus_cases, "decode": decode_corpus_cases,
          "module": module_corpus_cases, "ca": ca_cases, "go": go_cases,
          "python": python_cases, "modules": modules_cases}
ENV = {"LC_ALL": "C", "PATH": "/usr/bin:/bin"}


def run(tool, case):
    # os.open, which opens a directory too (the tests' unreadable input).
    stdin = os.open(os.path.join(ROOT, case.stdin), os.O_RDONLY) if case.stdin \
        else subprocess.DEVNULL
    try:
        r = subprocess.run(["bitnames"] + case.args, executable=tool, stdin=stdin,
                           capture_output=True, cwd=ROOT, env=ENV, timeout=TIMEOUT, check=False)
        return r.stdout, r.stderr, r.returncode
    except subprocess.TimeoutExpired:
        return None
    finally:
        if case.stdin:
            os.close(stdin)


def excerpt(data, at):
    return repr(data[max(0, at - 20):at + 40])


def first_difference(a, b):
    n = min(len(a), len(b))
    return next((i for i in range(n) if a[i] != b[i]), n)


def compare(old, new, case):
    """The mismatch line of one case, or None when both runs are alike."""
    a, b = run(old, case), run(new, case)
    if a is None or b is None:
        return "%s %s: %s ran over %d s" % (case.family, case.command(),
                                           "old" if a is None else "new", TIMEOUT)
    faults = []
    for channel, x, y in (("stdout", a[0], b[0]), ("stderr", a[1], b[1])):
        if x != y:
            at = first_difference(x, y)
            faults.append("%s differs at offset %d (old %d bytes %s, new %d bytes %s)"
                          % (channel, at, len(x), excerpt(x, at), len(y), excerpt(y, at)))
    if a[2] != b[2]:
        faults.append("status differs (old %d, new %d)" % (a[2], b[2]))
    if not faults:
        return None
    command = case.command()
    # The corpus file a command made from it came from, when it does not say.
    if case.source not in command and os.path.isfile(os.path.join(ROOT, case.source)):
        command += " [from %s]" % case.source
    return "%s %s: %s" % (case.family, command, "; ".join(faults))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[1],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--only", help="comma-separated families: " + ",".join(FAMILIES))
    parser.add_argument("--fixtures", help="a made set of show fixtures")
    parser.add_argument("--tests", help="a build of the test preset (default build/test)")
    parser.add_argument("--go-src", help="Go's src directory")
    parser.add_argument("--modules", help="the asn1-modules directory")
    parser.add_argument("--keep", action="store_true",
                        help="keep the temporary directory of the inputs made")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 4)
    args = parser.parse_args()
    for tool in (args.old, args.new):
        if not os.access(tool, os.X_OK):
            parser.error("%s is not an executable" % tool)
    args.old, args.new = os.path.abspath(args.old), os.path.abspath(args.new)
    if args.fixtures:
        args.fixtures = os.path.abspath(args.fixtures)
    families = args.only.split(",") if args.only else FAMILIES
    for family in families:
        if family not in MAKERS:
            parser.error("no family %s (%s)" % (family, ",".join(FAMILIES)))

    temp = tempfile.mkdtemp(prefix="compare_tools.")
    try:
        for sub in ("asn1", "decode", "go"):
            os.mkdir(os.path.join(temp, sub))
        cases = [c for family in families for c in MAKERS[family](args, temp)]
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            results = list(pool.map(lambda c: compare(args.old, args.new, c), cases))
    finally:
        if args.keep:
            print("the inputs made are kept in " + temp, file=sys.stderr)
        else:
            shutil.rmtree(temp, ignore_errors=True)

    mismatches = 0
    for line in results:
        if line is not None:
            mismatches += 1
            print(line)
    print("%-9s %7s %9s %9s" % ("family", "inputs", "compared", "identical"))
    totals = [0, 0, 0]
    for family in families:
        mine = [(c, r) for c, r in zip(cases, results) if c.family == family]
        counts = [len({c.source for c, _ in mine}), len(mine), sum(r is None for _, r in mine)]
        totals = [t + n for t, n in zip(totals, counts)]
        print("%-9s %7d %9d %9d" % ((family,) + tuple(counts)))
    print("%-9s %7d %9d %9d" % (("total",) + tuple(totals)))
    print("identical" if mismatches == 0 else "%d runs differ" % mismatches)
    return 0 if mismatches == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
