# Types of the quorvel package, for editors and type checkers.
import os
from typing import Any, Iterable, Iterator, Optional, Sequence, Union

import numpy as np
import numpy.typing as npt

_Path = Union[str, bytes, os.PathLike[str], os.PathLike[bytes]]
_Paths = Union[_Path, Sequence[_Path]]
_Memory = Union[str, bytes, bytearray, memoryview]

class Error(Exception): ...
class UsageError(Error): ...
class UnreadableError(Error): ...
class NotSequenceFileError(UnreadableError): ...
class ChangedWhileReadError(UnreadableError): ...
class QuorvelWarning(UserWarning): ...

class KmerCounts:
    def __init__(self, result: KmerResult) -> None: ...
    def __getitem__(self, kmer: str) -> int: ...
    def get(self, kmer: str, default: Optional[int] = ...) -> Optional[int]: ...
    def __contains__(self, kmer: object) -> bool: ...
    def __len__(self) -> int: ...
    def __iter__(self) -> Iterator[str]: ...
    def keys(self) -> list[str]: ...
    def items(self) -> list[tuple[str, int]]: ...

class KmerResult:
    file: str
    record: str
    index: int
    k: int
    step: int
    canonical: bool
    words: int
    distinct: int
    skipped: int
    entropy_bits: float
    def __init__(self, spectrum: Any, top: Optional[int], min_count: int,
                 max_count: Optional[int], histogram: bool) -> None: ...
    @property
    def rows(self) -> npt.NDArray[np.void]: ...
    @property
    def complete(self) -> bool: ...
    @property
    def histogram(self) -> npt.NDArray[np.void]: ...
    @property
    def counts(self) -> KmerCounts: ...
    def dense(self) -> npt.NDArray[np.uint64]: ...
    def to_pandas(self) -> Any: ...

def kmers(path: Optional[_Paths] = ..., *, sequence: Optional[_Memory] = ..., k: int = ...,
          step: int = ..., canonical: bool = ..., per_record: bool = ...,
          top: Optional[int] = ..., all: bool = ..., min_count: Optional[int] = ...,
          max_count: Optional[int] = ..., histogram: bool = ..., threads: Optional[int] = ...,
          picture: Optional[_Path] = ..., rna: bool = ...) -> list[KmerResult]: ...

class SkewResult:
    file: str
    record: str
    index: int
    length: int
    up: str
    down: str
    window: int
    step: int
    circular: bool
    min: Optional[int]
    min_position: Optional[int]
    max: Optional[int]
    max_position: Optional[int]
    end: int
    rows: npt.NDArray[np.void]
    walk: npt.NDArray[np.int64]
    walk_positions: npt.NDArray[np.int64]
    def __init__(self, record: Any, options: tuple[str, str, int, int, bool]) -> None: ...
    def to_pandas(self) -> Any: ...

def skew(path: Optional[_Paths] = ..., *, sequence: Optional[_Memory] = ..., up: str = ...,
         down: str = ..., window: int = ..., step: Optional[int] = ..., circular: bool = ...,
         record: Union[str, int, None] = ...,
         picture: Optional[_Path] = ..., rna: bool = ...) -> list[SkewResult]: ...

class DfaResult:
    file: str
    record: str
    index: int
    bases: int
    up: str
    order: int
    n: npt.NDArray[np.int64]
    F: npt.NDArray[np.float64]
    rows: npt.NDArray[np.void]
    alpha: Optional[float]
    alpha_stderr: Optional[float]
    intercept: Optional[float]
    r2: Optional[float]
    def __init__(self, record: Any, up: str, order: int) -> None: ...
    @property
    def fit(self) -> dict[str, Optional[float]]: ...
    def to_pandas(self) -> Any: ...

def dfa(path: Optional[_Paths] = ..., *, sequence: Optional[_Memory] = ..., up: str = ...,
        order: int = ..., min_box: int = ..., max_box: Optional[int] = ..., sizes: int = ...,
        fit: Optional[tuple[int, int]] = ..., record: Union[str, int, None] = ...,
        threads: Optional[int] = ..., picture: Optional[_Path] = ...,
        rna: bool = ...) -> list[DfaResult]: ...

class VocabResult:
    file: str
    encoding: str
    n: int
    tokens: int
    types: int
    hapax: int
    ttr: float
    stopped: int
    replacements: int
    complete: bool
    zipf_s: Optional[float]
    zipf_s_stderr: Optional[float]
    zipf_ols_slope: Optional[float]
    zipf_ranks: int
    fit: Optional[dict[str, Any]]
    heaps_points: npt.NDArray[np.void]
    heaps_beta: Optional[float]
    heaps_K: Optional[float]
    rows: npt.NDArray[np.void]
    def __init__(self, text: Any, n: int, top: Optional[int], min_count: int) -> None: ...
    def to_pandas(self) -> Any: ...

def vocab(path: Optional[_Paths] = ..., *, text: Optional[_Memory] = ...,
          top: Optional[int] = ..., all: bool = ..., min_count: Optional[int] = ...,
          stop_words: Union[_Path, Sequence[str], None] = ..., numbers: bool = ...,
          fold: bool = ..., encoding: Optional[str] = ..., zipf_ranks: Optional[int] = ...,
          ngram: int = ..., across_sentences: bool = ...,
          threads: Optional[int] = ...,
          picture: Optional[_Path] = ..., fit: bool = ..., bootstrap: Optional[int] = ...,
          seed: Optional[int] = ...) -> list[VocabResult]: ...

class TableResult:
    file: str
    record: str
    index: int
    length: int
    bases: int
    characters: int
    rows: npt.NDArray[np.void]
    def __init__(self, document: Any) -> None: ...
    def to_pandas(self) -> Any: ...

def table(path: Optional[_Paths] = ..., *, sequence: Optional[_Memory] = ..., length: int = ...,
          record: Union[str, int, None] = ...,
          threads: Optional[int] = ...,
          picture: Optional[_Path] = ...) -> list[TableResult]: ...

class Walk:
    first: int
    last: int
    scale: int
    blocks: int
    base: int
    max_step: int
    whole_first: int
    whole_last: int
    points: npt.NDArray[np.int64]
    def __init__(self, walk: dict[str, Any]) -> None: ...
    @property
    def positions(self) -> npt.NDArray[np.int64]: ...
    @property
    def levels(self) -> npt.NDArray[np.int64]: ...

class WalkResult:
    file: str
    record: str
    index: int
    up: str
    bases: int
    characters: int
    walks: list[Walk]
    def __init__(self, document: Any, up: str) -> None: ...
    @property
    def rows(self) -> npt.NDArray[np.void]: ...
    def to_pandas(self) -> Any: ...

def walk(path: Optional[_Paths] = ..., *, sequence: Optional[_Memory] = ..., up: str = ...,
         zoom: Sequence[tuple[int, int]] = ..., record: Union[str, int, None] = ...,
         threads: Optional[int] = ...,
         picture: Optional[_Path] = ...) -> list[WalkResult]: ...

class WordsResult:
    file: str
    rows: npt.NDArray[np.void]
    def __init__(self, document: Any) -> None: ...
    def to_pandas(self) -> Any: ...

def words(path: Optional[_Paths] = ..., *, text: Optional[_Memory] = ...,
          threads: Optional[int] = ..., picture: Optional[_Path] = ...,
          view: Optional[str] = ...) -> list[WordsResult]: ...

def merge(tables: Union[KmerResult, _Path, Sequence[Union[KmerResult, _Path]]], *,
          top: Optional[int] = ..., all: bool = ..., min_count: Optional[int] = ..., max_count: Optional[int] = ..., histogram: bool = ...,
          threads: Optional[int] = ...,
          picture: Optional[_Path] = ...) -> KmerResult: ...

class SignatureResult:
    file: str
    record: str
    index: int
    length: int
    bases: int
    gc: float
    rho: dict[str, float]
    window: Optional[int]
    step: Optional[int]
    delta_mean_x1000: float
    delta_sd_x1000: float
    too_short: list[str]
    rows: npt.NDArray[np.void]
    def __init__(self, record: Any, window: Optional[int], step: Optional[int]) -> None: ...
    def to_pandas(self) -> Any: ...

def signature(path: Optional[_Paths] = ..., *, sequence: Optional[_Memory] = ...,
              per_record: bool = ..., window: Optional[int] = ..., step: Optional[int] = ...,
              threads: Optional[int] = ...,
              picture: Optional[_Path] = ...) -> list[SignatureResult]: ...

class DistanceResult:
    method: str
    k: Optional[int]
    order: Optional[int]
    scale: int
    names: list[str]
    matrix: npt.NDArray[np.float64]
    def __init__(self, result: Any, method: str, order: int) -> None: ...
    @property
    def rows(self) -> npt.NDArray[np.void]: ...
    def tree(self) -> str: ...
    def to_pandas(self) -> Any: ...

def distance(path: Optional[_Paths] = ..., *, sequence: Optional[_Memory] = ...,
             per_record: bool = ..., method: str = ..., k: Optional[int] = ..., order: int = ...,
             threads: Optional[int] = ..., picture: Optional[_Path] = ...) -> DistanceResult: ...

class ProfileResult:
    file: str
    k: int
    ploidy: int
    fit_max: int
    fitted_counts: int
    kmer_coverage: Optional[float]
    kmer_coverage_se: Optional[float]
    haploid_length: Optional[float]
    haploid_length_se: Optional[float]
    unique_length: Optional[float]
    unique_length_se: Optional[float]
    repeat_length: Optional[float]
    repeat_length_se: Optional[float]
    heterozygosity_percent: Optional[float]
    heterozygosity_percent_se: Optional[float]
    duplication: Optional[float]
    duplication_se: Optional[float]
    error_kmer_fraction: Optional[float]
    error_kmer_fraction_se: Optional[float]
    error_rate: Optional[float]
    error_rate_se: Optional[float]
    dispersion: Optional[float]
    dispersion_se: Optional[float]
    model_fit_percent: Optional[float]
    residual: Optional[float]
    rows: npt.NDArray[np.void]
    def __init__(self, fit: Any, file: str, ploidy: int, fit_max: int) -> None: ...
    def to_pandas(self) -> Any: ...

def profile(path: Optional[_Paths] = ..., *, sequence: Optional[_Memory] = ...,
            histogram: Union[KmerResult, _Path, Iterable[tuple[int, int]], None] = ...,
            k: Optional[int] = ..., ploidy: int = ..., fit_max: int = ...,
            threads: Optional[int] = ..., picture: Optional[_Path] = ...) -> ProfileResult: ...

class KeynessResult:
    target: list[str]
    reference: list[str]
    ngram: int
    target_tokens: int
    reference_tokens: int
    rows: npt.NDArray[np.void]
    complete: bool
    def __init__(self, result: Any, target: list[str], reference: list[str], ngram: int,
                 top: Optional[int]) -> None: ...
    def to_pandas(self) -> Any: ...

def keyness(path: Optional[_Paths] = ..., *, reference: Optional[_Paths] = ...,
            text: Optional[_Memory] = ..., reference_text: Optional[_Memory] = ...,
            top: Optional[int] = ..., all: bool = ..., min_count: Optional[int] = ...,
            stop_words: Union[_Path, Sequence[str], None] = ..., numbers: bool = ...,
            fold: bool = ..., encoding: Optional[str] = ..., ngram: int = ...,
            across_sentences: bool = ..., threads: Optional[int] = ...,
            picture: Optional[_Path] = ...) -> KeynessResult: ...

class CollocatesResult:
    node: str
    node_count: int
    tokens: int
    left: int
    right: int
    rows: npt.NDArray[np.void]
    complete: bool
    def __init__(self, result: Any, node: str, left: int, right: int,
                 top: Optional[int]) -> None: ...
    def to_pandas(self) -> Any: ...

def collocates(path: Optional[_Paths] = ..., *, text: Optional[_Memory] = ...,
               node: Optional[str] = ..., span: tuple[int, int] = ...,
               min_count: Optional[int] = ..., sort: str = ..., top: Optional[int] = ...,
               all: bool = ..., stop_words: Union[_Path, Sequence[str], None] = ...,
               numbers: bool = ..., fold: bool = ..., encoding: Optional[str] = ...,
               across_sentences: bool = ..., threads: Optional[int] = ...) -> CollocatesResult: ...

class ConcordResult:
    files: list[str]
    node: Optional[str]
    pattern: Optional[str]
    width: int
    rows: npt.NDArray[np.void]
    def __init__(self, found: Any, node: Optional[str], pattern: Optional[str],
                 width: int) -> None: ...
    def to_pandas(self) -> Any: ...

def concord(path: Optional[_Paths] = ..., *, text: Optional[_Memory] = ...,
            node: Optional[str] = ..., pattern: Optional[str] = ..., width: int = ...,
            sort: Union[str, Sequence[str], None] = ..., max: Optional[int] = ...,
            numbers: bool = ..., fold: bool = ..., encoding: Optional[str] = ...) -> ConcordResult: ...
