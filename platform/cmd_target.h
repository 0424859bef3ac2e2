// Base of every object that takes part in the program's work and in command routing:
// documents and, in the desktop application, views, frames, dialogs and the application.
// It offers the wait cursor, which goes through a hook that the desktop application installs
// (headless it does nothing), and OnCmdMsg, through which the framework hands a command to
// each target of its route in turn. No Qt.
#pragma once

#include <functional>

class CCmdUI;

// What the framework asks of a command target.
enum class CmdAction {
    kRun,     // Run the command's handler.
    kUpdate,  // Call the command's update handler with the given CCmdUI.
    kProbe,   // Only tell whether a handler for the command exists.
};

class CCmdTarget {
  public:
    virtual ~CCmdTarget() = default;

    // Handles `action` for command `id`; returns true when this target has a handler for it.
    // The default has none. A class with a command map overrides it (platform/command_map.h).
    virtual bool OnCmdMsg(unsigned id, CmdAction action, CCmdUI* ui);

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
