#pragma once
// Message boxes: every box is logged; with a display it is also shown (SDL),
// headless the default (first) button is the answer.

#include "platform/win_types.h"

namespace qxplat {

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_ICONERROR = 0x00000010;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONWARNING = 0x00000030;
constexpr UINT MB_ICONINFORMATION = 0x00000040;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// The button chosen (IDOK, IDCANCEL, IDYES, IDNO). A closed box answers
// IDCANCEL where there is one, else the default button.
int MessageBox(HWND owner, const char16_t* text, const char16_t* caption, UINT type);

} // namespace qxplat
