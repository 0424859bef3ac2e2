#include "platform/tool_bar.h"

#include <QAction>
#include <QPixmap>

#include "platform/mdi_frame_wnd.h"
#include "platform/resources.h"

namespace {

constexpr int kImageWidth = 16;
constexpr int kImageHeight = 15;

}  // namespace

CToolBar::CToolBar() : CWnd(this) {
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(kImageWidth, kImageHeight));
}

bool CToolBar::Create(CWnd* parent, unsigned id) {
    if (parent == nullptr) return false;
    SetDlgCtrlID(static_cast<int>(id));
    setObjectName(QStringLiteral("ToolBar%1").arg(id));
    if (auto* frame = dynamic_cast<CMDIFrameWnd*>(parent))
        frame->PlaceControlBar(this);
    else
        setParent(parent->Widget());
    return true;
}

bool CToolBar::LoadBitmap(unsigned resource_id) {
    const QPixmap strip = AfxGetResources().ToolbarBitmap(resource_id);
    if (strip.isNull()) return false;
    images_.clear();
    for (int x = 0; x + kImageWidth <= strip.width(); x += kImageWidth)
        images_.push_back(strip.copy(x, 0, kImageWidth, kImageHeight));
    return !images_.empty();
}

bool CToolBar::SetButtons(const unsigned* ids, int count) {
    std::size_t next_image = 0;
    for (int i = 0; i < count; ++i) {
        if (ids[i] != 0 && next_image >= images_.size()) return false;
        next_image += ids[i] != 0 ? 1 : 0;
    }
    next_image = 0;
    for (int i = 0; i < count; ++i) {
        if (ids[i] == 0) {
            buttons_.push_back(addSeparator());
            continue;
        }
        QAction* button = addAction(QIcon(images_[next_image++]), QString());
        button->setProperty("commandId", ids[i]);
        connect(button, &QAction::triggered, this, [this, id = ids[i]] {
            if (auto* frame = dynamic_cast<CMDIFrameWnd*>(GetParent())) frame->OnCommand(id);
        });
        buttons_.push_back(button);
    }
    return true;
}

QAction* CToolBar::ButtonFor(unsigned id) const {
    for (QAction* button : buttons_) {
        if (!button->isSeparator() && button->property("commandId").toUInt() == id) return button;
    }
    return nullptr;
}
