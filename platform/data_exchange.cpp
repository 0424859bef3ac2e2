#include "platform/data_exchange.h"

#include <QCheckBox>
#include <QLineEdit>
#include <limits>
#include <string>
#include <type_traits>

#include "platform/dialog.h"
#include "platform/message_box.h"

namespace {

const char kNotAnInteger[] = "Please enter an integer.";
const char kNotAPositiveInteger[] = "Please enter a positive integer.";
const char kOutOfRange[] = "Please enter an integer between %1 and %2.";

[[noreturn]] void FailWith(CDataExchange* pDX, const std::string& message) {
    AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    pDX->Fail();
}

[[noreturn]] void FailRange(CDataExchange* pDX, long long min, long long max) {
    FailWith(pDX, QString::fromLatin1(kOutOfRange).arg(min).arg(max).toStdString());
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
        edit->selectAll();  // Typing replaces the value shown, as in any dialog field.
        return;
    }
    const QString text = edit->text();
    if (!IsIntegerText(text)) {
        pDX->SetNotANumber(std::is_signed_v<Integer> ? kNotAnInteger : kNotAPositiveInteger);
        return;
    }
    constexpr long long lowest = std::numeric_limits<Integer>::min();
    constexpr long long highest = std::numeric_limits<Integer>::max();
    bool fits = false;
    const long long parsed = text.trimmed().toLongLong(&fits, 10);  // False beyond 64 bits.
    if (!fits || parsed < lowest || parsed > highest) {
        pDX->SetOutOfType(lowest, highest);
        return;
    }
    value = static_cast<Integer>(parsed);
}

}  // namespace

CDataExchange::CDataExchange(CDialog* dialog, bool save_and_validate)
    : m_bSaveAndValidate(save_and_validate), m_pDlgWnd(dialog) {}

bool IsIntegerText(const QString& text) {
    const QString trimmed = text.trimmed();
    const qsizetype first = trimmed.startsWith('-') || trimmed.startsWith('+') ? 1 : 0;
    if (trimmed.size() == first) return false;
    for (qsizetype i = first; i < trimmed.size(); ++i) {
        if (trimmed[i] < '0' || trimmed[i] > '9') return false;
    }
    return true;
}

QWidget* CDataExchange::PrepareCtrl(int id) {
    Finish();
    last_control_ = m_pDlgWnd->GetDlgItem(id);
    return last_control_;
}

void CDataExchange::SetOutOfType(long long lowest, long long highest) {
    out_of_type_ = true;
    type_lowest_ = lowest;
    type_highest_ = highest;
}

void CDataExchange::SetNotANumber(const char* type_message) {
    not_a_number_message_ = type_message;
}

bool CDataExchange::TakeOutOfType() {
    const bool was = out_of_type_ || not_a_number_message_ != nullptr;
    out_of_type_ = false;
    not_a_number_message_ = nullptr;
    return was;
}

void CDataExchange::Finish() {
    if (const char* message = not_a_number_message_) {
        not_a_number_message_ = nullptr;
        FailWith(this, message);
    }
    if (TakeOutOfType()) FailRange(this, type_lowest_, type_highest_);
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

void DDX_Text(CDataExchange* pDX, int id, std::int64_t& value) { ExchangeInteger(pDX, id, value); }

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
    if (!pDX->m_bSaveAndValidate) return;
    if (pDX->TakeOutOfType() || value < min || value > max) FailRange(pDX, min, max);
}

void DDV_MinMaxLong(CDataExchange* pDX, long value, long min, long max) {
    if (!pDX->m_bSaveAndValidate) return;
    if (pDX->TakeOutOfType() || value < min || value > max) FailRange(pDX, min, max);
}

void DDV_MinMaxLongLong(CDataExchange* pDX, long long value, long long min, long long max) {
    if (!pDX->m_bSaveAndValidate) return;
    if (pDX->TakeOutOfType() || value < min || value > max) FailRange(pDX, min, max);
}
