// The command-update object: what an update handler is given to enable, disable or check the
// menu item or toolbar button of one command. The desktop frame implements it over its
// actions; tests implement it to read the state back. No Qt.
#pragma once

class CCmdUI {
  public:
    explicit CCmdUI(unsigned id) : m_nID(id) {}
    virtual ~CCmdUI() = default;

    virtual void Enable(bool on = true) = 0;
    // 0 clears the check mark, 1 sets it.
    virtual void SetCheck(int check = 1) = 0;

    const unsigned m_nID;  // The command being updated.
};
