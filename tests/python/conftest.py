"""Fixtures of the module's tests: the command line to compare with, and small inputs."""
import json
import os
import random
import signal
import subprocess
import threading
import time

import pytest

CLI = os.environ.get("QUORVEL_CLI", "quorvel-cli")
SOURCE = os.environ.get("QUORVEL_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
SAMPLE_DNA = os.path.join(SOURCE, "examples", "sample.dna")
SAMPLE_TXT = os.path.join(SOURCE, "examples", "sample.txt")


def run_cli(*args):
    """The JSON Lines objects that quorvel-cli writes for args (with --format json)."""
    done = subprocess.run([CLI, *map(str, args), "--format", "json"], capture_output=True,
                          check=True)
    return [json.loads(line) for line in done.stdout.decode().splitlines()]


def cli_failure(*args):
    """The exit code and the message (without its "quorvel-cli: " or "quorvel-cli CMD: " head
    and the help hint) of a run of quorvel-cli that fails."""
    done = subprocess.run([CLI, *map(str, args)], capture_output=True)
    assert done.returncode != 0
    message = done.stderr.decode().splitlines()[0]
    return done.returncode, message.split(": ", 1)[1]


def ctrl_c_delay(call, after):
    """The seconds from a Ctrl-C sent `after` seconds into call() to the KeyboardInterrupt
    that stops it (which must come)."""
    sent = []

    def interrupt():
        sent.append(time.monotonic())
        os.kill(os.getpid(), signal.SIGINT)
    # A process started in the background may have SIGINT ignored: Ctrl-C is what is tested.
    handler = signal.signal(signal.SIGINT, signal.default_int_handler)
    timer = threading.Timer(after, interrupt)
    try:
        timer.start()
        with pytest.raises(KeyboardInterrupt):
            call()
        stopped = time.monotonic()
    finally:
        timer.join()
        signal.signal(signal.SIGINT, handler)
    assert sent, "the call ended before Ctrl-C"
    return stopped - sent[0]


@pytest.fixture
def cli():
    return run_cli


def random_bases(n, seed):
    generator = random.Random(seed)
    return "".join(generator.choice("acgt") for _ in range(n))


@pytest.fixture
def fasta(tmp_path):
    """Two records, with N, lower and upper case and a short line."""
    path = tmp_path / "two.fa"
    path.write_text(">first one\nACGTACGTNNACGTTTGCA\nacgtaCGTAGGG\n>second\nGGGCCCAAATTTNACG\n")
    return path


@pytest.fixture
def big_fasta(tmp_path):
    """3 Mbp over two records: larger than a chunk, so that threads take parts of it."""
    path = tmp_path / "big.fa"
    with open(path, "w") as out:
        for name, seed in (("a", 1), ("b", 2)):
            bases = random_bases(1_500_000, seed)
            out.write(f">{name}\n")
            for i in range(0, len(bases), 70):
                out.write(bases[i:i + 70] + "\n")
    return path
