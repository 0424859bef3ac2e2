/*
 * Forwards wait-cursor calls to one process-wide pair of hooks in a function-local static;
 * installing replaces both for all targets, and an empty hook is skipped.
 */
#include "platform/cmd_target.h"

namespace {

CCmdTarget::WaitCursorHooks& InstalledHooks() {
    static CCmdTarget::WaitCursorHooks hooks;
    return hooks;
}

}  // namespace

bool CCmdTarget::OnCmdMsg(unsigned, CmdAction, CCmdUI*) { return false; }

void CCmdTarget::BeginWaitCursor() {
    if (InstalledHooks().begin) InstalledHooks().begin();
}

void CCmdTarget::EndWaitCursor() {
    if (InstalledHooks().end) InstalledHooks().end();
}

void CCmdTarget::SetWaitCursorHooks(WaitCursorHooks hooks) { InstalledHooks() = std::move(hooks); }
