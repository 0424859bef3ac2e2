#!/usr/bin/env python3
"""Checks the built manual page and bash completion against quorvel-cli's own help, and that
`cmake --install` puts both where man and bash look for them.

    manual_test.py QUORVEL_CLI MANUAL COMPLETION BUILD_DIR
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def run(*args):
    return subprocess.run(list(args), capture_output=True, text=True)


def complete(completion, *words):
    """What the completion offers for the command line `words`, the last one being typed."""
    line = " ".join(f"'{w}'" for w in words)
    script = (f'source "{completion}"; COMP_WORDS=({line}); COMP_CWORD={len(words) - 1}; '
              '_quorvel_cli; printf "%s\\n" "${COMPREPLY[@]}"')
    return run("bash", "-c", script).stdout.split()


def main():
    binary, manual_path, completion, build = sys.argv[1:5]
    manual = open(manual_path).read()
    top = run(binary, "--help").stdout
    commands = [m.group(1) for m in re.finditer(r"^\s+quorvel-cli ([a-z][a-z-]*)", top, re.M)]
    check(len(commands) >= 3, f"commands found in --help: {commands}")

    offered = complete(completion, "quorvel-cli", "")
    for command in commands:
        check(f".SS {command}\n" in manual, f"manual has no section for {command}")
        own_help = run(binary, command, "--help").stdout
        # Every long option the help names, and the short ones of its usage lines.
        lines = own_help.split("\n")
        usage = lines[:1] + [line for line in lines[1:3] if line.startswith(" ")]
        options = set(re.findall(r"(--[a-z][a-z-]*)", own_help))
        options |= set(re.findall(r"(?<![\w-])(-[a-zA-Z])(?![\w-])", "\n".join(usage)))
        for option in sorted(options):
            roff_option = option.replace("-", "\\-")  # The manual escapes every hyphen.
            check(roff_option in manual, f"manual does not name {command} {option}")
            check(option in complete(completion, "quorvel-cli", command, option[:2]),
                  f"completion does not offer {command} {option}")
        check(command in offered, f"completion does not offer the command {command}")
    for section in ("NAME", "SYNOPSIS", "COMMANDS", "EXIT STATUS", "EXAMPLES"):
        check(f".SH {section}\n" in manual, f"manual has no {section} section")
    for code in ("0", "1", "2"):
        check(f".TP\n.B {code}\n" in manual, f"manual does not explain exit code {code}")

    check(complete(completion, "quorvel-cli", "table", "--format", "") == ["text", "tsv", "json"],
          "table --format does not complete to text tsv json")
    check(complete(completion, "quorvel-cli", "walk", "--zo") == ["--zoom"],
          "walk --zo does not complete to --zoom")
    check(complete(completion, "quorvel-cli", "words", "--view", "g") == ["graph"],
          "words --view g does not complete to graph")

    if shutil.which("groff"):
        rendered = run("groff", "-man", "-ww", "-z", manual_path)
        check(rendered.returncode == 0 and rendered.stderr == "",
              f"groff warns about the manual: {rendered.stderr}")

    with tempfile.TemporaryDirectory(dir=os.environ.get("TMPDIR")) as prefix:
        installed = run("cmake", "--install", build, "--prefix", prefix)
        check(installed.returncode == 0, f"cmake --install failed: {installed.stderr}")
        for path in ("share/man/man1/quorvel-cli.1",
                     "share/bash-completion/completions/quorvel-cli"):
            check(os.path.isfile(os.path.join(prefix, path)), f"not installed: {path}")

    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
