// Data exchange and validation between a dialog's members and its controls, called from
// DoDataExchange in the order the controls should be checked:
//
//   void CLenDlg::DoDataExchange(CDataExchange* pDX) {
//       DDX_Text(pDX, 101, m_Length);
//       DDV_MinMaxUInt(pDX, m_Length, 3, 6);
//   }
//
// Moving into members, a text that is not a whole number (an empty field included) and a whole
// number outside the DDV bounds, whether or not it fits the member (negative numbers and
// numbers beyond 32 bits included), show "Please enter an integer between %1 and %2." with
// the DDV bounds. Without a DDV, a text that is no number shows the framework's message for
// the member's type ("Please enter a positive integer." for an unsigned member, "Please enter
// an integer." for a signed one), and a number the member cannot hold the type's bounds. Either
// puts the focus on the control, selects its text and stops the exchange, so UpdateData reports
// failure. A number that fits the member has already been stored in it; one that does not leaves
// the member as it was. Moving into controls, DDX writes the member and DDV checks nothing.
#pragma once

#include <cstdint>

class CDialog;
class QString;
class QWidget;

// Thrown by CDataExchange::Fail to stop an exchange; UpdateData catches it.
struct DataExchangeFailed {};

class CDataExchange {
  public:
    CDataExchange(CDialog* dialog, bool save_and_validate);

    // Records control `id` as the one a following failure refers to; null when the dialog
    // has no such control.
    QWidget* PrepareCtrl(int id);
    // Puts the focus on the control last prepared and stops the exchange by throwing
    // DataExchangeFailed.
    [[noreturn]] void Fail();

    // A DDX found a number that its member cannot hold (between `lowest` and `highest`): the
    // DDV that follows reports it with its own bounds; without one, the next control or the
    // end of the exchange reports it with these.
    void SetOutOfType(long long lowest, long long highest);
    // A DDX found a text that is no number: the DDV that follows reports it with its own
    // bounds; without one, the next control or the end of the exchange shows `type_message`.
    void SetNotANumber(const char* type_message);
    // Whether a value waits for its DDV to report it; clears it.
    bool TakeOutOfType();
    // Reports a value still waiting for a DDV; UpdateData calls it after DoDataExchange.
    void Finish();

    const bool m_bSaveAndValidate;  // True: controls into members, with validation.
    CDialog* const m_pDlgWnd;

  private:
    QWidget* last_control_ = nullptr;
    bool out_of_type_ = false;
    const char* not_a_number_message_ = nullptr;  // Set while a text that is no number waits.
    long long type_lowest_ = 0;
    long long type_highest_ = 0;
};

// Whether `text` is a whole number, blanks around it allowed, of any size and sign.
bool IsIntegerText(const QString& text);

// An edit field holding an unsigned 16-bit, a signed 32-bit or a signed 64-bit integer.
void DDX_Text(CDataExchange* pDX, int id, std::uint16_t& value);
void DDX_Text(CDataExchange* pDX, int id, std::int32_t& value);
void DDX_Text(CDataExchange* pDX, int id, std::int64_t& value);
// A check box: 1 checked, 0 clear.
void DDX_Check(CDataExchange* pDX, int id, std::int16_t& value);

// Range checks of the value just exchanged; only while moving into members.
void DDV_MinMaxUInt(CDataExchange* pDX, unsigned value, unsigned min, unsigned max);
void DDV_MinMaxLong(CDataExchange* pDX, long value, long min, long max);
void DDV_MinMaxLongLong(CDataExchange* pDX, long long value, long long min, long long max);
