// quorvel-cli: word statistics of sequence and text files for scripts and pipelines, over the
// same documents as the desktop application. Results go to stdout, messages to stderr.
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/messages.h"
#include "cli/options.h"
#include "cli/output.h"
#include "quorvel_version.h"

namespace {

struct Command {
    const char* name;
    int (*run)(const std::vector<std::string>&, std::ostream&, std::ostream&);
    const char* synopsis;
};

const Command kCommands[] = {
    {"table", RunTable,
     "table FILE... [--length L] [--record R] [--format text|tsv|json] [--picture FILE]\n"
     "                   [--quiet]"},
    {"walk", RunWalk,
     "walk FILE... [--up BASES] [--zoom FIRST:LAST]... [--record R]\n"
     "                   [--format text|tsv|json] [--picture FILE] [--quiet]"},
    {"words", RunWords,
     "words FILE... [--format text|tsv|json] [--picture FILE [--view table|graph]]"},
    {"kmers", RunKmers,
     "kmers FILE... [-k K] [--step S] [--canonical] [--per-record] [--top N | --all]\n"
     "                   [--min-count C] [--histogram] [--format text|tsv|json] [--threads T]\n"
     "                   [--picture FILE]"},
    {"merge", RunMerge,
     "merge COUNTS... [--top N | --all] [--min-count C] [--histogram]\n"
     "                   [--format text|tsv|json]"},
    {"vocab", RunVocab,
     "vocab FILE... [--top N | --all] [--min-count C] [--stop-words LANG|FILE]\n"
     "                   [--numbers] [--no-fold] [--encoding NAME] [--zipf-ranks R]\n"
     "                   [--format text|tsv|json] [--totals] [--picture FILE] [--threads T]"},
    {"skew", RunSkew,
     "skew FILE... [--up BASES] [--down BASES] [--window W] [--step S] [--circular]\n"
     "                   [--record R] [--format text|tsv|json] [--cumulative] [--picture FILE]"},
    {"dfa", RunDfa,
     "dfa FILE... [--up BASES] [--order 1|2] [--min-box N] [--max-box N] [--sizes K]\n"
     "                   [--fit A:B] [--record R] [--threads T] [--format text|tsv|json]\n"
     "                   [--picture FILE]"},
};

void Usage(std::ostream& out) {
    out << "Usage: quorvel-cli COMMAND ARGS...\n";
    for (const Command& command : kCommands)
        out << "       quorvel-cli " << command.synopsis << "\n";
    out << "       quorvel-cli --help | --version\n"
           "'quorvel-cli COMMAND --help' describes a command. Exit codes: 0 done, 1 the input\n"
           "cannot be read, 2 bad usage.\n";
}

// Runs the command that argv names; returns the exit code.
int Dispatch(int argc, char** argv) {
    if (argc < 2) {
        Usage(std::cerr);
        return cli::kExitUsage;
    }
    const std::string name = argv[1];
    if (name == "--help" || name == "-h") {
        Usage(std::cout);
        return cli::kExitOk;
    }
    if (name == "--version") {
        std::cout << "quorvel-cli " QUORVEL_VERSION "\n";
        return cli::kExitOk;
    }
    for (const Command& command : kCommands) {
        if (name == command.name) {
            return command.run(std::vector<std::string>(argv + 2, argv + argc), std::cout,
                               std::cerr);
        }
    }
    std::cerr << "quorvel-cli: unknown command " << cli::Quoted(name) << "\n";
    Usage(std::cerr);
    return cli::kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    cli::StandardOutput output;
    return output.Finish(Dispatch(argc, argv), std::cerr);
}
