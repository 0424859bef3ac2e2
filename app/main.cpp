// quorvel: the desktop application. The command line is ignored (Qt's own options aside).
#include <QApplication>

#include "app/quorvel.h"
#include "app/resources.h"
#include "quorvel_version.h"

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    QCoreApplication::setOrganizationName("Quorvel");
    QCoreApplication::setApplicationName("Quorvel");
    QCoreApplication::setApplicationVersion(QUORVEL_VERSION);
    AfxSetResources(&QuorvelResources());
    CQuorvelApp app;
    if (!app.InitInstance()) return 1;
    return app.Run();
}
