// quorvel-cli distance: alignment-free distances between every pair of genomes (files or
// records), the matrix, its neighbor-joining tree and a heatmap of it.
#include <sstream>
#include <thread>
#include <vector>

#include "analysis/wordstat/distance.h"
#include "analysis/wordstat/tree.h"
#include "analysis_view/distance_renderer.h"
#include "cli/commands.h"
#include "cli/file_arguments.h"
#include "cli/json.h"
#include "cli/messages.h"
#include "cli/options.h"
#include "cli/picture_option.h"
#include "cli/record_run.h"
#include "cli/walk_records.h"
#include "drawing/replace_file.h"
#include "input/file_source.h"

namespace {

using analysis::DistanceMethod;

// RunDistance prints this text for --help and nothing reads the limits or defaults in it. The
// defaults come from DefaultDistanceK and the limits are checked by DistanceSettingsError, so a
// change there needs the same change here by hand.
constexpr const char* kDistanceUsage =
    "Usage: quorvel-cli distance FILE... [--per-record]\n"
    "                            [--method delta|cv|d2star|d2s|jaccard|mash] [-k K] [--order R]\n"
    "                            [--format tsv|phylip|json] [--tree NEWICK] [--picture PICTURE]\n"
    "                            [--threads T] [--rna]\n"
    "The distance between every pair of inputs: each FILE (\"-\" for standard input; GenBank,\n"
    "FASTA, EMBL or bare sequence, compressed or not) with its records pooled, or each record\n"
    "with --per-record; at least two. Words are counted within runs of a, c, g, t (--rna: U\n"
    "is read as T).\n"
    "--method (default mash):\n"
    "  delta    Karlin's delta* = (1/16) sum |rho*XY - rho'*XY| between the genomic signatures\n"
    "           (see 'quorvel-cli signature'), written x1000 as Karlin reports it;\n"
    "  cv       the composition-vector distance of CVTree, (1 - cos(a, b)) / 2 with\n"
    "           a(w) = (p(w) - p0(w)) / p0(w), p0 the order k-2 prediction; one strand; -k 2 to\n"
    "           12, default 6;\n"
    "  d2star   d2* and\n"
    "  d2s      d2S, as CAFE defines them: both-strand counts centred on a Markov background of\n"
    "           order --order R (0 to k-2, default 0) fitted to both strands; -k 2 to 12,\n"
    "           default 8;\n"
    "  jaccard  1 - J, J the exact Jaccard index of the sets of canonical k-mers, and\n"
    "  mash     the Mash distance -ln(2J / (1 + J)) / k of that exact J (1 when J = 0), not\n"
    "           estimated from a sketch; -k 1 to 31, default 21.\n"
    "A genome is at 0 from itself, and from its reverse complement by every method but cv.\n"
    "--format: tsv (a header of the names, then a row a name: the name and its distances),\n"
    "phylip (the count, then a row a name, names with blanks as _) or json ({\"method\", \"k\",\n"
    "\"names\", \"matrix\"}). Names are the FILEs as given, or the records' names.\n"
    "--tree NEWICK writes the neighbor-joining tree of the matrix there, in Newick with branch\n"
    "lengths (a negative length is set to 0, its sibling taking the difference). --picture\n"
    "draws the matrix as a heatmap ordered by the tree, with the tree beside it (.png, .svg,\n"
    "or .pdf; names readable for up to 100 inputs).\n"
    "--threads T counts the inputs (several side by side) and then the pairs on T threads\n"
    "(default: every core); the results are the same for any T.\n"
    "Memory: each input's profile: 4^k numbers of 8 bytes for cv, d2star, d2s (512 KiB at k = 8);\n"
    "4^k bits for jaccard, mash up to k = 12, above 4 bytes a distinct canonical k-mer up to\n"
    "k = 24 (about 20 MB for a 5 Mbp genome at k = 21), 8 beyond; plus the counts of the\n"
    "inputs read side by side, one a thread (about 60 MB each for 5 Mbp at k = 21).\n"
    "Exit codes: 0 done; 1 a FILE cannot be read, or fewer than two inputs were read;\n"
    "2 bad usage.\n"
    "Examples:\n"
    "  quorvel-cli distance genomes/*.fa --tree tree.nwk --picture matrix.png\n"
    "      The Mash distances of the genomes, their tree in tree.nwk and the heatmap drawn.\n"
    "  quorvel-cli distance a.fa b.fa --method d2star -k 10 --order 2 --format phylip\n"
    "      d2* of 10-base words against an order 2 background, as a PHYLIP matrix.\n";

enum class MatrixFormat { kTsv, kPhylip, kJson };

// Replaces blanks one for one, so "E. coli K12" becomes "E._coli_K12". In a PHYLIP row a space
// separates the name from the numbers, so a blank left inside a name would read as the start of
// the next field. The name is neither cut nor padded to a fixed width.
std::string PhylipName(std::string name) {
    for (char& c : name)
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') c = '_';
    return name;
}

// Row i and column i of `matrix` belong to names[i], so the matrix must be square with one row a
// name. All three formats write the full matrix, both triangles and the diagonal.
void WriteMatrix(MatrixFormat format, const analysis::DistanceSettings& settings,
                 const std::vector<std::string>& names, const std::vector<std::vector<double>>& matrix,
                 std::ostream& out) {
    std::string text;
    switch (format) {
        case MatrixFormat::kTsv:
            // The corner cell over the column of names: without it the header would have one field
            // fewer than the rows. Two inputs give three columns.
            text = "name";
            for (const std::string& name : names) text += "\t" + cli::TsvField(name);
            text += "\n";
            for (std::size_t i = 0; i < names.size(); ++i) {
                text += cli::TsvField(names[i]);
                for (const double d : matrix[i]) text += "\t" + cli::ShortestNumber(d);
                text += "\n";
            }
            break;
        case MatrixFormat::kPhylip:
            // For two inputs at distance 0.5 the text is "2", then "a.fa 0 0.5", then "b.fa 0.5
            // 0".
            text = std::to_string(names.size()) + "\n";
            for (std::size_t i = 0; i < names.size(); ++i) {
                text += PhylipName(names[i]);
                for (const double d : matrix[i]) text += " " + cli::ShortestNumber(d);
                text += "\n";
            }
            break;
        case MatrixFormat::kJson: {
            text = std::string("{\"method\": \"") + analysis::DistanceMethodName(settings.method) + "\"";
            // Delta has no k to report; its scale is given instead, so a reader can divide by 1000
            // to get the plain delta*.
            if (settings.method == DistanceMethod::kDelta) {
                text += ", \"scale\": 1000";
            } else {
                text += ", \"k\": " + std::to_string(settings.k);
            }
            if (settings.method == DistanceMethod::kD2Star || settings.method == DistanceMethod::kD2S)
                text += ", \"order\": " + std::to_string(settings.order);
            text += ", \"names\": [";
            // The separator goes before every element but the first, so no comma trails the last;
            // the two loops of the matrix below do the same.
            for (std::size_t i = 0; i < names.size(); ++i) text += (i ? ", " : "") + cli::JsonString(names[i]);
            text += "], \"matrix\": [";
            for (std::size_t i = 0; i < names.size(); ++i) {
                text += i ? ", [" : "[";
                for (std::size_t j = 0; j < names.size(); ++j)
                    text += (j ? ", " : "") + cli::ShortestNumber(matrix[i][j]);
                text += "]";
            }
            text += "]}\n";
            break;
        }
    }
    out << text;
}

}  // namespace

// Checks every option before the inputs are profiled, so that bad usage does not cost a long read.
// Then it profiles the inputs, computes the matrix and the tree, writes the tree and picture files
// and prints the matrix last. A tree or picture that fails to be written therefore ends the
// command with nothing on `out`.
int RunDistance(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string error;
    const std::optional<cli::ParsedArgs> parsed = cli::ParseArgs(
        cli::LongK(args), {"method", "k", "order", "format", "tree", "picture", "threads"}, error,
        {"per-record", "quiet", "rna"});
    if (!parsed) return cli::UsageError(err, "distance", error);
    if (parsed->help) {
        out << kDistanceUsage;
        return cli::kExitOk;
    }
    const bool per_record = parsed->Last("per-record").has_value();
    if (parsed->positional.empty()) return cli::UsageError(err, "distance", "expects FILEs");
    // A single FILE passes with --per-record because it may hold several records. Whether it does
    // is known only after reading, so the profiles are counted again below.
    if (parsed->positional.size() < 2 && !per_record)
        return cli::UsageError(err, "distance", "compares at least two inputs: give two FILEs or --per-record");

    analysis::DistanceSettings settings;
    const std::string method = parsed->Last("method").value_or("mash");
    const std::optional<DistanceMethod> chosen = analysis::DistanceMethodNamed(method);
    if (!chosen)
        return cli::UsageError(err, "distance",
                               "--method takes delta, cv, d2star, d2s, jaccard or mash, not " + cli::Quoted(method));
    settings.method = *chosen;
    // The default k depends on the method, so it is set after the method is chosen and before the
    // loop below, which lets -k replace it.
    settings.k = analysis::DefaultDistanceK(settings.method);
    // Each option is paired with the address of the setting it fills, so k and order share one
    // parser. The range 0 to 64 is only a coarse bound that lets the value fit an int; the
    // narrower limits of the method come afterwards.
    for (const auto& [name, shown, value] :
         {std::tuple{"k", "-k K", &settings.k}, {"order", "--order R", &settings.order}}) {
        if (const auto text = parsed->Last(name)) {
            const std::optional<int64_t> number = cli::ParseInteger(*text, 0, 64);
            if (!number)
                return cli::UsageError(err, "distance",
                                       std::string(shown) + " takes a whole number, not " + cli::Quoted(*text));
            *value = static_cast<int>(*number);
        }
    }
    // Checked once both values are in, because the highest order depends on k: with -k 8 the usage
    // allows orders 0 to 6.
    if (const std::string problem = analysis::DistanceSettingsError(settings); !problem.empty())
        return cli::UsageError(err, "distance", problem);
    const std::string format_name = parsed->Last("format").value_or("tsv");
    MatrixFormat format = MatrixFormat::kTsv;
    if (format_name == "phylip") {
        format = MatrixFormat::kPhylip;
    } else if (format_name == "json") {
        // The name "tsv" needs no branch of its own, as `format` already holds it; what is left
        // for the last branch is an unknown name.
        format = MatrixFormat::kJson;
    } else if (format_name != "tsv") {
        return cli::UsageError(err, "distance", "--format takes tsv, phylip or json, not " + cli::Quoted(format_name));
    }
    const std::optional<int> threads = cli::ThreadsOption(*parsed, error);
    if (!threads) return cli::UsageError(err, "distance", error);
    // A count of 0 means every core. hardware_concurrency may itself return 0 when the number is
    // unknown, hence the floor of one thread.
    settings.threads =
        *threads > 0 ? *threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // An empty result can mean that no picture was asked for or that the path was refused. Only
    // `error` tells them apart, and it is still empty here because each earlier failure has
    // returned.
    const std::optional<std::string> picture = cli::PictureOption(*parsed, parsed->positional, error);
    if (!error.empty()) return cli::UsageError(err, "distance", error);
    const std::optional<std::string> tree_path = parsed->Last("tree");
    if (tree_path) {
        // Files are compared by device and inode rather than by the text of the path, so "a.fa"
        // and "./a.fa" count as the same file. A negative size on either side rules out a match.
        // Without this check, writing the tree would replace an input.
        const input::FileIdentity tree = input::IdentityOf(*tree_path);
        for (const std::string& input_path : parsed->positional) {
            const input::FileIdentity input = input::IdentityOfInput(input_path);
            if (tree.size >= 0 && input.size >= 0 && tree.device == input.device && tree.inode == input.inode)
                return cli::UsageError(err, "distance",
                                       "--tree " + cli::Quoted(*tree_path) + " is the input file " + cli::Quoted(input_path));
        }
    }

    // Filled in the order of the struct's fields, so a field added in the middle of FileArguments
    // shifts these values. The kText format has no bearing on the matrix, whose format is the
    // separate MatrixFormat.
    cli::FileArguments files{"distance", *parsed, parsed->positional, cli::Format::kText, picture,
                             parsed->Last("quiet").has_value(), std::nullopt};
    files.rna = parsed->Last("rna").has_value();
    // Inputs are read side by side; each one's messages wait, so that they come in order.
    std::vector<std::ostringstream> messages(files.files.size());
    // One slot an input, allocated before the threads start: each call writes only its own
    // element, so no lock is needed.
    std::vector<int> codes(files.files.size(), cli::kExitOk);
    std::vector<std::vector<analysis::DistanceProfile>> found = analysis::ProfileInputs(
        files.files.size(), settings, per_record,
        [&](std::size_t i, records::SequenceSink& sink, int threads) {
            // Passed by reference for the reader to set, and returned to ProfileInputs apart from
            // the exit code. It starts as false, so an input counts as whole only when the reader
            // says so.
            bool whole = false;
            codes[i] = cli::ReadWalkRecords(files, files.files[i], sink, messages[i], whole, threads);
            return whole;
        });
    int code = cli::kExitOk;
    std::vector<analysis::DistanceProfile> profiles;
    std::vector<std::string> names;
    // Goes through the inputs in command-line order, whichever thread finished first, which keeps
    // messages, names and rows the same for any number of threads.
    for (std::size_t i = 0; i < files.files.size(); ++i) {
        err << messages[i].str();
        // The worst code is kept and the loop goes on, so one unreadable FILE among several can
        // still leave a matrix of the others, with exit code 1.
        code = std::max(code, codes[i]);
        for (analysis::DistanceProfile& profile : found[i]) {
            // The name is taken before the profile is moved from. Both vectors grow together, so
            // one index means the same genome in `names`, `profiles`, the matrix and the tree.
            names.push_back(per_record ? profile.record.name : files.files[i]);
            profiles.push_back(std::move(profile));
        }
    }
    // Counts profiles, not FILEs, so it catches both inputs that gave nothing and a lone FILE with
    // a single record.
    if (profiles.size() < 2) {
        err << "quorvel-cli distance: compares at least two inputs; " << profiles.size()
            << (profiles.size() == 1 ? " was" : " were") << " read\n";
        return cli::kExitUnreadable;
    }
    const std::vector<std::vector<double>> matrix = analysis::DistanceMatrix(profiles, settings);
    // Built even when neither --tree nor --picture is given; both use this one tree, so the
    // heatmap's order agrees with the Newick file.
    const analysis::Tree tree = analysis::NeighborJoining(matrix);
    if (tree_path) {
        ReplaceFileError failure;
        if (!ReplaceFile(*tree_path, analysis::Newick(tree, names) + "\n", &failure))
            return cli::FileError(err, *tree_path, "cannot write the tree: " + failure.reason);
    }
    if (picture) {
        const std::string title = std::string(analysis::DistanceMethodName(settings.method)) +
                                  (settings.method == DistanceMethod::kDelta
                                       ? " distance (delta* x1000)"
                                       : " distance, k = " + std::to_string(settings.k));
        const int written = cli::WriteRenderedPicture(
            *picture, [&](CDC& dc) { DrawDistanceHeatmap(dc, title, names, matrix, tree); },
            DistanceHeatmapSize(names.size()), err);
        if (written != cli::kExitOk) return written;
    }
    // Reached only once the files asked for are written. The code returned may still be 1, when
    // some input failed but at least two profiles remained.
    WriteMatrix(format, settings, names, matrix, out);
    return code;
}
