// quorvel: the desktop application. The command line is ignored (Qt's own options aside).
#include <QApplication>

#include "app/quorvel.h"
#include "app/resources.h"
#include "drawing/qt_environment.h"
#include "platform/termination_signals.h"
#include "quorvel_version.h"

int main(int argc, char** argv) {
    PrepareQtEnvironment();
    QApplication qt(argc, argv);
    QCoreApplication::setOrganizationName("Quorvel");
    QCoreApplication::setApplicationName("Quorvel");
    QCoreApplication::setApplicationVersion(QUORVEL_VERSION);
    AfxSetResources(&QuorvelResources());
    CQuorvelApp app;
    // A logout, kill or Ctrl-C closes every window as Exit does, without a question, and the
    // program ends with 0.
    TerminationSignals termination([&app] { app.EndWithoutQuestions(); });
    if (!app.InitInstance()) return 1;
    return app.Run();
}
