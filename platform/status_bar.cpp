#include "platform/status_bar.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>

#include "platform/mdi_frame_wnd.h"

CStatusBar::CStatusBar() : CWnd(this) {}

bool CStatusBar::Create(CWnd* parent, unsigned id) {
    if (parent == nullptr) return false;
    SetDlgCtrlID(static_cast<int>(id));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    if (auto* frame = dynamic_cast<CMDIFrameWnd*>(parent))
        frame->PlaceControlBar(this);
    else
        setParent(parent->Widget());
    return true;
}

bool CStatusBar::SetIndicators(const unsigned*, int count) {
    if (layout() == nullptr || count <= 0) return false;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int quarter = screen ? screen->geometry().width() / 4 : 200;
    for (int i = 0; i < count; ++i) {
        auto* pane = new QLabel(this);
        pane->setTextFormat(Qt::PlainText);
        pane->setMinimumHeight(pane->fontMetrics().height() + 4);
        if (i == 0) {
            pane->setFrameStyle(QFrame::NoFrame);
            pane->setMinimumWidth(0);
            pane->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
            layout()->addWidget(pane);
            static_cast<QHBoxLayout*>(layout())->setStretch(0, 1);
        } else {
            pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            pane->setFixedWidth(quarter);
            layout()->addWidget(pane);
        }
        panes_.push_back(pane);
    }
    return true;
}

bool CStatusBar::SetPaneText(int index, std::string_view text, bool update) {
    if (index < 0 || index >= GetCount()) return false;
    QLabel* pane = panes_[static_cast<std::size_t>(index)];
    pane->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    if (update && pane->isVisible()) pane->repaint();
    return true;
}

std::string CStatusBar::GetPaneText(int index) const {
    if (index < 0 || index >= GetCount()) return {};
    return panes_[static_cast<std::size_t>(index)]->text().toStdString();
}
