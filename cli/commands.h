// The subcommands of quorvel-cli. Each takes the arguments after its name, writes its result
// to `out` and its messages to `err`, and returns the exit code: 0 done, 1 the input could not
// be read (nothing written to `out`), 2 bad usage.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// quorvel-cli table FILE [--length L] [--format text|tsv|json]
int RunTable(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// quorvel-cli walk FILE [--up BASES] [--zoom FIRST:LAST]... [--format text|tsv|json]
int RunWalk(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// quorvel-cli words FILE [--format text|tsv|json]
int RunWords(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// quorvel-cli kmers FILE... [-k K] [--step S] [--canonical] [--per-record] [--top N | --all]
//                  [--min-count C] [--histogram] [--format ...] [--threads T] [--picture FILE]
int RunKmers(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// quorvel-cli merge COUNTS... [--top N | --all] [--min-count C] [--histogram] [--format ...]
int RunMerge(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// quorvel-cli vocab FILE... [--top N | --all] [--min-count C] [--stop-words LANG|FILE] ...
int RunVocab(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
