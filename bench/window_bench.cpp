// Times the windows' answers on large files, through the running application as a person
// uses it (QT_QPA_PLATFORM=offscreen): in a sequence window, Table with L = 3, Graph, and a
// zoom to the last 1% of the sequence, each from the OK that asks for it until the window
// has painted its answer; in a text window, opening the text until its table is painted.
// Each is asked three times (the dialogs' own commands recompute); the best time counts.
//
//     window_bench FILE.dna LAST_POSITION FILE.txt
//
// bench/sequence_bench.py makes the .dna file (LAST_POSITION: its bases); make_text makes
// the text (make_text bench/data/text-300.txt 300).
#include <QAbstractButton>
#include <QLineEdit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/resource_ids.h"
#include "sequence/dnadoc.h"
#include "sequence_view/agctdlg.h"
#include "sequence_view/dnaview.h"
#include "sequence_view/lendlg.h"
#include "sequence_view/zoomdlg.h"
#include "tests/support/app_harness.h"
#include "text/txtdoc.h"
#include "text_view/txtview.h"

namespace {

constexpr double kTarget = 0.3;  // Seconds an answer may take.

void Type(CDialog* dialog, int id, const std::string& text) {
    qobject_cast<QLineEdit*>(dialog->GetDlgItem(id))->setText(QString::fromStdString(text));
}

// Seconds from `ask` until the application is idle again, best of three.
double Best(AppHarness& app, const std::function<void()>& prepare,
            const std::function<void()>& ask) {
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        prepare();
        app.Idle();
        const auto start = std::chrono::steady_clock::now();
        ask();
        app.Idle();
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

void Report(const char* what, double seconds, bool answered) {
    std::printf("%-34s %7.3f s  %s%s\n", what, seconds,
                seconds <= kTarget ? "under 0.3 s" : "over 0.3 s",
                answered ? "" : "  (no answer: check the file)");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: window_bench FILE.dna LAST_POSITION FILE.txt\n");
        return 2;
    }
    const std::string dna = argv[1];
    const long last = std::atol(argv[2]);
    const std::string text = argv[3];

    AppHarness app(AppHarness::Start::kDna);
    app.AnswerFileDialog(dna);
    app.Command(ID_FOPEN);
    auto* view = dynamic_cast<CDnaView*>(app.ActiveView());
    if (view == nullptr) return 1;
    CDnaDoc* doc = view->GetDocument();
    auto press = [&](CDialog* dialog) {
        qobject_cast<QAbstractButton*>(dialog->GetDlgItem(IDOK))->click();
    };

    bool first = true;
    const double table = Best(
        app,
        [&] {
            app.Command(first ? ID_DRAW_TABLE : ID_COMMAND_LENGTH);
            first = false;
            Type(view->m_pLenDlg.get(), 101, "3");
        },
        [&] { press(view->m_pLenDlg.get()); });
    Report("Table (L = 3)", table, doc->m_Ready_Table == 1);

    first = true;
    const double graph = Best(
        app,
        [&] {
            app.Command(first ? ID_DRAW_GRAPH : ID_COMMAND_AGCT);
            first = false;
        },
        [&] { press(view->m_pAgctDlg.get()); });
    Report("Graph (a fresh walk)", graph, doc->m_Ready_Graph == 1);

    const double zoom = Best(
        app,
        [&] {
            app.Command(ID_ZOOM_ZOOMIN);
            Type(view->m_pZoDlg.get(), 106, std::to_string(last - last / 100));
            Type(view->m_pZoDlg.get(), 105, std::to_string(last));
        },
        [&] { press(view->m_pZoDlg.get()); });
    Report("Zoom to the last 1%", zoom,
           doc->m_Ready_Graph == 1 && doc->min_num == last - last / 100);

    app.Restart(AppHarness::Start::kTxt);
    const double open = Best(
        app, [&] { app.AnswerFileDialog(text); }, [&] { app.Command(ID_FOPEN); });
    auto* text_view = dynamic_cast<CTxtView*>(app.ActiveView());
    Report("Opening the text", open,
           text_view != nullptr && text_view->GetDocument()->m_ready == 1);
    return 0;
}
