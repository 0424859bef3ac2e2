// Base of every object that takes part in the program's work: documents and, in the desktop
// application, views, frames and the application. Here it only offers the wait cursor, which
// goes through a hook that the desktop application installs; headless it does nothing. No Qt.
#pragma once

#include <functional>

class CCmdTarget {
public:
    virtual ~CCmdTarget() = default;

    // Shows the busy cursor until the matching EndWaitCursor; calls nest.
    void BeginWaitCursor();
    void EndWaitCursor();

    // What the desktop application does on Begin/EndWaitCursor; empty hooks do nothing.
    struct WaitCursorHooks {
        std::function<void()> begin;
        std::function<void()> end;
    };
    static void SetWaitCursorHooks(WaitCursorHooks hooks);
};
