#include "sequence_view/lendlg.h"

#include <QLineEdit>

#include "platform/data_exchange.h"
#include "sequence_view/dnaview.h"

namespace {

const DialogTemplate& LengthTemplate() {
    static const DialogTemplate dialog{
        "LENGTH  OF  WORD",
        0,
        0,
        147,
        74,
        8,
        "MS Sans Serif",
        {
            {DialogControlKind::kDefPushButton, 1, "OK", 14, 43, 50, 14},
            {DialogControlKind::kPushButton, 2, "Cancel", 82, 43, 50, 14},
            {DialogControlKind::kEdit, 101, "", 114, 11, 19, 14},
            {DialogControlKind::kStatic, -1, "ENTER LENGTH OF WORD (3-6):", 2, 13, 110, 12},
        }};
    return dialog;
}

bool IsWordLength(unsigned length) { return length > 2 && length < 7; }

}  // namespace

CLenDlg::CLenDlg(CDnaView* parent)
    : CDialog(LengthTemplate(), parent), m_pParent(parent), m_Length(3) {
    Create(parent);
}

void CLenDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, 101, m_Length);
    DDV_MinMaxUInt(pDX, m_Length, 3, 6);
}

void CLenDlg::OnOK() {
    if (UpdateData(true)) {
        CDialog::OnOK();
        m_pParent->ChangeLenData();
        return;
    }
    // The user has seen the framework's message. After a number out of range (stored, or
    // too large or negative for the member) the field shows 3 in its place; a field without a
    // number left the length as it was: just stay.
    const auto* field = qobject_cast<QLineEdit*>(GetDlgItem(101));
    if (!IsWordLength(m_Length) || (field != nullptr && IsIntegerText(field->text()))) {
        m_Length = 3;
        UpdateData(false);
    }
}
