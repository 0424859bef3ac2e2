#include "platform/data_exchange.h"

#include <QCheckBox>
#include <QLineEdit>
#include <limits>
#include <string>

#include "platform/dialog.h"
#include "platform/message_box.h"

namespace {

const char kNotAnInteger[] = "Please enter an integer.";
const char kOutOfRange[] = "Please enter an integer between %1 and %2.";

[[noreturn]] void FailWith(CDataExchange* pDX, const std::string& message) {
    AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    pDX->Fail();
}

[[noreturn]] void FailRange(CDataExchange* pDX, long long min, long long max) {
    FailWith(pDX, QString::fromLatin1(kOutOfRange).arg(min).arg(max).toStdString());
}

// Reads the field as a whole integer (blanks around it allowed); false when it is not one.
bool ParseInteger(const QString& text, long long& value) {
    bool ok = false;
    value = text.trimmed().toLongLong(&ok, 10);
    return ok;
}

QLineEdit* Edit(CDataExchange* pDX, int id) {
    return qobject_cast<QLineEdit*>(pDX->PrepareCtrl(id));
}

template <class Integer>
void ExchangeInteger(CDataExchange* pDX, int id, Integer& value) {
    QLineEdit* edit = Edit(pDX, id);
    if (edit == nullptr) return;
    if (!pDX->m_bSaveAndValidate) {
        edit->setText(QString::number(value));
        return;
    }
    long long parsed = 0;
    if (!ParseInteger(edit->text(), parsed)) FailWith(pDX, kNotAnInteger);
    constexpr long long lowest = std::numeric_limits<Integer>::min();
    constexpr long long highest = std::numeric_limits<Integer>::max();
    if (parsed < lowest || parsed > highest) FailRange(pDX, lowest, highest);
    value = static_cast<Integer>(parsed);
}

}  // namespace

CDataExchange::CDataExchange(CDialog* dialog, bool save_and_validate)
    : m_bSaveAndValidate(save_and_validate), m_pDlgWnd(dialog) {}

QWidget* CDataExchange::PrepareCtrl(int id) {
    last_control_ = m_pDlgWnd->GetDlgItem(id);
    return last_control_;
}

void CDataExchange::Fail() {
    if (last_control_ != nullptr) {
        last_control_->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(last_control_)) edit->selectAll();
    }
    throw DataExchangeFailed{};
}

void DDX_Text(CDataExchange* pDX, int id, std::uint16_t& value) { ExchangeInteger(pDX, id, value); }

void DDX_Text(CDataExchange* pDX, int id, std::int32_t& value) { ExchangeInteger(pDX, id, value); }

void DDX_Check(CDataExchange* pDX, int id, std::int16_t& value) {
    auto* box = qobject_cast<QCheckBox*>(pDX->PrepareCtrl(id));
    if (box == nullptr) return;
    if (pDX->m_bSaveAndValidate) {
        value = box->isChecked() ? 1 : 0;
    } else {
        box->setChecked(value != 0);
    }
}

void DDV_MinMaxUInt(CDataExchange* pDX, unsigned value, unsigned min, unsigned max) {
    if (pDX->m_bSaveAndValidate && (value < min || value > max)) FailRange(pDX, min, max);
}

void DDV_MinMaxLong(CDataExchange* pDX, long value, long min, long max) {
    if (pDX->m_bSaveAndValidate && (value < min || value > max)) FailRange(pDX, min, max);
}
