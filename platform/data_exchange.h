// Data exchange and validation between a dialog's members and its controls, called from
// DoDataExchange in the order the controls should be checked:
//
//   void CLenDlg::DoDataExchange(CDataExchange* pDX) {
//       DDX_Text(pDX, 101, m_Length);
//       DDV_MinMaxUInt(pDX, m_Length, 3, 6);
//   }
//
// Moving into members, a text that is not an integer shows "Please enter an integer.", an
// integer that does not fit the member or lies outside the DDV bounds shows "Please enter an
// integer between %1 and %2." (the bounds filled in); either puts the focus on the control,
// selects its text and stops the exchange, so UpdateData reports failure. A number that is
// only out of the DDV bounds has already been stored in its member. Moving into controls,
// DDX writes the member and DDV checks nothing.
#pragma once

#include <cstdint>

class CDialog;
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

    const bool m_bSaveAndValidate;  // True: controls into members, with validation.
    CDialog* const m_pDlgWnd;

  private:
    QWidget* last_control_ = nullptr;
};

// An edit field holding an unsigned 16-bit or a signed 32-bit integer.
void DDX_Text(CDataExchange* pDX, int id, std::uint16_t& value);
void DDX_Text(CDataExchange* pDX, int id, std::int32_t& value);
// A check box: 1 checked, 0 clear.
void DDX_Check(CDataExchange* pDX, int id, std::int16_t& value);

// Range checks of the value just exchanged; only while moving into members.
void DDV_MinMaxUInt(CDataExchange* pDX, unsigned value, unsigned min, unsigned max);
void DDV_MinMaxLong(CDataExchange* pDX, long value, long min, long max);
