// The dictionary editor's resources: the ids of its dialogs, controls, texts
// and icon, and registerPhoneditResources(), which registers the two dialog
// templates, the About menu text and the program icon (drawn here) once per
// process.
#pragma once

#include "platform/win32/types.h"

constexpr UINT IDD_ABOUTBOX = 100;
constexpr UINT IDS_ABOUTBOX = 101;
constexpr UINT IDD_PHONEDIT_DIALOG = 102;
constexpr UINT IDR_MAINFRAME = 128;
constexpr UINT IDM_ABOUTBOX = 0x0010;

constexpr int IDC_DEL = 3;
constexpr int IDC_SEARCH = 4;
constexpr int IDC_MODIFY = 5;
constexpr int IDC_IMPORT = 6;
constexpr int IDC_EXPORT = 7;
constexpr int IDC_APPLY = 10;
constexpr int IDC_LIST = 1000;
constexpr int IDC_ADD = 1001;
constexpr int IDC_WORD = 1002;
constexpr int IDC_ZHUYIN = 1003;
constexpr int IDC_CONVERT = 1005;
constexpr int IDC_LIST_TITLE = 1011;
constexpr int IDC_PROGRESS = 1012;
constexpr int IDC_ABOUT_ICON = 1100;

void registerPhoneditResources();
