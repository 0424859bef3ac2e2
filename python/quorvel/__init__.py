"""Word statistics of DNA and of text, from Python.

The functions take the options of the quorvel-cli commands of the same names (dashes
written as underscores) and run the same code: quorvel.kmers(path, k=12) counts what
'quorvel-cli kmers PATH -k 12' counts. Inputs are a path, a list of paths, or the
sequence (sequence=) or text (text=) itself. Results are objects with the totals as
attributes and the rows as numpy structured arrays (.rows); .to_pandas() gives a
DataFrame when pandas is installed. Failures raise quorvel.Error (UsageError,
UnreadableError, NotSequenceFileError, ChangedWhileReadError) with the command line's
message. numpy is imported on the first result, not with the module.
"""
import builtins as _builtins
import os as _os
import warnings as _warnings

from quorvel import _core
from quorvel._core import (ChangedWhileReadError, Error, NotSequenceFileError, UnreadableError,
                           UsageError)

__all__ = ["Error", "UsageError", "UnreadableError", "NotSequenceFileError",
           "ChangedWhileReadError", "QuorvelWarning", "KmerResult", "KmerCounts", "kmers",
           "SkewResult", "skew", "DfaResult", "dfa", "VocabResult", "vocab",
           "TableResult", "table", "Walk", "WalkResult", "walk", "WordsResult", "words", "merge",
           "SignatureResult", "signature", "DistanceResult", "distance",
           "ProfileResult", "profile",
           "KeynessResult", "keyness",
           "CollocatesResult", "collocates",
           "ConcordResult", "concord"]


class QuorvelWarning(UserWarning):
    """What the command line writes as "warning: ..." (characters skipped, and the like)."""


def _paths(command, path, memory_name, memory):
    """The inputs as the extension takes them: a list of paths as bytes, or the memory bytes."""
    if memory is not None:
        if path is not None:
            raise UsageError(f"{command}: takes a path or {memory_name}=, not both")
        if isinstance(memory, str):
            memory = memory.encode("utf-8")
        elif not isinstance(memory, (bytes, bytearray, memoryview)):
            raise TypeError(f"{memory_name}= takes str or bytes, not {type(memory).__name__}")
        return [], bytes(memory)
    if path is None:
        raise UsageError(f"{command}: expects a FILE")
    if isinstance(path, (str, bytes, _os.PathLike)):
        path = [path]
    paths = [_os.fsencode(p) for p in path]
    if not paths:
        raise UsageError(f"{command}: expects a FILE")
    return paths, None


def _name(raw):
    """A file or record name from the extension: its bytes, shown as the file system would."""
    return _os.fsdecode(raw)


def _integer(command, value, low, high, says):
    """value when it is a whole number within [low, high]; else the UsageError that `says`."""
    if isinstance(value, bool) or not isinstance(value, int) or not low <= value <= high:
        raise UsageError(f"{command}: {says}, not '{value}'")
    return value


def _threads(command, threads):
    if threads is None:
        return _core.cores()
    return _integer(command, threads, 1, 4096, "--threads T must be 1 to 4096")


def _frame(rows, text_fields):
    """rows as a pandas DataFrame, byte-string fields as str."""
    import pandas
    frame = pandas.DataFrame(rows)
    for field in text_fields:
        if field in frame:
            frame[field] = frame[field].str.decode("utf-8", "surrogateescape")
    return frame


def _picture(command, picture, paths):
    """The picture= file as a str, checked as --picture is: a .png, .svg or .pdf file that is
    none of the inputs."""
    if picture is None:
        return None
    picture = _os.fsdecode(picture)
    for path in paths:
        try:
            if _os.path.samefile(picture, path):
                raise UsageError(f"{command}: --picture '{picture}' is the input file "
                                 f"'{_os.fsdecode(path)}'")
        except OSError:
            pass
    if _os.path.splitext(picture)[1].lower() not in (".png", ".svg", ".pdf"):
        raise UsageError(f"{command}: --picture takes a file ending in .png, .svg or .pdf, "
                         f"not '{picture}'")
    return picture


class KmerCounts:
    """The counts of one spectrum by word: counts["acgt"] is the count of acgt (KeyError when
    it was not counted), len() the distinct words, iteration the words most counted first."""

    def __init__(self, result):
        self._result = result

    def __getitem__(self, kmer):
        count = self._result._spectrum.count(kmer.lower() if isinstance(kmer, str) else kmer)
        if count == 0:
            raise KeyError(kmer)
        return count

    def get(self, kmer, default=None):
        try:
            return self[kmer]
        except KeyError:
            return default

    def __contains__(self, kmer):
        return self.get(kmer) is not None

    def __len__(self):
        return self._result.distinct

    def __iter__(self):
        return (kmer.decode() for kmer in self._result._all_rows()["kmer"])

    def keys(self):
        return list(self)

    def items(self):
        rows = self._result._all_rows()
        return [(kmer.decode(), int(count)) for kmer, count in zip(rows["kmer"], rows["count"])]


class KmerResult:
    """The k-mer spectrum of one FILE (or of one record with per_record=True).

    Totals: file, record and index (per record; else "" and 0), k, step, canonical, words
    (counted), distinct, skipped, entropy_bits (Shannon entropy of the words) and complete
    (False when top or min_count cut rows). .rows: kmer (bytes), count and frequency (count /
    words), most counted first, equal counts in a-c-g-t order; with histogram=True the
    count-of-counts instead, as .histogram always has it: count and kmers (distinct words seen
    exactly count times), ascending count. .counts looks words up; .dense() (k <= 12) is the
    4^k counts indexed by the 2-bit code (a=0, c=1, g=2, t=3, first base highest).
    """

    def __init__(self, spectrum, top, min_count, max_count, histogram):
        self._spectrum = spectrum
        self._top, self._min_count, self._max_count = top, min_count, max_count
        self._histogram = histogram
        self._rows = None
        self._every_row = None
        self.file = _name(spectrum.file)
        self.record = _name(spectrum.record)
        self.index = spectrum.index
        self.k, self.step, self.canonical = spectrum.k, spectrum.step, spectrum.canonical
        self.words, self.distinct, self.skipped = spectrum.words, spectrum.distinct, spectrum.skipped
        self.entropy_bits = spectrum.entropy_bits

    @property
    def rows(self):
        if self._rows is None:
            if self._histogram:
                self._rows = self.histogram
            elif self._top is None and self._min_count == 1 and self._max_count is None:
                self._rows = self._all_rows()
            else:
                self._rows = self._spectrum.rows(self._top, self._min_count, self._max_count)
        return self._rows

    def _all_rows(self):
        if self._every_row is None:
            self._every_row = self._spectrum.rows(None, 1, None)
        return self._every_row

    @property
    def complete(self):
        return self._histogram or len(self.rows) == self.distinct

    @property
    def histogram(self):
        return self._spectrum.histogram()

    @property
    def counts(self):
        return KmerCounts(self)

    def dense(self):
        return self._spectrum.dense()

    def to_pandas(self):
        return _frame(self.rows, ["kmer"])

    def __repr__(self):
        return (f"<KmerResult {self.file!r} k={self.k} words={self.words} "
                f"distinct={self.distinct}>")


def _row_options(command, top, all, min_count, max_count, histogram):
    """Checks the rows asked of a spectrum as kmers and merge check them."""
    if histogram and (all or top is not None or min_count is not None or max_count is not None):
        raise UsageError(f"{command}: --histogram counts every word; it takes no --top, --all, "
                         "--min-count or --max-count")
    if all and top is not None:
        raise UsageError(f"{command}: --top and --all exclude each other")
    if top is not None:
        _integer(command, top, 1, 2**63 - 1, "--top N takes a whole number of at least 1")
    if min_count is not None:
        _integer(command, min_count, 1, 2**63 - 1,
                 "--min-count C takes a whole number of at least 1")
    if max_count is not None:
        _integer(command, max_count, min_count or 1, 2**63 - 1,
                 "--max-count C takes a whole number of at least 1 and of --min-count")


def kmers(path=None, *, sequence=None, k=6, step=1, canonical=False, per_record=False,
          top=None, all=False, min_count=None, max_count=None, histogram=False, threads=None,
          picture=None, rna=False):
    """kmers(path, *, sequence=None, k=6, step=1, canonical=False, per_record=False, top=None,
         all=False, min_count=None, max_count=None, histogram=False, threads=None,
         picture=None, rna=False)
        -> list[KmerResult]

    Counts every word of k bases (1 to 31, default 6) in the records of each FILE (GenBank,
    FASTA, EMBL or bare sequence, told by the content; compressed or not), or of the
    sequence= given in memory. Positions are counted over every sequence character of a
    record; words start at positions 1, 1+step, 1+2*step, ... (step=1: overlapping words;
    step=k tiles the record). A word holding anything but A, C, G, T (either case; U is not
    T unless rna=True, which reads U as T) is not counted but skipped, and shifts no later word; a word that would run past the
    record's end is neither. canonical=True counts a word and its reverse complement
    together under the one of the two that comes first in a-c-g-t order.
    Each FILE is its own result, pooling its records; per_record=True gives one result a
    record.
    Rows: kmer, count and frequency (count / counted words), most counted first, equal
    counts in a-c-g-t order; top=N keeps N rows (default every row; all=True says so too),
    min_count=C only words counted at least C times, max_count=C only those counted at most
    C times. histogram=True makes .rows the
    count-of-counts: for each count c, the number of distinct words seen exactly c times.
    threads=T counts on T threads (default: every core); the results are the same for any T.
    picture="top.png" also draws the top words as bars (with histogram=True: the histogram
    on log-log axes) of the first result into the file (.png, .svg, .pdf).
    Memory: up to k = 12, 8 x 4^k bytes (128 MiB at k = 12); above, about 5 to 8 bytes a
    distinct word.
    Raises UsageError for options out of range, UnreadableError for a FILE that cannot be
    read, NotSequenceFileError for one that holds no sequence.
    Example: quorvel.kmers("genome.fa.gz", k=21, canonical=True, histogram=True)
    """
    paths, memory = _paths("kmers", path, "sequence", sequence)
    _integer("kmers", k, 1, 31, "-k K must be 1 to 31")
    _integer("kmers", step, 1, 2**31 - 1, "--step S must be at least 1")
    threads = _threads("kmers", threads)
    _row_options("kmers", top, all, min_count, max_count, histogram)
    picture = _picture("kmers", picture, paths)
    spectra = _core.kmers(paths, memory, k, step, bool(canonical), bool(per_record), threads,
                          bool(rna))
    if picture is not None:
        spectra[0].draw(picture, bool(histogram), top, min_count or 1, max_count)
    return [KmerResult(s, top, min_count or 1, max_count, bool(histogram)) for s in spectra]


def _bases(command, name, text):
    """Bases given as letters in either case: lower-cased, each once."""
    letters = ""
    for c in str(text).lower():
        if c not in "acgt":
            raise UsageError(f"{command}: --{name} takes bases among a, c, g, t, not {text!r}")
        if c not in letters:
            letters += c
    return letters


class SkewResult:
    """The base skew of one record in windows, and its cumulative walk.

    Totals: file, record, index, length (sequence characters), up, down, window, step,
    circular; the walk's min and max, each with the first position that reaches it
    (min_position, max_position; None for an empty record), and its end. .rows: one row a
    window: start, end (below start when the window wraps), a, c, g, t, other, skew ((up -
    down) / (up + down)) and gc ((g + c) / (a + c + g + t)), NaN where the command line
    writes null. .walk: the walk's level before each window's start and at the record's end,
    at the positions .walk_positions.
    """

    def __init__(self, record, options):
        self._record = record
        self.file, self.record = _name(record.file), _name(record.record)
        self.index, self.length = record.index, record.length
        self.up, self.down, self.window, self.step, self.circular = options
        self.min, self.min_position = record.min, record.min_position
        self.max, self.max_position, self.end = record.max, record.max_position, record.end
        self.rows = record.windows()
        self.walk = record.walk()
        self.walk_positions = record.walk_positions()

    def to_pandas(self):
        return _frame(self.rows, [])

    def __repr__(self):
        return f"<SkewResult {self.file!r} record {self.record!r} windows={len(self.rows)}>"


def skew(path=None, *, sequence=None, up="g", down="c", window=10000, step=None,
         circular=False, record=None, picture=None, rna=False):
    """skew(path, *, sequence=None, up="g", down="c", window=10000, step=None, circular=False,
         record=None, picture=None, rna=False) -> list[SkewResult]

    Counts the bases of each record of each FILE (GenBank, FASTA, EMBL or bare sequence,
    compressed or not), or of the sequence= given in memory, in windows of `window`
    characters (default 10000) starting at 1, 1+step, 1+2*step, ... (default step = window),
    with the skew (up - down) / (up + down) and the GC share (g + c) / (a + c + g + t) of
    each. Bases in `up` (default g) count up, those in `down` (default c) down, the others
    neither; the two sets are disjoint. Positions count every sequence character, N and
    other letters included. A window that runs past the end of the record is cut there, or
    with circular=True completed from the record's start (its end then lies below its
    start). The cumulative walk adds +1 for up, -1 for down at every base: its minimum and
    maximum, each at the first position that reaches it (for GC skew, the predicted origin
    and terminus), and its end. rna=True reads U as T. record=R takes the record named R, or
    the R-th record when R is a number (an int or its digits). picture="skew.png" draws the first (or chosen)
    record's skew and walk into the file (.png, .svg, .pdf).
    One result a record.
    Raises UsageError for bad options or no such record, UnreadableError for a FILE that
    cannot be read, NotSequenceFileError for one that holds no sequence.
    Example: quorvel.skew("genome.fa", window=50000, step=10000, circular=True)
    """
    paths, memory = _paths("skew", path, "sequence", sequence)
    up, down = _bases("skew", "up", up), _bases("skew", "down", down)
    largest = (2**63 - 1) // 4
    says = "takes a whole number of bases of at least 1"
    window = _integer("skew", window, 1, largest, "--window " + says)
    step = window if step is None else _integer("skew", step, 1, largest, "--step " + says)
    record = None if record is None else str(record)
    picture = _picture("skew", picture, paths)
    records = _core.skew(paths, memory, up, down, window, step, bool(circular), record, bool(rna))
    if picture is not None and records:
        records[0].draw(picture)
    return [SkewResult(r, (up, down, window, step, bool(circular))) for r in records]


class DfaResult:
    """The detrended fluctuation analysis of one record's walk.

    Totals: file, record, index, up, order, bases (N, the steps of the series). .n and .F:
    the box sizes and the fluctuation F(n) at each; .rows the same with boxes (the boxes of
    each size) as a structured array. The fit of log10 F against log10 n: alpha, its
    standard error alpha_stderr, intercept and r2 (each None when there are too few points),
    also together as .fit.
    """

    def __init__(self, record, up, order):
        import numpy
        self.file, self.record = _name(record.file), _name(record.record)
        self.index, self.bases, self.up, self.order = record.index, record.bases, up, order
        self.n, self.F = record.n(), record.F()
        self.rows = numpy.rec.fromarrays([self.n, record.boxes(), self.F],
                                         names=["n", "boxes", "F"]).view(numpy.ndarray)
        self.alpha, self.alpha_stderr = record.alpha, record.alpha_stderr
        self.intercept, self.r2 = record.intercept, record.r2

    @property
    def fit(self):
        return {"alpha": self.alpha, "alpha_stderr": self.alpha_stderr,
                "intercept": self.intercept, "r2": self.r2}

    def to_pandas(self):
        return _frame(self.rows, [])

    def __repr__(self):
        return f"<DfaResult {self.file!r} record {self.record!r} alpha={self.alpha}>"


def dfa(path=None, *, sequence=None, up="ct", order=1, min_box=8, max_box=None, sizes=24,
        fit=None, record=None, threads=None, picture=None, rna=False):
    """dfa(path, *, sequence=None, up="ct", order=1, min_box=8, max_box=None, sizes=24,
        fit=None, record=None, threads=None, picture=None, rna=False) -> list[DfaResult]

    Detrended fluctuation analysis of the walk of each record of each FILE (GenBank, FASTA,
    EMBL or bare sequence, compressed or not), or of the sequence= given in memory: each base
    in `up` (default ct) steps +1, each other of a, c, g, t -1; other characters are left
    out. The walk of N steps is cut into boxes of n points from its start, a polynomial of
    degree `order` (default 1) is fitted to it in each box, and F(n) is the root mean square
    of the residuals. The `sizes` box sizes (default 24, at least 2) are spread evenly on a
    logarithmic scale from min_box (default 8, at least order + 2) to max_box (default N / 4,
    at most N). alpha is the slope of log10 F against log10 n over the sizes within
    fit=(A, B) (default all), with its standard error, the intercept and r2; 0.5 means
    uncorrelated steps, more means long-range correlation. F(n) is exact to 1e-9 for walks
    of any length. threads=T (default every core) does not change the results. rna=True reads
    U as T. record=R takes the record named R, or the R-th record when R is a number. picture="dfa.png"
    draws log F against log n, the points and the fitted line, of the first (or chosen)
    record into the file (.png, .svg, .pdf).
    One result a record.
    Raises UsageError for bad options, no such record or a max_box longer than a series,
    UnreadableError for a FILE that cannot be read or a series shorter than 4 * min_box,
    NotSequenceFileError for one that holds no sequence.
    Example: quorvel.dfa("chr1.fa.gz", up="ag", order=2, fit=(100, 100000))
    """
    paths, memory = _paths("dfa", path, "sequence", sequence)
    up = _bases("dfa", "up", up)
    largest = 2**31
    _integer("dfa", order, 1, 2, "--order takes 1 or 2")
    box = "takes a box size from 1 to 2147483648"
    _integer("dfa", min_box, 1, largest, "--min-box " + box)
    if max_box is not None:
        _integer("dfa", max_box, 1, largest, "--max-box " + box)
    _integer("dfa", sizes, 2, 100000, "--sizes takes a number of sizes from 2 to 100000")
    threads = _core.cores() if threads is None else _integer(
        "dfa", threads, 1, 1024, "--threads takes a number of threads from 1 to 1024")
    if fit is not None:
        says = "--fit takes A:B, box sizes with 1 <= A <= B"
        try:
            low, high = fit
        except (TypeError, ValueError):
            raise UsageError(f"dfa: {says}, not '{fit}'") from None
        if not all(isinstance(v, int) and not isinstance(v, bool) for v in (low, high)) \
                or not 1 <= low <= high <= largest:
            raise UsageError(f"dfa: {says}, not '{low}:{high}'")
        fit = (low, high)
    record = None if record is None else str(record)
    picture = _picture("dfa", picture, paths)
    records = _core.dfa(paths, memory, up, order, min_box, max_box, sizes, fit, record, threads,
                        bool(rna))
    if picture is not None and records:
        records[0].draw(picture)
    return [DfaResult(r, up, order) for r in records]


class VocabResult:
    """The vocabulary of one text FILE.

    Totals: file, encoding (the one the text was read in), n (words a row: 1, or the n-gram
    size), tokens (words kept), types, hapax (types seen once), ttr (types / tokens),
    stopped (words left out), complete (every type is in the rows). .rows: rank, word (or
    ngram), count and frequency (count / tokens), most frequent first, equal counts in the
    order of first occurrence. Zipf: zipf_s, zipf_s_stderr, zipf_ols_slope (None when not
    fitted) over zipf_ranks ranks. Heaps: heaps_points (tokens, types), heaps_beta and
    heaps_K (None when not fitted). With fit=True, fit: the law of the counts (x_min, tail,
    types, alpha, alpha_stderr, ks, bootstrap and bootstrap_p with a bootstrap, and the
    alternatives compared), None otherwise or when there was too little to fit.
    """

    def __init__(self, text, n, top, min_count):
        self.file, self.encoding, self.n = _name(text.file), text.encoding, n
        self.tokens, self.types, self.hapax = text.tokens, text.types, text.hapax
        self.ttr = self.types / self.tokens if self.tokens else 0.0
        self.stopped, self.replacements = text.stopped, text.replacements
        self.zipf_s, self.zipf_s_stderr = text.zipf_s, text.zipf_s_stderr
        self.zipf_ols_slope, self.zipf_ranks = text.zipf_ols_slope, text.zipf_ranks
        self.heaps_points = text.heaps_points()
        self.heaps_beta, self.heaps_K = text.heaps_beta, text.heaps_K
        self.fit = text.law
        rows = text.rows("ngram" if n > 1 else "word")
        shown = len(rows) if top is None else min(top, len(rows))
        while shown > 0 and rows["count"][shown - 1] < min_count:
            shown -= 1
        self.rows = rows[:shown]
        self.complete = shown == len(rows)

    def to_pandas(self):
        return _frame(self.rows, [])

    def __repr__(self):
        return f"<VocabResult {self.file!r} tokens={self.tokens} types={self.types}>"


def vocab(path=None, *, text=None, top=None, all=False, min_count=None, stop_words=None,
          numbers=False, fold=True, encoding=None, zipf_ranks=None, ngram=1,
          across_sentences=False, threads=None, picture=None, fit=False, bootstrap=None,
          seed=None):
    """vocab(path, *, text=None, top=None, all=False, min_count=None, stop_words=None,
          numbers=False, fold=True, encoding=None, zipf_ranks=None, ngram=1,
          across_sentences=False, threads=None, picture=None, fit=False, bootstrap=None,
          seed=None) -> list[VocabResult]

    Counts the words of each text FILE (compressed input is decompressed), or of the text=
    given in memory, in any language. Words are the word segments of the default Unicode
    word boundaries that hold a letter, kana or ideograph: an apostrophe between letters
    keeps a word whole ("l'amour" and "don't" are one word) and a hyphen splits it
    ("state-of-the-art" is four); with numbers=True, number segments count too. Each word
    is put in NFC, so composed and decomposed accents meet, and then case-folded in full
    (the German sharp s folds to "ss") unless fold=False.
    The text is UTF-8, or UTF-16 or UTF-32 when it starts with their byte-order mark;
    encoding=NAME reads any encoding ICU converts (latin1, windows-1252, koi8-r...).
    Ill-formed bytes become U+FFFD, one per ill-formed sequence, and are reported in one
    QuorvelWarning.
    stop_words leaves out the words of a built-in list ("en", "fr", "de", "es", "ru"), of a
    FILE of one word a line (a file named like a language is given as "./NAME"), or of a
    list of words.
    Rows: rank, word, count, frequency (count / tokens), most frequent first, equal counts
    in the order of first occurrence; top=N rows (default all; all=True says so too),
    min_count=C only words seen at least C times.
    Totals: tokens (words kept), types, hapax (types seen once), ttr (types / tokens),
    stopped (words left out), complete (every type is in the rows). Zipf: the exponent s of
    count ~ rank^-s over ranks 1..R (all, or zipf_ranks=R) by maximum likelihood, its
    standard error and the least-squares slope of log10 count on log10 rank. Heaps: types
    after 10^3, 10^4... tokens and after all, and types = K * tokens^beta fitted to them.
    ngram=N (1 to 5) counts n-grams instead of words: runs of N consecutive words joined by
    one space, never across a stop word left out nor across the end of a sentence;
    across_sentences=True lets them run on across sentences, not paragraphs.
    threads=T counts on T threads (default all processors); the results are the same for
    any T. picture="zipf.png" draws the rank-frequency points with the Zipf line and the
    Heaps curve into the file (.png, .svg, .pdf); it takes one FILE.
    fit=True asks which law the counts of the types follow (Clauset, Shalizi & Newman 2009):
    the discrete power law from x_min on, x_min chosen by the least Kolmogorov-Smirnov
    distance of the fit, alpha by exact maximum likelihood with its standard error; then the
    power law against the lognormal, the exponential, the stretched exponential and the
    power law with an exponential cut-off, each at its own maximum-likelihood fit over the
    same tail, by Vuong's normalised log-likelihood ratio R and its p (R > 0 favours the
    power law; the cut-off law, which holds the power law, by the likelihood-ratio test).
    The result's .fit holds them as the JSON of --fit does (None when too little to fit).
    bootstrap=B adds the goodness-of-fit p-value over B synthetic data sets, drawn from
    seed=S (default 0). With fit=True, picture= draws the complementary cumulative
    distribution of the counts with the fitted laws.
    Raises UsageError for bad options or an unknown encoding, UnreadableError for a FILE (or
    stop-word FILE) that cannot be read.
    Example: quorvel.vocab("book.txt", stop_words="en", top=20)[0].to_pandas()
    """
    paths, memory = _paths("vocab", path, "text", text)
    if all and top is not None:
        raise UsageError("vocab: --top and --all do not go together")
    if top is not None:
        _integer("vocab", top, 0, 2**63 - 1, "--top takes a whole number")
    if min_count is not None:
        _integer("vocab", min_count, 1, 2**63 - 1, "--min-count takes a whole number of at least 1")
    if zipf_ranks is not None:
        _integer("vocab", zipf_ranks, 1, 2**63 - 1,
                 "--zipf-ranks takes a whole number of at least 1")
    picture = _picture("vocab", picture, paths)
    if picture is not None and len(paths) > 1:
        raise UsageError("vocab: --picture takes one FILE")
    law = None
    if fit:
        if bootstrap is not None:
            _integer("vocab", bootstrap, 0, 1000000, "--bootstrap takes a number from 0 to 1000000")
        if seed is not None:
            _integer("vocab", seed, 0, 2**63 - 1, "--seed takes a whole number")
        law = (bootstrap or 0, seed or 0)
    elif bootstrap is not None or seed is not None:
        raise UsageError("vocab: --bootstrap and --seed go with --fit")
    texts = _count_texts("vocab", paths, memory, stop_words, numbers, fold, encoding, ngram,
                         across_sentences, zipf_ranks or 0, threads, law=law)
    if picture is not None:
        texts[0].draw(picture)
    return [VocabResult(t, ngram, top, min_count or 1) for t in texts]


def _count_texts(command, paths, memory, stop_words, numbers, fold, encoding, ngram,
                 across_sentences, zipf_ranks, threads, span=None, law=None):
    """The texts counted as vocab counts them (with span=(node, left, right), the words
    around the node too; with law=(bootstrap, seed), the law of their counts fitted), with a
    warning for each that had ill-formed bytes replaced."""
    threads = _core.cores() if threads is None else _integer(
        command, threads, 1, 1024, "--threads takes a number from 1 to 1024")
    _integer(command, ngram, 1, 5, "--ngram takes a number from 1 to 5")
    stop_list = stop_lines = None
    if isinstance(stop_words, (str, bytes, _os.PathLike)):
        stop_list = _os.fsencode(stop_words)
    elif stop_words is not None:
        stop_lines = "\n".join(stop_words).encode("utf-8")
    texts = _core.vocab(paths, memory, stop_list, stop_lines, bool(numbers), bool(fold),
                        encoding or "", ngram, bool(across_sentences), zipf_ranks, threads,
                        span, law)
    for text in texts:
        if text.replacements:
            plural = "sequence" if text.replacements == 1 else "sequences"
            _warnings.warn(f"'{_name(text.file)}': {text.replacements} ill-formed byte {plural} "
                           f"of {text.encoding} replaced by U+FFFD", QuorvelWarning, stacklevel=3)
    return texts


def _warn_all(messages):
    for message in messages:
        _warnings.warn(message, QuorvelWarning, stacklevel=3)


class TableResult:
    """The ranked word table of one record, as the sequence window shows it.

    Totals: file, record, index, length (L), bases (a, c, g, t read) and characters (all
    sequence characters). .rows: rank, word (bytes) and count: min(200, 4^L) rows, most
    frequent first, equal counts in word code order.
    """

    def __init__(self, document):
        self.file, self.record = _name(document.file), _name(document.record)
        self.index, self.length = document.index, document.length
        self.bases, self.characters = document.bases, document.characters
        self.rows = document.table_rows()

    def to_pandas(self):
        return _frame(self.rows, ["word"])

    def __repr__(self):
        return f"<TableResult {self.file!r} record {self.record!r} length={self.length}>"


def _record_option(record):
    return None if record is None else str(record)


def table(path=None, *, sequence=None, length=3, record=None, threads=None, picture=None):
    """table(path, *, sequence=None, length=3, record=None, threads=None, picture=None)
        -> list[TableResult]

    Ranks the DNA words of `length` bases (3 to 6, default 3) that tile the sequence of each
    record of each FILE, or of the sequence= given in memory: min(200, 4^L) rows, most
    frequent first; equal counts in word code order. FILE is GenBank, FASTA, EMBL or bare
    sequence, told by its content, and may be compressed (gzip, zstd, bzip2, xz). record=R
    picks one record by its name or number. picture="table.png" also draws the table (of the
    first record, or the one picked) as the window shows it into the file (.png, .svg,
    .pdf). A record with characters other than a, c, g, t gives a QuorvelWarning saying how
    many were skipped. threads=T counts on T threads (default: every core); the results are
    the same for any T.
    One result a record.
    Raises UsageError for bad options or no such record, UnreadableError for a FILE that
    cannot be read, NotSequenceFileError for one (or a record) that holds no sequence.
    Example: quorvel.table("sample.dna", length=4)[0].to_pandas()
    """
    paths, memory = _paths("table", path, "sequence", sequence)
    if isinstance(length, bool) or not isinstance(length, int) or not 3 <= length <= 6:
        raise UsageError(f"table: L must be 3, 4, 5 or 6, not '{length}'")
    threads = 0 if threads is None else _threads("table", threads)
    picture = _picture("table", picture, paths)
    documents, messages = _core.table(paths, memory, length, _record_option(record), threads)
    _warn_all(messages)
    if picture is not None and documents:
        documents[0].draw_table(picture)
    return [TableResult(d) for d in documents]


class Walk:
    """One walk of a record: the whole sequence, or a zoom.

    first and last (the range walked), scale (bases a block), blocks, base (the level before
    first), max_step, whole_first and whole_last (the whole sequence's range). .points: the
    level after each block, relative to base; .positions the position of each point
    (first + i * scale) and .levels the absolute levels (base + points).
    """

    def __init__(self, walk):
        self.first, self.last, self.scale = walk["first"], walk["last"], walk["scale"]
        self.blocks, self.base, self.max_step = walk["blocks"], walk["base"], walk["max_step"]
        self.whole_first, self.whole_last = walk["whole_first"], walk["whole_last"]
        self.points = walk["points"]

    @property
    def positions(self):
        import numpy
        return self.first + numpy.arange(len(self.points), dtype=numpy.int64) * self.scale

    @property
    def levels(self):
        return self.points.astype("int64") + self.base

    def __repr__(self):
        return f"<Walk {self.first} to {self.last} scale={self.scale}>"


class WalkResult:
    """The walk profile of one record and its zooms, as the sequence window computes them.

    Totals: file, record, index, up (the bases that step up), bases and characters. .walks:
    the whole walk first, then one Walk a zoom, in order; .rows all their points as a
    structured array of walk (1-based), point, position and level.
    """

    def __init__(self, document, up):
        self.file, self.record = _name(document.file), _name(document.record)
        self.index, self.up = document.index, up
        self.bases, self.characters = document.bases, document.characters
        self.walks = [Walk(document.walk(i)) for i in range(document.walk_count)]

    @property
    def rows(self):
        import numpy
        parts = [(numpy.full(len(w.points), i + 1), numpy.arange(len(w.points)), w.positions,
                  w.levels) for i, w in enumerate(self.walks)]
        columns = [numpy.concatenate([p[j] for p in parts]).astype("int64") for j in range(4)]
        return numpy.rec.fromarrays(columns, names=["walk", "point", "position", "level"]) \
            .view(numpy.ndarray)

    def to_pandas(self):
        return _frame(self.rows, [])

    def __repr__(self):
        return f"<WalkResult {self.file!r} record {self.record!r} walks={len(self.walks)}>"


def walk(path=None, *, sequence=None, up="ct", zoom=(), record=None, threads=None,
         picture=None):
    """walk(path, *, sequence=None, up="ct", zoom=(), record=None, threads=None, picture=None)
        -> list[WalkResult]

    Walks the sequence of each record of each FILE, or of the sequence= given in memory:
    each base in `up` (any of a, c, g, t; default ct; "" for none) steps the level up, every
    other base down. The whole sequence is walked first, then each zoom range (FIRST, LAST)
    in order, as the zoom dialog would. FILE is GenBank, FASTA, FASTQ (each read a record),
    EMBL or bare sequence, told by its content, and may be compressed (gzip, zstd, bzip2,
    xz). record=R picks one record by its name or number. picture="walk.png" also draws the
    last walk's graph (of the first record, or the one picked) as the window shows it into
    the file (.png, .svg, .pdf). A record with characters other than a, c, g, t gives a
    QuorvelWarning. threads=T walks on T threads (default: every
    core); the results are the same for any T.
    One result a record.
    Raises UsageError for bad options or no such record, UnreadableError for a FILE that
    cannot be read, NotSequenceFileError for one (or a record) that holds no sequence.
    Example: quorvel.walk("sample.dna", up="gc", zoom=[(1, 2000)])[0].walks[1].levels
    """
    paths, memory = _paths("walk", path, "sequence", sequence)
    for c in str(up):
        if c not in "acgt":
            raise UsageError(f"walk: '{up}' names a base that is not a, c, g or t")
    zooms = []
    for range_ in zoom:
        try:
            first, last = range_
        except (TypeError, ValueError):
            first = last = None
        if not all(isinstance(v, int) and not isinstance(v, bool) and 1 <= v <= 2**31 - 1
                   for v in (first, last)):
            shown = f"{first}:{last}" if first is not None else str(range_)
            raise UsageError(f"walk: --zoom takes FIRST:LAST, two integers of at least 1, "
                             f"not '{shown}'")
        zooms.append((first, last))
    threads = 0 if threads is None else _threads("walk", threads)
    picture = _picture("walk", picture, paths)
    documents, messages = _core.walk(paths, memory, str(up), zooms, _record_option(record),
                                     threads)
    _warn_all(messages)
    if picture is not None and documents:
        documents[0].draw_walk(picture)
    return [WalkResult(d, "".join(b for b in "acgt" if b in str(up))) for d in documents]


class WordsResult:
    """The most frequent words of one text FILE, as the text window ranks them.

    .rows: rank, word (bytes) and count, at most 500 rows, most frequent first.
    """

    def __init__(self, document):
        self.file = _name(document.file)
        self.rows = document.rows()

    def to_pandas(self):
        return _frame(self.rows, ["word"])

    def __repr__(self):
        return f"<WordsResult {self.file!r} rows={len(self.rows)}>"


def words(path=None, *, text=None, threads=None, picture=None, view=None):
    """words(path, *, text=None, threads=None, picture=None, view=None) -> list[WordsResult]

    Counts the words of each text FILE, or of the text= given in memory, as the text window
    does: blank-separated tokens trimmed of quotes, commas and full stops, lower-cased, and
    counted when they are words of 1 to 20 letters; the 500 most frequent are ranked.
    Compressed input is decompressed. threads=T counts on T threads (default: every core);
    the results are the same for any T.
    picture="words.png" also draws the window's table (the default) or, with view="graph",
    its rank-frequency graph, into the file (.png, .svg, .pdf); of several FILEs, the last.
    One result a FILE.
    Raises UsageError for bad options, UnreadableError for a FILE that cannot be read.
    Example: quorvel.words("sample.txt")[0].rows[:10]
    """
    paths, memory = _paths("words", path, "text", text)
    threads = 0 if threads is None else _threads("words", threads)
    picture = _picture("words", picture, paths)
    if view is not None:
        if picture is None:
            raise UsageError("words: --view goes with --picture")
        if view not in ("table", "graph"):
            raise UsageError(f"words: unknown view '{view}'")
    documents = _core.words(paths, memory, threads)
    if picture is not None and documents:
        documents[-1].draw(picture, view == "graph")
    return [WordsResult(d) for d in documents]


def merge(tables, *, top=None, all=False, min_count=None, max_count=None, histogram=False,
          threads=None, picture=None):
    """merge(tables, *, top=None, all=False, min_count=None, max_count=None, histogram=False,
          threads=None, picture=None) -> KmerResult

    Sums count tables, so that a corpus counted in parts, file by file or machine by
    machine, is reduced to the count of the whole. `tables` is one table or a list of them,
    each a KmerResult of quorvel.kmers (with every row, whatever top or min_count it was
    asked with) or the path of a FILE that 'quorvel-cli kmers' wrote with every row: a
    counts file (--format counts), or TSV or JSON (which keep every row unless --top or
    --min-count cut them), told by the content. The counts of each word add up, and so do
    the counted and skipped words; the frequencies, the entropy and the order are worked
    out again. Every table must have the same k, step and canonical choice. The result is
    named "merged" and takes the same top, all, min_count, max_count, histogram and picture
    as kmers.
    threads=T merges on T threads (default: every core); the result is the same for any T.
    Raises UsageError for bad options or tables that cannot be summed (cut by top or
    min_count, a histogram, other settings), UnreadableError for a FILE that cannot be
    read, is not a count table or whose sums pass 2^64 - 1.
    Example: quorvel.merge(["a.counts", "b.counts"], histogram=True)
    """
    if isinstance(tables, (KmerResult, str, bytes, _os.PathLike)):
        tables = [tables]
    parts = []
    for table in tables:
        if isinstance(table, KmerResult):
            parts.append(table._spectrum)
        elif isinstance(table, (str, bytes, _os.PathLike)):
            parts.append(_os.fsencode(table))
        else:
            raise UsageError("merge: expects KmerResult objects of quorvel.kmers or count FILEs, "
                             f"not {type(table).__name__}")
    if not parts:
        raise UsageError("merge: expects COUNTS files")
    threads = _threads("merge", threads)
    _row_options("merge", top, all, min_count, max_count, histogram)
    picture = _picture("merge", picture, [p for p in parts if isinstance(p, bytes)])
    summed = _core.merge(parts, threads)
    if picture is not None:
        summed.draw(picture, bool(histogram), top, min_count or 1, max_count)
    return KmerResult(summed, top, min_count or 1, max_count, bool(histogram))


class SignatureResult:
    """The genomic signature of one FILE (its records pooled), or of one record with
    per_record=True.

    Totals: file, record and index (per record; else "" and 0), length (characters), bases
    (a, c, g, t), gc ((g + c) / bases) and rho, the 16 relative abundances rho*XY by pair
    ("aa" ... "tt"). With window=: window, step, delta_mean_x1000 and delta_sd_x1000 (mean and
    standard deviation of the windows' delta* x1000), too_short (the records shorter than the
    window, which have none) and .rows, one row a window: record, index, start, end, bases, gc,
    delta_x1000 (NaN where the command line writes null), atypical and rho_aa ... rho_tt.
    """

    def __init__(self, record, window, step):
        self.file, self.record = _name(record.file), _name(record.record)
        self.index, self.length, self.bases = record.index, record.length, record.bases
        self.gc, self.rho = record.gc, record.rho
        self.window, self.step = window, step
        self.delta_mean_x1000 = record.delta_mean * 1000
        self.delta_sd_x1000 = record.delta_sd * 1000
        self.too_short = [_name(name) for name in record.too_short]
        self.rows = record.windows()

    def to_pandas(self):
        return _frame(self.rows, ["record"])

    def __repr__(self):
        return f"<SignatureResult {self.file!r} record {self.record!r} gc={self.gc}>"


def signature(path=None, *, sequence=None, per_record=False, window=None, step=None,
              threads=None, picture=None):
    """signature(path, *, sequence=None, per_record=False, window=None, step=None,
              threads=None, picture=None) -> list[SignatureResult]

    The genomic signature of each FILE (GenBank, FASTA, EMBL or bare sequence, compressed or
    not), or of the sequence= given in memory, its records pooled, or of each record with
    per_record=True: the 16 dinucleotide relative abundances rho*XY = f*XY / (f*X f*Y), with
    f* the frequencies over the sequence and its reverse complement, counted within runs of
    a, c, g, t; its GC content, its length in characters and its bases.
    window=W, step=S (default S = W): the signature of every window of W characters starting
    at 1, 1+S, ... and wholly within its record, and its distance to the whole, delta* =
    (1/16) sum |rho*XY(window) - rho*XY(whole)|, given x1000 (delta_x1000); windows above the
    mean + 2 sd of the deltas are marked atypical. A record shorter than W has no window: it
    is named in too_short, with a warning. picture="islands.png" draws the first result's
    delta* along the genome with the GC content below (.png, .svg, .pdf); it needs window.
    threads=T counts on T threads (default: every core); the results are the same for any T.
    Raises UsageError for bad options, UnreadableError for a FILE that cannot be read,
    NotSequenceFileError for one that holds no sequence.
    Example: quorvel.signature("genome.fa", window=5000, picture="islands.png")
    """
    paths, memory = _paths("signature", path, "sequence", sequence)
    largest = (2**63 - 1) // 4
    says = "takes a whole number of characters of at least 1"
    if window is not None:
        window = _integer("signature", window, 1, largest, "--window " + says)
    if step is not None:
        step = _integer("signature", step, 1, largest, "--step " + says)
        if window is None:
            raise UsageError("signature: --step goes with --window")
    if picture is not None and window is None:
        raise UsageError("signature: --picture draws windows: it needs --window")
    step = window if step is None else step
    threads = _threads("signature", threads)
    picture = _picture("signature", picture, paths)
    records = _core.signature(paths, memory, bool(per_record), window or 0, step or 0, threads)
    results = [SignatureResult(r, window, step) for r in records]
    for result in results:
        for name in result.too_short:
            _warnings.warn(f"'{result.file}': record {name} is shorter than the window of "
                           f"{window}", QuorvelWarning, stacklevel=2)
    if picture is not None:
        if not records:
            raise UnreadableError(f"signature: no result to draw in '{picture}'")
        first = results[0]
        label = (f"{first.file}, record {first.index} {first.record}" if per_record
                 else first.file)
        records[0].draw(picture, f"{label}: delta* x1000 in windows of {window}")
    return results


class DistanceResult:
    """The distances between every pair of inputs by one method.

    Totals: method, k (None for delta), order (d2star, d2s; else None), scale (1000 for delta,
    whose distances are delta* x1000; else 1), names (the FILEs as given, or the records'
    names with per_record=True). .matrix: the symmetric n x n distances as a numpy 2-D array,
    0 on the diagonal. .rows: one row a pair i < j: a, b (the names, bytes) and distance.
    .tree(): the neighbor-joining tree of the matrix in Newick with branch lengths.
    """

    def __init__(self, result, method, order):
        self._result = result
        self.method = method
        self.k = None if method == "delta" else result.k
        self.order = order if method in ("d2star", "d2s") else None
        self.scale = 1000 if method == "delta" else 1
        self.names = [_name(name) for name in result.names]
        self.matrix = result.matrix()
        self._rows = None

    @property
    def rows(self):
        if self._rows is None:
            import numpy
            n = len(self.names)
            first, second = numpy.triu_indices(n, 1)
            raw = numpy.array([_os.fsencode(name) for name in self.names] or [b""])
            self._rows = numpy.rec.fromarrays(
                [raw[first], raw[second], self.matrix[first, second]],
                names=["a", "b", "distance"]).view(numpy.ndarray)
        return self._rows

    def tree(self):
        return _name(self._result.newick())

    def to_pandas(self):
        import pandas
        return pandas.DataFrame(self.matrix, index=self.names, columns=self.names)

    def __repr__(self):
        return f"<DistanceResult {self.method} of {len(self.names)} inputs>"


def distance(path=None, *, sequence=None, per_record=False, method="mash", k=None, order=0,
             threads=None, picture=None):
    """distance(path, *, sequence=None, per_record=False, method="mash", k=None, order=0,
             threads=None, picture=None) -> DistanceResult

    The distance between every pair of inputs: each FILE (GenBank, FASTA, EMBL or bare
    sequence, compressed or not) with its records pooled, or each record with
    per_record=True (also of the sequence= given in memory); at least two. Words are counted
    within runs of a, c, g, t. method (default mash):
      delta    Karlin's delta* = (1/16) sum |rho*XY - rho'*XY| between the genomic
               signatures (see quorvel.signature), given x1000;
      cv       the composition-vector distance of CVTree, (1 - cos(a, b)) / 2 with
               a(w) = (p(w) - p0(w)) / p0(w), p0 the order k-2 prediction; one strand; k 2 to
               12, default 6;
      d2star   d2* and
      d2s      d2S: both-strand counts centred on a Markov background of order `order` (0 to
               k-2, default 0) fitted to both strands; k 2 to 12, default 8;
      jaccard  1 - J, J the exact Jaccard index of the sets of canonical k-mers, and
      mash     the Mash distance -ln(2J / (1 + J)) / k of that exact J (1 when J = 0), not
               estimated from a sketch; k 1 to 31, default 21.
    A genome is at 0 from itself, and from its reverse complement by every method but cv.
    .tree() gives the neighbor-joining tree of the matrix in Newick (a negative branch
    length is set to 0, its sibling taking the difference). picture="matrix.png" draws the
    matrix as a heatmap ordered by the tree, with the tree beside it (.png, .svg, .pdf).
    threads=T counts the inputs (several side by side) and then the pairs on T threads
    (default: every core); the results are the same for any T.
    Raises UsageError for bad options or fewer than two FILEs without per_record,
    UnreadableError for a FILE that cannot be read or fewer than two inputs read,
    NotSequenceFileError for one that holds no sequence.
    Example: quorvel.distance(["a.fa", "b.fa", "c.fa"], method="d2star", k=10).tree()
    """
    paths, memory = _paths("distance", path, "sequence", sequence)
    if memory is None and len(paths) < 2 and not per_record:
        raise UsageError("distance: compares at least two inputs: give two FILEs or --per-record")
    if not isinstance(method, str):
        raise UsageError(f"distance: --method takes delta, cv, d2star, d2s, jaccard or mash, "
                         f"not '{method}'")
    if k is not None:
        k = _integer("distance", k, 0, 64, "-k K takes a whole number")
    order = _integer("distance", order, 0, 64, "--order R takes a whole number")
    threads = _threads("distance", threads)
    picture = _picture("distance", picture, paths)
    result = _core.distance(paths, memory, bool(per_record), method, k, order, threads)
    shown = DistanceResult(result, method, order)
    if picture is not None:
        title = (f"{method} distance (delta* x1000)" if method == "delta"
                 else f"{method} distance, k = {result.k}")
        result.draw(picture, title)
    return shown


_PROFILE_ESTIMATES = ["kmer_coverage", "haploid_length", "unique_length", "repeat_length",
                      "heterozygosity_percent", "duplication", "error_kmer_fraction",
                      "error_rate", "dispersion"]


class ProfileResult:
    """The genome profile fitted to one read set's k-mer spectrum.

    Totals: file (the input, or the first of those pooled "and N more"), k, ploidy, fit_max,
    fitted_counts; the estimates kmer_coverage (lambda), haploid_length, unique_length,
    repeat_length (bp), heterozygosity_percent (None for a haploid genome), duplication,
    error_kmer_fraction, error_rate (fractions) and dispersion, each with its standard error
    NAME_se (None where the fit gives none); model_fit_percent and residual. .rows: one row a
    fitted count: count, kmers (distinct words seen that often), model (the fitted words)
    and its parts errors and peak1 ... peak4 (the words at 1 to 4 times lambda).
    """

    def __init__(self, fit, file, ploidy, fit_max):
        self.file, self.k, self.ploidy, self.fit_max = file, fit.k, ploidy, fit_max
        self.fitted_counts = fit.fitted_counts
        for name in _PROFILE_ESTIMATES:
            haploid = ploidy == 1 and name == "heterozygosity_percent"
            setattr(self, name, None if haploid else getattr(fit, name))
            setattr(self, name + "_se", None if haploid else getattr(fit, name + "_se"))
        self.model_fit_percent, self.residual = fit.model_fit_percent, fit.residual
        self.rows = fit.rows()

    def to_pandas(self):
        return _frame(self.rows, [])

    def __repr__(self):
        return (f"<ProfileResult {self.file!r} k={self.k} "
                f"haploid_length={self.haploid_length}>")


def _histogram_bins(histogram):
    """The (count, kmers) pairs of a histogram given as a KmerResult or as pairs, with the
    word length and the counting it says."""
    if isinstance(histogram, KmerResult):
        if histogram.step != 1:
            raise UsageError(f"profile: its words were counted every {histogram.step} bases; "
                             "a profile needs --step 1")
        if not histogram.canonical:
            raise UsageError("profile: its strands were counted apart; a profile needs "
                             "--canonical")
        rows = histogram.histogram
        return [(int(c), int(n)) for c, n in zip(rows["count"], rows["kmers"])], histogram.k
    pairs = sorted((int(c), int(n)) for c, n in histogram)
    if any(c < 1 or n < 0 for c, n in pairs) or len({c for c, _ in pairs}) != len(pairs):
        raise UsageError("profile: a histogram holds each count of at least 1 once, with a "
                         "number of words of at least 0")
    return pairs, None


def profile(path=None, *, sequence=None, histogram=None, k=None, ploidy=2, fit_max=1000,
            threads=None, picture=None):
    """profile(path, *, sequence=None, histogram=None, k=None, ploidy=2, fit_max=1000,
            threads=None, picture=None) -> ProfileResult

    Tells a genome's size, heterozygosity and repeats, and the reads' error rate, from the
    k-mer spectrum of its sequencing reads, before any assembly. The input is sequence and
    read FILEs (FASTA, FASTQ, GenBank, EMBL, bare; compressed or not) or the sequence= given
    in memory, whose canonical words of k bases (default 21) are counted and pooled into one
    spectrum, as kmers counts them; or a histogram, the count-of-counts of a spectrum: a lone
    FILE that begins as one (the TSV or JSON of 'quorvel-cli kmers --histogram', or "c n"
    lines as other k-mer counters write them), or histogram= that FILE, a result of
    quorvel.kmers(..., canonical=True) or (count, kmers) pairs.
    The spectrum (distinct words seen c times, for each count c up to fit_max, default 1000)
    is fitted by least squares with the mixture model of a diploid genome of
    Ranallo-Benavidez, Jaron & Schatz (2020): words of read errors falling steeply from
    c = 1, and peaks at lambda and 2 lambda (3 and 4 lambda for duplicated sequence) with
    negative-binomial shapes, whose weights follow from the heterozygosity and the share of
    the genome in two copies. ploidy=1 fits a haploid genome: peaks at lambda and 2 lambda
    only. k must be the word length the histogram was counted with (a kmers result says it).
    picture="profile.png" draws the spectrum with the fitted model and its parts, on linear
    and on logarithmic axes (.png, .svg, .pdf).
    threads=T counts on T threads (default: every core).
    Raises UsageError for bad options, UnreadableError for a FILE that cannot be read, a
    histogram FILE with a wrong line or of words not counted at every base with both strands
    as one, or a spectrum the model cannot fit (with the reason), NotSequenceFileError for a
    FILE that holds no sequence.
    Example: quorvel.profile(["reads_1.fq.gz", "reads_2.fq.gz"], picture="profile.png")
    """
    if k is not None:
        k = _integer("profile", k, 1, 31, "-k K must be 1 to 31")
    ploidy = _integer("profile", ploidy, 1, 2, "--ploidy must be 1 or 2")
    fit_max = _integer("profile", fit_max, 1, 2**31 - 1,
                       "--fit-max C must be a whole number of at least 1")
    threads = _threads("profile", threads)
    bins = None
    histogram_file = isinstance(histogram, (str, bytes, _os.PathLike))
    if histogram is not None:
        if path is not None or sequence is not None:
            raise UsageError("profile: takes a path, sequence= or histogram=, one of them")
        if histogram_file:
            path = histogram
        else:
            bins, said = _histogram_bins(histogram)
            if said is not None and k is not None and said != k:
                raise UsageError(f"profile: -k {k} differs from the k = {said} of the histogram")
            k = said if said is not None else k
    if bins is not None:
        paths, memory, name = [], None, "<histogram>"
    else:
        paths, memory = _paths("profile", path, "sequence", sequence)
        name = ("<sequence>" if memory is not None else _os.fsdecode(paths[0]) if len(paths) == 1
                else f"{_os.fsdecode(paths[0])} and {len(paths) - 1} more")
    picture = _picture("profile", picture, paths)
    fit = _core.profile(paths, memory, bins, histogram_file, _os.fsencode(name), k, ploidy,
                        fit_max, threads)
    if picture is not None:
        fit.draw(picture, f"{name}: genome profile, k = {fit.k}, "
                          f"{'diploid' if ploidy == 2 else 'haploid'}")
    return ProfileResult(fit, name, ploidy, fit_max)


class KeynessResult:
    """The words key to the target texts against the reference texts.

    Totals: target and reference (the files, or "<text>"), target_tokens, reference_tokens,
    ngram, complete (False when top cut rows). .rows: rank, word (ngram with ngram > 1),
    target, target_frequency, reference, reference_frequency, direction ("+" more frequent in
    the target, "-" less), g2, p (NaN where it is not below 0.05), percent_diff, log_ratio
    and bic; by G2 descending, equal G2 in byte order of the words.
    """

    def __init__(self, result, target, reference, ngram, top):
        self.target, self.reference, self.ngram = target, reference, ngram
        self.target_tokens, self.reference_tokens = result.target_tokens, result.reference_tokens
        self._unit = "ngram" if ngram > 1 else "word"
        every = result.rows(self._unit)
        self.rows = every if top is None else every[:top]
        self.complete = len(self.rows) == len(every)

    def to_pandas(self):
        return _frame(self.rows, [])

    def __repr__(self):
        return (f"<KeynessResult target_tokens={self.target_tokens} "
                f"reference_tokens={self.reference_tokens} rows={len(self.rows)}>")


def keyness(path=None, *, reference=None, text=None, reference_text=None, top=None, all=False,
            min_count=None, stop_words=None, numbers=False, fold=True, encoding=None, ngram=1,
            across_sentences=False, threads=None, picture=None):
    """keyness(path, *, reference=None, text=None, reference_text=None, top=None, all=False,
            min_count=None, stop_words=None, numbers=False, fold=True, encoding=None,
            ngram=1, across_sentences=False, threads=None, picture=None) -> KeynessResult

    The words key to the TARGET files (path, a path or a list of them, or text= in memory)
    against the REF files (reference=, or reference_text= in memory), each side's texts
    pooled, words counted as quorvel.vocab counts them (stop_words, numbers, fold, encoding,
    ngram, across_sentences alike). Each word seen in either side, at least min_count times
    in the two together (default 1), is scored by the log-likelihood G2 of its two counts
    (Dunning 1993; Rayson & Garside 2000), with its p when below 0.05, %DIFF (Gabrielatos &
    Marchi 2012), the log ratio of the relative frequencies (Hardie 2014) and BIC; rows by
    G2 descending, top=N of them (default all; all=True says so too). picture="key.png"
    draws the key words (.png, .svg, .pdf).
    Raises UsageError for bad options, UnreadableError for a file that cannot be read.
    Example: quorvel.keyness("novel.txt", reference=["corpus1.txt", "corpus2.txt"], top=20)
    """
    paths, memory = _paths("keyness", path, "text", text)
    if reference is None and reference_text is None:
        raise UsageError("keyness: expects --reference and at least one REF file")
    references, reference_memory = _paths("keyness", reference, "reference_text", reference_text)
    if all and top is not None:
        raise UsageError("keyness: --top and --all do not go together")
    if top is not None:
        _integer("keyness", top, 0, 2**63 - 1, "--top takes a whole number")
    if min_count is not None:
        _integer("keyness", min_count, 1, 2**63 - 1,
                 "--min-count takes a whole number of at least 1")
    picture = _picture("keyness", picture, paths + references)
    options = (stop_words, numbers, fold, encoding, ngram, across_sentences, 0, threads)
    target_texts = _count_texts("keyness", paths, memory, *options)
    reference_texts = _count_texts("keyness", references, reference_memory, *options)
    result = _core.keyness(target_texts, reference_texts, min_count or 1)
    if picture is not None:
        result.draw(picture)
    return KeynessResult(result, [_name(t.file) for t in target_texts],
                         [_name(t.file) for t in reference_texts], ngram, top)


class CollocatesResult:
    """The collocates of one node word in the texts pooled.

    Totals: node (spelt as the words are counted), node_count (f1), tokens (n), left and
    right (the span), complete (False when top cut rows). .rows: rank, collocate, O (seen in
    the node's spans), f2 (seen in all), E (expected in the spans), logdice, mi, mi3, t and
    ll, ranked by the sort= measure.
    """

    def __init__(self, result, node, left, right, top):
        self.node, self.left, self.right = node, left, right
        self.node_count, self.tokens = result.node_count, result.tokens
        every = result.rows()
        self.rows = every if top is None else every[:top]
        self.complete = len(self.rows) == len(every)

    def to_pandas(self):
        return _frame(self.rows, [])

    def __repr__(self):
        return f"<CollocatesResult {self.node!r} node_count={self.node_count} rows={len(self.rows)}>"


def collocates(path=None, *, text=None, node=None, span=(5, 5), min_count=None, sort="logdice",
               top=None, all=False, stop_words=None, numbers=False, fold=True, encoding=None,
               across_sentences=False, threads=None):
    """collocates(path, *, text=None, node, span=(5, 5), min_count=None, sort="logdice",
               top=None, all=False, stop_words=None, numbers=False, fold=True,
               encoding=None, across_sentences=False, threads=None) -> CollocatesResult

    The words that occur near the node word in the FILEs (or the text= given in memory),
    pooled, words counted as quorvel.vocab counts them (stop_words, numbers, fold, encoding
    alike). span=(L, R): the L words before and R after each occurrence of the node (0 to
    100 each, not both 0; default 5, 5), never across the end of a sentence unless
    across_sentences=True. Each word seen in the spans at least min_count times (default 1)
    is scored: E = f1 f2 s / n, MI = log2(O / E), MI3 = log2(O^3 / E), t = (O - E) /
    sqrt(O), the log-likelihood ll and logDice = 14 + log2(2 O / (f1 + f2)) (Rychly 2008);
    rows ranked by sort= (logdice, mi, mi3, t, ll), top=N of them (default all).
    Raises UsageError for bad options or a node that is not one word, UnreadableError for a
    FILE that cannot be read.
    Example: quorvel.collocates("novel.txt", node="sea", span=(3, 3), sort="ll", top=20)
    """
    paths, memory = _paths("collocates", path, "text", text)
    if node is None:
        raise UsageError("collocates: expects --node WORD")
    try:
        left, right = span
    except (TypeError, ValueError):
        left = right = None
    if (isinstance(left, bool) or isinstance(right, bool) or not isinstance(left, int)
            or not isinstance(right, int) or not 0 <= left <= 100 or not 0 <= right <= 100
            or left == right == 0):
        raise UsageError("collocates: --span takes L:R, words left and right from 0 to 100, "
                         f"not both 0, not '{span}'")
    if all and top is not None:
        raise UsageError("collocates: --top and --all do not go together")
    if top is not None:
        _integer("collocates", top, 0, 2**63 - 1, "--top takes a whole number")
    if min_count is not None:
        _integer("collocates", min_count, 1, 2**63 - 1,
                 "--min-count takes a whole number of at least 1")
    if sort not in ("logdice", "mi", "mi3", "t", "ll"):
        raise UsageError(f"collocates: --sort takes logdice, mi, mi3, t or ll, not '{sort}'")
    texts = _count_texts("collocates", paths, memory, stop_words, numbers, fold, encoding, 1,
                         across_sentences, 0, threads, (str(node), left, right))
    result = _core.collocates(texts, min_count or 1, sort)
    return CollocatesResult(result, _core.spelt_node(texts[0]), left, right, top)


class ConcordResult:
    """The concordance lines of a node word or pattern in the texts.

    Totals: files (the FILEs read, or "<text>"), node (spelt as matched) or pattern, width.
    .rows: one row a line: file, line (1-based, of the match's start), offset (of its first
    byte), left, match and right (the width characters each side, a line break shown as one
    blank); in file order, or as sort= orders them.
    """

    def __init__(self, found, node, pattern, width):
        self.files = [_name(file) for file in found.files]
        self.node, self.pattern, self.width = node, pattern, width
        self.rows = found.rows()

    def to_pandas(self):
        return _frame(self.rows, [])

    def __repr__(self):
        return f"<ConcordResult {self.node or self.pattern!r} lines={len(self.rows)}>"


def _sort_keys(sort):
    """"1L,2R" (or ["1L", "2R"]) as word positions: negative left of the match."""
    keys = sort.split(",") if isinstance(sort, str) else list(sort)
    positions = []
    for key in keys:
        if (not isinstance(key, str) or len(key) != 2 or key[0] not in "123456789"
                or key[1] not in "LR"):
            raise UsageError("concord: --sort takes places like 1L, 1R or 2R, joined by commas, "
                             f"not '{sort}'")
        positions.append(-int(key[0]) if key[1] == "L" else int(key[0]))
    if not positions:
        raise UsageError(f"concord: --sort takes places like 1L, 1R or 2R, joined by commas, "
                         f"not '{sort}'")
    return positions


def concord(path=None, *, text=None, node=None, pattern=None, width=40, sort=None, max=None,
            numbers=False, fold=True, encoding=None):
    """concord(path, *, text=None, node=None, pattern=None, width=40, sort=None, max=None,
            numbers=False, fold=True, encoding=None) -> ConcordResult

    Every occurrence in the FILEs (or the text= given in memory) of the node= word, matched
    as quorvel.vocab spells words (numbers, fold alike), or of the ICU regular expression
    pattern=, one of them, as a line of context: the width characters before and after it
    (0 to 10000, default 40), with the file's line number and byte offset. sort="1L,2R"
    orders the lines by the first word left of the match, then the second right, ...;
    else they come in file order. max=N keeps the first N lines. encoding=NAME reads any
    encoding ICU converts.
    Raises UsageError for bad options, a node that is not one word or a pattern that does
    not compile, UnreadableError for a FILE that cannot be read.
    Example: quorvel.concord("novel.txt", node="whale", sort="1L", width=30).to_pandas()
    """
    paths, memory = _paths("concord", path, "text", text)
    if (node is None) == (pattern is None):
        raise UsageError("concord: expects --node WORD or --pattern REGEX, one of them")
    width = _integer("concord", width, 0, 10000, "--width takes a number from 0 to 10000")
    if max is not None:
        max = _integer("concord", max, 0, 2**63 - 1, "--max takes a whole number")
    positions = [] if sort is None else _sort_keys(sort)
    found = _core.concord(paths, memory, node, pattern, width, positions, max, bool(numbers),
                          bool(fold), encoding or "")
    shown = ConcordResult(found, node, pattern, width)
    for file, replaced in zip(shown.files, found.replaced):
        if replaced:
            plural = "sequence" if replaced == 1 else "sequences"
            _warnings.warn(f"'{file}': {replaced} ill-formed byte {plural} replaced by "
                           "U+FFFD", QuorvelWarning, stacklevel=2)
    return shown
