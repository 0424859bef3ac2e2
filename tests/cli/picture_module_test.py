#!/usr/bin/env python3
"""Checks that quorvel-cli starts without Qt and reaches it only through its picture module:
the program needs no Qt library, a module that cannot be loaded is exit 1 with dlerror's
reason and nothing written, and the installed program finds its installed module.

    picture_module_test.py QUORVEL_CLI PICTURE_MODULE BUILD_DIR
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


def run(*args, cwd=None):
    return subprocess.run(list(args), capture_output=True, cwd=cwd)


def libraries(binary):
    """The shared libraries the loader would map for `binary`: name -> resolved path."""
    listed = run("ldd", binary)
    check(listed.returncode == 0, f"ldd {binary} failed: {listed.stderr!r}")
    found = {}
    for line in listed.stdout.decode().splitlines():
        match = re.match(r"\s*(\S+) => (\S+)", line)
        if match:
            found[match.group(1)] = match.group(2)
    check(any(name.startswith("libc.so") for name in found), f"ldd lists no libc for {binary}")
    return found


def main():
    program, module, build = sys.argv[1:4]
    needed = libraries(program)
    qt = sorted(name for name in needed if name.startswith("libQt"))
    check(not qt, f"quorvel-cli loads Qt at start: {qt}")
    check(any(name.startswith("libQt6Gui") for name in libraries(module)),
          "the picture module does not link Qt's painting")

    with tempfile.TemporaryDirectory(dir=os.environ.get("TMPDIR")) as folder:
        with open(os.path.join(folder, "tiny.dna"), "w") as sequence:
            sequence.write(">tiny\nACGTACGTTGCA\nGGCCAATT\n")
        reference = run(program, "table", "tiny.dna", "--picture", "reference.svg", cwd=folder)
        check(reference.returncode == 0, f"the built program draws no picture: {reference.stderr}")
        with open(os.path.join(folder, "reference.svg"), "rb") as picture:
            drawn = picture.read()

        # A copy of the program in a folder of its own, with whatever module each case puts
        # beside it; nothing lies at the installed place relative to that folder.
        zstd = next(path for name, path in needed.items() if name.startswith("libzstd"))
        cases = [
            ("no module", None, "cannot open shared object file"),
            ("an empty file", b"", "file too short"),
            ("a library without the entry point", zstd, "undefined symbol"),
        ]
        for label, content, reason in cases:
            alone = os.path.join(folder, "alone")
            os.mkdir(alone)
            shutil.copy(program, alone)
            beside = os.path.join(alone, os.path.basename(module))
            if isinstance(content, bytes):
                with open(beside, "wb") as fake:
                    fake.write(content)
            elif content is not None:
                shutil.copy(content, beside)
            target = os.path.join(alone, "kept.png")
            with open(target, "wb") as kept:
                kept.write(b"kept")
            copy = os.path.join(alone, os.path.basename(program))
            result = run(copy, "table", os.path.join(folder, "tiny.dna"), "--picture", target)
            err = result.stderr.decode()
            check(result.returncode == 1, f"{label}: exit {result.returncode}, not 1")
            check(err.startswith("quorvel-cli: cannot draw pictures: ") and reason in err,
                  f"{label}: stderr {err!r} does not give the reason {reason!r}")
            check(result.stdout == b"", f"{label}: a table was given without its picture")
            with open(target, "rb") as kept:
                check(kept.read() == b"kept", f"{label}: the picture file was changed")
            left = sorted(set(os.listdir(alone)) - {os.path.basename(program), "kept.png",
                                                   os.path.basename(module)})
            check(not left, f"{label}: files left beside the target: {left}")
            shutil.rmtree(alone)

        prefix = os.path.join(folder, "prefix")
        installed = run("cmake", "--install", build, "--prefix", prefix)
        check(installed.returncode == 0, f"cmake --install failed: {installed.stderr}")
        installed_program = os.path.join(prefix, "bin", "quorvel-cli")
        result = run(installed_program, "table", "tiny.dna", "--picture", "installed.svg",
                     cwd=folder)
        check(result.returncode == 0, f"the installed program draws no picture: {result.stderr}")
        path = os.path.join(folder, "installed.svg")
        check(os.path.isfile(path) and open(path, "rb").read() == drawn,
              "the installed program's picture differs from the built one's")

    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
