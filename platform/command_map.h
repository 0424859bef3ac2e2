// Command maps: plain tables that bind command identifiers to member functions. A class
// declares its table as a static array and dispatches from its OnCmdMsg override:
//
//   const CommandEntry<CDnaView> CDnaView::kCommands[] = {
//       Command(ID_DRAW_TABLE, &CDnaView::OnDrawTable),
//       UpdateCommand(ID_DRAW_TABLE, &CDnaView::OnUpdateDrawTable),
//   };
//   bool CDnaView::OnCmdMsg(unsigned id, CmdAction action, CCmdUI* ui) {
//       return DispatchCommand(this, kCommands, id, action, ui) ||
//              CScrollView::OnCmdMsg(id, action, ui);
//   }
//
// Entries of a base class's handler (&CView::OnFilePrint) are accepted in a derived table.
// No Qt.
#pragma once

#include <span>
#include <type_traits>

#include "platform/cmd_target.h"
#include "platform/cmd_ui.h"

template <class T>
struct CommandEntry {
    unsigned id = 0;
    void (T::*command)() = nullptr;        // Runs the command; null in an update entry.
    void (T::*update)(CCmdUI*) = nullptr;  // Enables or checks it; null in a command entry.

    constexpr CommandEntry(unsigned id_, void (T::*command_)(), void (T::*update_)(CCmdUI*))
        : id(id_), command(command_), update(update_) {}
    template <class Base>
    requires std::is_base_of_v<Base, T>
    constexpr CommandEntry(const CommandEntry<Base>& entry)  // NOLINT: implicit on purpose
        : id(entry.id), command(entry.command), update(entry.update) {}
};

template <class T>
constexpr CommandEntry<T> Command(unsigned id, void (T::*handler)()) {
    return {id, handler, nullptr};
}

template <class T>
constexpr CommandEntry<T> UpdateCommand(unsigned id, void (T::*handler)(CCmdUI*)) {
    return {id, nullptr, handler};
}

// Looks `id` up in `map` for `action`: runs the first matching handler and returns true, or
// returns false when the table has no entry of that kind for `id`.
template <class T>
bool DispatchCommand(T* target, std::span<const CommandEntry<T>> map, unsigned id, CmdAction action,
                     CCmdUI* ui) {
    for (const CommandEntry<T>& entry : map) {
        if (entry.id != id) continue;
        switch (action) {
            case CmdAction::kRun:
                if (entry.command) {
                    (target->*entry.command)();
                    return true;
                }
                break;
            case CmdAction::kUpdate:
                if (entry.update) {
                    (target->*entry.update)(ui);
                    return true;
                }
                break;
            case CmdAction::kProbe:
                if (entry.command) return true;
                break;
        }
    }
    return false;
}

template <class T, std::size_t N>
bool DispatchCommand(T* target, const CommandEntry<T> (&map)[N], unsigned id, CmdAction action,
                     CCmdUI* ui) {
    return DispatchCommand(target, std::span<const CommandEntry<T>>(map, N), id, action, ui);
}
