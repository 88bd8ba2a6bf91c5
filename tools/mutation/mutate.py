#!/usr/bin/python3
"""Mutation pass: applies one single-rule fault at a time to our sources and reruns the tests.

Works on a private copy of the tree with its own build folder (never the normal build), picks
a fixed budget of mutants from a seed, rebuilds incrementally, runs the headless test binaries
with a timeout and writes a text report of caught and surviving mutants per folder. It measures
how strong the tests are; it is not part of the test run and proves nothing about speed.
"""

import argparse
import collections
import datetime
import fcntl
import hashlib
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

# Test binaries per source folder, own folder first; every binary that links the folder's code
# runs before a mutant counts as survived. Desktop tests need a display and stay out.
ALL_TESTS = ["content_tests", "audio_tests", "data_tests", "gameplay_tests", "songs_tests"]
OWN_TESTS = {
    "content": ["content_tests"],
    "audio": ["audio_tests"],
    "data": ["data_tests"],
    "gameplay": ["gameplay_tests"],
    "tuning": ["gameplay_tests"],
}
TEST_DIRS = {
    "content_tests": "tests/content",
    "audio_tests": "tests/audio",
    "data_tests": "tests/data",
    "gameplay_tests": "tests/gameplay",
    "songs_tests": "tests/songs",
}


# ---------------------------------------------------------------------------- finding mutants

def mask_code(lines):
    """Blanks comments, string and character literals (same length), so that operators are only
    found in code. Handles block comments and raw strings across lines."""
    out = []
    in_block = False
    raw_end = None
    for line in lines:
        chars = list(line)
        i = 0
        n = len(chars)
        while i < n:
            if raw_end is not None:
                j = line.find(raw_end, i)
                stop = n if j < 0 else j + len(raw_end)
                for k in range(i, stop):
                    chars[k] = " "
                if j >= 0:
                    raw_end = None
                i = stop
                continue
            if in_block:
                j = line.find("*/", i)
                stop = n if j < 0 else j + 2
                for k in range(i, stop):
                    chars[k] = " "
                if j >= 0:
                    in_block = False
                i = stop
                continue
            c = line[i]
            if line.startswith("//", i):
                for k in range(i, n):
                    chars[k] = " "
                break
            if line.startswith("/*", i):
                in_block = True
                continue
            m = re.match(r'R"([^(\s]*)\(', line[i:])
            if m and (i == 0 or not (line[i - 1].isalnum() or line[i - 1] == "_")):
                raw_end = ")" + m.group(1) + '"'
                for k in range(i, i + m.end()):
                    chars[k] = " "
                i += m.end()
                continue
            if c in "\"'":
                # A digit separator (1'000) is not a character literal.
                if c == "'" and i > 0 and line[i - 1].isalnum() and i + 1 < n and line[i + 1].isalnum():
                    i += 1
                    continue
                j = i + 1
                while j < n and line[j] != c:
                    j += 2 if line[j] == "\\" else 1
                for k in range(i + 1, min(j, n)):
                    chars[k] = " "
                i = j + 1
                continue
            i += 1
        out.append("".join(chars))
    return out


REL_SWAP = {"<": "<=", "<=": "<", ">": ">=", ">=": ">", "==": "!=", "!=": "=="}
ARITH_SWAP = {"+": "-", "-": "+", "*": "/", "/": "*", "%": "*"}
COMPOUND_SWAP = {"+=": "-=", "-=": "+=", "*=": "/=", "/=": "*="}
SKIP_LINE = re.compile(r"^\s*(#|static_assert|template\b|namespace\b|using\b|case\b.*:\s*$)")
NUMBER = re.compile(r"(?<![\w.])(0x[0-9A-Fa-f]+|\d+\.\d*f?|\d+)(u|U|ull|ULL|ul|UL|f)?(?![\w.])")
DECL_START = re.compile(r"^\s*(const\s+|static\s+|constexpr\s+|inline\s+)*([A-Za-z_][\w:<>,*& ]*?)[\s*&]+[A-Za-z_]\w*\s*(=|;|\(|\{|\[)")
STATEMENT_START = re.compile(r"^\s*(\*?\(?[A-Za-z_][\w:]*\)?(\(\))?(\[[^\]]*\])?((\.|->)[A-Za-z_]\w*(\(\))?(\[[^\]]*\])?)*)\s*(\(|=[^=]|\+=|-=|\*=|/=|\|=|&=|\+\+|--)")
DECL_IN_COND = re.compile(r"^\s*(const\s+)?[A-Za-z_][\w:<>]*[\s*&]+[A-Za-z_]\w*\s*=(?!=)")
KEYWORDS = {"if", "for", "while", "switch", "return", "co_return", "co_await", "co_yield", "else", "do",
            "delete", "new", "throw", "case", "default", "goto", "sizeof", "static_cast", "const_cast",
            "reinterpret_cast", "dynamic_cast", "auto", "typedef", "using", "struct", "class", "enum",
            "public", "private", "protected", "friend", "virtual", "explicit", "operator", "template"}


def balanced(text):
    depth = 0
    for ch in text:
        if ch in "([{":
            depth += 1
        elif ch in ")]}":
            depth -= 1
            if depth < 0:
                return False
    return depth == 0


def matching_paren(text, open_at):
    depth = 0
    for k in range(open_at, len(text)):
        if text[k] == "(":
            depth += 1
        elif text[k] == ")":
            depth -= 1
            if depth == 0:
                return k
    return -1


def find_sites(rel, lines):
    """Every mutant of one file: (line index, column, length, original, replacement, rule)."""
    masked = mask_code(lines)
    sites = []
    prev_code = ""
    for li, (orig, code) in enumerate(zip(lines, masked)):
        stripped = code.strip()
        if not stripped or SKIP_LINE.match(code) or "operator" in code:
            if stripped:
                prev_code = stripped
            continue
        # Relational operators, written with a space on each side (templates never are).
        for m in re.finditer(r"(?<= )(<=|>=|==|!=|<|>)(?= )", code):
            op = m.group(1)
            sites.append((li, m.start(), len(op), op, REL_SWAP[op], "relational"))
        for m in re.finditer(r"(?<= )(\+=|-=|\*=|/=)(?= )", code):
            op = m.group(1)
            sites.append((li, m.start(), len(op), op, COMPOUND_SWAP[op], "arithmetic"))
        for m in re.finditer(r"(?<= )([+\-*/%])(?= )", code):
            op = m.group(1)
            sites.append((li, m.start(), 1, op, ARITH_SWAP[op], "arithmetic"))
        for m in re.finditer(r"(\+\+|--)", code):
            op = m.group(1)
            sites.append((li, m.start(), 2, op, "--" if op == "++" else "++", "arithmetic"))
        for m in re.finditer(r"(?<= )(&&|\|\|)(?= )", code):
            op = m.group(1)
            sites.append((li, m.start(), 2, op, "||" if op == "&&" else "&&", "logical"))
        for m in re.finditer(r"\b(true|false)\b", code):
            word = m.group(1)
            sites.append((li, m.start(), len(word), word, "false" if word == "true" else "true", "boolean"))
        for m in NUMBER.finditer(code):
            text = m.group(0)
            body, suffix = m.group(1), m.group(2) or ""
            if body.lower().startswith("0x"):
                new = hex(int(body, 16) + 1) + suffix
            elif "." in body:
                f_suffix = "f" if body.endswith("f") else ""
                digits = body.rstrip("f")
                whole, _, frac = digits.partition(".")
                new = str(int(whole or "0") + 1) + "." + frac + f_suffix + suffix
            else:
                new = str(int(body) + 1) + suffix
            sites.append((li, m.start(), len(text), text, new, "constant"))
        # Negated conditions, when the whole condition is on this line.
        for m in re.finditer(r"\b(if|while)\s*\(", code):
            open_at = m.end() - 1
            close = matching_paren(code, open_at)
            if close < 0:
                continue
            cond = orig[open_at + 1:close]
            if ";" in cond or DECL_IN_COND.match(cond):
                continue  # an init-statement or a declaration cannot be negated
            sites.append((li, open_at + 1, close - open_at - 1, cond, "!(" + cond + ")", "negate"))
        # Dropped statements: one whole call or assignment on its own line, or an early exit.
        continuation = prev_code.endswith((",", "(", "=", "+", "-", "*", "/", "&&", "||", "?", ":", "<<", "return"))
        word = re.match(r"\s*([A-Za-z_]\w*)", code)
        first = word.group(1) if word else ""
        if not continuation and stripped.endswith(";") and balanced(stripped):
            indent = len(orig) - len(orig.lstrip())
            body = orig.rstrip("\n").rstrip()
            if stripped in ("return;", "co_return;", "break;", "continue;"):
                sites.append((li, indent, len(body) - indent, body[indent:], ";", "drop"))
            elif (first not in KEYWORDS and STATEMENT_START.match(code) and not DECL_START.match(code)
                  and "{" not in stripped and "}" not in stripped):
                sites.append((li, indent, len(body) - indent, body[indent:], ";", "drop"))
        prev_code = stripped
    return [(rel,) + s for s in sites]


def source_files(tree, paths):
    files = []
    for p in paths:
        base = os.path.join(tree, p)
        for dirpath, _, names in os.walk(base):
            for name in sorted(names):
                if name.endswith((".cpp", ".h")):
                    files.append(os.path.relpath(os.path.join(dirpath, name), tree))
    return sorted(files)


def all_sites(tree, paths, seed):
    sites, keys = [], {}
    for rel in source_files(tree, paths):
        with open(os.path.join(tree, rel), encoding="utf-8") as f:
            lines = f.read().split("\n")
        seen = collections.Counter()
        for site in find_sites(rel, lines):
            ident = (lines[site[1]].strip(), site[4], site[5], site[6])
            keys[site] = site_key(seed, site, lines[site[1]], seen[ident])
            seen[ident] += 1
            sites.append(site)
    return sites, keys


def folder_of(rel, paths):
    for p in sorted(paths, key=len, reverse=True):
        if rel == p or rel.startswith(p.rstrip("/") + "/"):
            return p
    return rel.split("/")[0]


def site_key(seed, site, line_text, occurrence):
    """A stable rank for a mutant: it depends on the seed and on the mutant itself (file, line
    text, operator), not on line numbers or on other files, so editing one file leaves every
    other file's choice as it was."""
    rel, li, col, length, orig, new, rule = site
    text = "%d|%s|%s|%s|%s|%s|%d" % (seed, rel, line_text.strip(), orig, new, rule, occurrence)
    return hashlib.sha256(text.encode()).hexdigest()


def select(sites, keys, paths, budget, min_per_path):
    """Deterministic stratified choice: each --paths entry gets a share of the budget in
    proportion to its sites, at least min_per_path (or all it has); within it, the sites with
    the lowest keys."""
    by_path = collections.OrderedDict((p, []) for p in paths)
    for s in sites:
        by_path.setdefault(folder_of(s[0], paths), []).append(s)
    total = sum(len(v) for v in by_path.values()) or 1
    shares = {}
    for p, v in by_path.items():
        shares[p] = min(len(v), max(min_per_path, round(budget * len(v) / total)))
    # Trim the largest shares until the budget holds (the minimums may overshoot it).
    while sum(shares.values()) > budget and any(shares[p] > min(min_per_path, len(by_path[p])) for p in shares):
        big = max(shares, key=lambda p: shares[p])
        shares[big] -= 1
    chosen = []
    for p, v in by_path.items():
        chosen.extend(sorted(sorted(v, key=lambda s: keys[s])[:shares[p]], key=lambda s: (s[0], s[1], s[2])))
    return chosen


# ---------------------------------------------------------------------------- the private tree

def tree_files(root):
    out = subprocess.run(["git", "-C", root, "ls-files", "-co", "--exclude-standard", "-z"],
                         check=True, capture_output=True).stdout.decode()
    return [f for f in out.split("\0") if f and os.path.isfile(os.path.join(root, f))]


def export_revision(root, rev, dest):
    """Writes the files of a commit into dest (a fresh folder) and returns their names."""
    archive = subprocess.run(["git", "-C", root, "archive", "--format=tar", rev], check=True, capture_output=True).stdout
    subprocess.run(["tar", "-x", "-C", dest], input=archive, check=True)
    names = []
    for dirpath, _, files in os.walk(dest):
        names.extend(os.path.relpath(os.path.join(dirpath, f), dest) for f in files)
    return names


def sync_tree(root, files, dest):
    """Makes dest hold exactly these files of root, writing only files whose bytes differ, so
    the private build stays incremental, a file a stopped run left mutated is put back, and a
    file the source no longer has is removed."""
    os.makedirs(dest, exist_ok=True)
    changed = 0
    wanted = set(files)
    for rel in files:
        src, dst = os.path.join(root, rel), os.path.join(dest, rel)
        with open(src, "rb") as f:
            data = f.read()
        try:
            with open(dst, "rb") as f:
                same = f.read() == data
        except OSError:
            same = False
        if not same:
            os.makedirs(os.path.dirname(dst), exist_ok=True)
            with open(dst, "wb") as f:
                f.write(data)
            shutil.copymode(src, dst)
            changed += 1
    for dirpath, _, names in os.walk(dest):
        for name in names:
            rel = os.path.relpath(os.path.join(dirpath, name), dest)
            if rel not in wanted:
                os.remove(os.path.join(dest, rel))
                changed += 1
    # Warnings stay warnings here: a mutant that leaves a variable unused is still a fault to
    # catch, not a build error.
    warn = os.path.join(dest, "cmake", "PondjumpWarnings.cmake")
    with open(warn, encoding="utf-8") as f:
        text = f.read()
    relaxed = text.replace(" -Werror", "")
    if relaxed != text:
        with open(warn, "w", encoding="utf-8") as f:
            f.write(relaxed)
    return changed


def run(cmd, timeout=None, cwd=None, env=None):
    """Runs a command in its own process group; returns (code or 'timeout', output)."""
    proc = subprocess.Popen(cmd, cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            start_new_session=True)
    try:
        out, _ = proc.communicate(timeout=timeout)
        return proc.returncode, out.decode(errors="replace")
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        out, _ = proc.communicate()
        return "timeout", out.decode(errors="replace")
    except BaseException:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.wait()
        raise


def configure(src, build, jobs):
    if os.path.exists(os.path.join(build, "build.ninja")):
        return
    cmd = ["cmake", "-S", src, "-B", build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
           # -O1 without -g or NDEBUG: quicker rebuilds, asserts still armed.
           "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1", "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1",
           "-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=gold",
           "-DPONDJUMP_BENCH=OFF", "-DPONDJUMP_DESKTOP=OFF", "-DPONDJUMP_FUZZ=OFF"]
    code, out = run(cmd)
    if code != 0:
        sys.exit("mutation: configure failed\n" + out[-3000:])


def build(build_dir, jobs, tests):
    return run(["cmake", "--build", build_dir, "-j", str(jobs), "--target"] + tests)


FAILED = re.compile(r"^\[  FAILED  \] ([\w/.]+)", re.M)


def run_test(build_dir, test, timeout):
    exe = os.path.join(build_dir, TEST_DIRS[test], test)
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    start = time.monotonic()
    code, out = run([exe, "--gtest_brief=1"], timeout=timeout, cwd=os.path.dirname(exe), env=env)
    took = time.monotonic() - start
    if code == 0:
        return None, took
    if code == "timeout":
        return "timeout", took
    failed = FAILED.findall(out)
    if failed:
        return failed[0], took
    return ("crash (signal %d)" % -code) if isinstance(code, int) and code < 0 else ("exit %s" % code), took


# ---------------------------------------------------------------------------- the pass

def apply_site(text_lines, site):
    rel, li, col, length, orig, new, rule = site
    line = text_lines[li]
    assert line[col:col + length] == orig, (rel, li + 1, line, orig)
    mutated = list(text_lines)
    mutated[li] = line[:col] + new + line[col + length:]
    return mutated


def describe(site):
    rel, li, col, length, orig, new, rule = site
    shown = lambda s: s if len(s) <= 60 else s[:57] + "..."
    return "%s:%d  %-10s %s -> %s" % (rel, li + 1, rule, shown(orig), shown(new))


def write_report(path, args, head, results, paths, started):
    rows = collections.OrderedDict((p, collections.Counter()) for p in paths)
    for site, status, _ in results:
        rows.setdefault(folder_of(site[0], paths), collections.Counter())[status] += 1
    lines = []
    lines.append("Mutation pass  %s  (commit %s%s)" % (started, head[:12], ", with uncommitted changes" if args.dirty else ""))
    lines.append("seed %d, budget %d, paths %s, mutants run %d" % (args.seed, args.budget, " ".join(paths), len(results)))
    lines.append("command: tools/mutation/mutate.py --seed %d --budget %d --min-per-path %d --paths %s%s"
                 % (args.seed, args.budget, args.min_per_path, " ".join(paths), " --ref " + args.ref if args.ref else ""))
    lines.append("")
    lines.append("%-12s %8s %8s %9s %10s %9s" % ("folder", "mutants", "caught", "survived", "not built", "caught %"))
    tot = collections.Counter()
    for p, c in rows.items():
        judged = c["caught"] + c["survived"]
        frac = "%.0f%%" % (100.0 * c["caught"] / judged) if judged else "-"
        lines.append("%-12s %8d %8d %9d %10d %9s" % (p, sum(c.values()), c["caught"], c["survived"], c["not built"], frac))
        tot.update(c)
    judged = tot["caught"] + tot["survived"]
    lines.append("%-12s %8d %8d %9d %10d %9s" % ("all", sum(tot.values()), tot["caught"], tot["survived"], tot["not built"],
                                                  "%.0f%%" % (100.0 * tot["caught"] / judged) if judged else "-"))
    lines.append("")
    files = collections.OrderedDict()
    for site, status, _ in sorted(results, key=lambda r: r[0][0]):
        files.setdefault(site[0], collections.Counter())[status] += 1
    lines.append("%-44s %8s %8s %9s" % ("file", "mutants", "caught", "survived"))
    for rel, c in files.items():
        lines.append("%-44s %8d %8d %9d" % (rel, sum(c.values()), c["caught"], c["survived"]))
    lines.append("")
    lines.append("caught % = caught / (caught + survived); mutants that do not compile are left out.")
    lines.append("A survivor may be an equivalent mutant (no behaviour changes): read it before writing a test for it.")
    lines.append("")
    for status in ("survived", "caught", "not built"):
        group = [(s, d) for s, st, d in results if st == status]
        if not group:
            continue
        lines.append("== %s (%d)" % (status, len(group)))
        for site, detail in sorted(group, key=lambda x: (x[0][0], x[0][1], x[0][2])):
            lines.append("  " + describe(site) + ("   [%s]" % detail if detail else ""))
        lines.append("")
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


class Interrupted(Exception):
    pass


def on_signal(signum, frame):
    raise Interrupted("signal %d" % signum)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--paths", nargs="+", default=["gameplay", "tuning", "data", "audio", "content"],
                    help="source folders (or files' folders) to mutate")
    ap.add_argument("--budget", type=int, default=320, help="number of mutants to run")
    ap.add_argument("--seed", type=int, default=7, help="seed of the mutant selection")
    ap.add_argument("--min-per-path", type=int, default=40, help="least mutants per --paths entry")
    # Beside the normal build and ignored by git, out of reach of temp-folder cleaners.
    ap.add_argument("--work", default=os.path.join(ROOT, "build-mutation"),
                    help="private copy of the tree and its build folder")
    ap.add_argument("--jobs", type=int, default=3)
    ap.add_argument("--report", default=os.path.join(HERE, "report.txt"))
    ap.add_argument("--list", action="store_true", help="print the selected mutants and stop")
    ap.add_argument("--ref", help="mutate the sources of this commit instead of the work tree (e.g. a 'before' run)")
    args = ap.parse_args()

    for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(sig, on_signal)

    head = subprocess.run(["git", "-C", ROOT, "rev-parse", args.ref or "HEAD"], capture_output=True, text=True,
                          check=True).stdout.strip()
    args.dirty = not args.ref and bool(subprocess.run(["git", "-C", ROOT, "status", "--porcelain", "--untracked-files=no"],
                                                      capture_output=True, text=True).stdout.strip())
    src = os.path.join(args.work, "src")
    bdir = os.path.join(args.work, "build")
    os.makedirs(args.work, exist_ok=True)
    lock = open(os.path.join(args.work, "lock"), "w")
    try:
        fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except OSError:
        sys.exit("mutation: another pass uses %s; give this one its own --work" % args.work)
    if args.ref:
        with tempfile.TemporaryDirectory(prefix="pj-mutation-ref-") as tmp:
            changed = sync_tree(tmp, export_revision(ROOT, args.ref, tmp), src)
    else:
        changed = sync_tree(ROOT, tree_files(ROOT), src)
    sites, keys = all_sites(src, args.paths, args.seed)
    chosen = select(sites, keys, args.paths, args.budget, args.min_per_path)
    print("mutation: %d sites in %s, %d chosen (seed %d); %d files synced to %s" %
          (len(sites), " ".join(args.paths), len(chosen), args.seed, changed, src), flush=True)
    if args.list:
        for s in chosen:
            print("  " + describe(s))
        return

    configure(src, bdir, args.jobs)
    code, out = build(bdir, args.jobs, ALL_TESTS)
    if code != 0:
        sys.exit("mutation: the unmutated tree does not build\n" + out[-3000:])
    timeouts = {}
    for t in ALL_TESTS:
        failed, took = run_test(bdir, t, 600)
        if failed:
            sys.exit("mutation: %s fails on the unmutated tree (%s); fix that first" % (t, failed))
        timeouts[t] = max(20.0, 10 * took)
    print("mutation: baseline green; test timeouts %s" %
          ", ".join("%s %.0fs" % (t, v) for t, v in timeouts.items()), flush=True)

    started = datetime.datetime.now().strftime("%Y-%m-%d %H:%M")
    results = []
    t0 = time.monotonic()
    try:
        for n, site in enumerate(chosen, 1):
            rel = site[0]
            path = os.path.join(src, rel)
            with open(path, encoding="utf-8") as f:
                original = f.read()
            try:
                with open(path, "w", encoding="utf-8") as f:
                    f.write("\n".join(apply_site(original.split("\n"), site)))
                code, out = build(bdir, args.jobs, ALL_TESTS)
                if code != 0:
                    status, detail = "not built", ""
                else:
                    status, detail = "survived", ""
                    top = folder_of(rel, args.paths).split("/")[0]
                    order = OWN_TESTS.get(top, []) + [t for t in ALL_TESTS if t not in OWN_TESTS.get(top, [])]
                    for t in order:
                        failed, _ = run_test(bdir, t, timeouts[t])
                        if failed:
                            status, detail = "caught", "%s: %s" % (t, failed)
                            break
            finally:
                with open(path, "w", encoding="utf-8") as f:
                    f.write(original)
            results.append((site, status, detail))
            print("[%d/%d %4.0fs] %-9s %s %s" % (n, len(chosen), time.monotonic() - t0, status, describe(site),
                                                detail), flush=True)
            write_report(args.report, args, head, results, args.paths, started)
    except Interrupted as e:
        print("mutation: stopped (%s); the private tree is restored" % e, flush=True)
    finally:
        write_report(args.report, args, head, results, args.paths, started)
        # Leave the private build matching the tree, so the next run starts clean.
        build(bdir, args.jobs, ALL_TESTS)
    print("mutation: report in %s" % args.report)


if __name__ == "__main__":
    main()
