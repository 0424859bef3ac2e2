// The subcommands of quorvel-cli. Each takes the arguments after its name, writes its result
// to `out` and its messages to `err`, and returns the exit code: 0 done, 1 the input could not
// be read (nothing written to `out`), 2 bad usage.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// quorvel-cli table FILE... [--length L] [--record R] [--format text|tsv|json] [--picture FILE]
//                  [--quiet]
int RunTable(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// quorvel-cli walk FILE... [--up BASES] [--zoom FIRST:LAST]... [--record R]
//                 [--format text|tsv|json] [--picture FILE] [--quiet]
int RunWalk(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// quorvel-cli words FILE... [--format text|tsv|json] [--picture FILE [--view table|graph]]
int RunWords(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// quorvel-cli kmers FILE... [-k K] [--step S] [--canonical] [--per-record] [--top N | --all]
//                  [--min-count C] [--histogram] [--format ...] [--threads T] [--picture FILE]
int RunKmers(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// quorvel-cli merge COUNTS... [--top N | --all] [--min-count C] [--histogram] [--format ...]
int RunMerge(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// quorvel-cli vocab FILE... [--top N | --all] [--min-count C] [--stop-words LANG|FILE] ...
int RunVocab(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// quorvel-cli skew FILE... [--up BASES] [--down BASES] [--window W] [--step S] [--circular]
//                  [--record R] [--format text|tsv|json] [--cumulative] [--picture FILE]
int RunSkew(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// quorvel-cli dfa FILE... [--up BASES] [--order 1|2] [--min-box N] [--max-box N] [--sizes K]
//                 [--fit A:B] [--record R] [--threads T] [--format text|tsv|json]
//                 [--picture FILE]
int RunDfa(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
