// HRESULT values with the numbers Windows gives them, and the helpers that
// build and test them. Components return these across every COM boundary.
#pragma once

#include "platform/win32/types.h"

using SCODE = LONG;

constexpr LONG SEVERITY_SUCCESS = 0;
constexpr LONG SEVERITY_ERROR = 1;
constexpr LONG FACILITY_NULL = 0;
constexpr LONG FACILITY_RPC = 1;
// The DISP_E codes below use this facility: 0x8002xxxx.
constexpr LONG FACILITY_DISPATCH = 2;
constexpr LONG FACILITY_ITF = 4;
constexpr LONG FACILITY_WIN32 = 7;

// Success is any non-negative value, so S_FALSE (1) counts as success.
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// Severity goes to bit 31, facility to bits 16 and up, code to the low bits; code is not masked,
// so it must fit in 16 bits. MAKE_HRESULT(SEVERITY_ERROR, FACILITY_DISPATCH, 3) gives 0x80020003,
// DISP_E_MEMBERNOTFOUND.
constexpr HRESULT MAKE_HRESULT(LONG severity, LONG facility, LONG code) {
  return static_cast<HRESULT>((static_cast<DWORD>(severity) << 31) | (static_cast<DWORD>(facility) << 16) |
                              static_cast<DWORD>(code));
}
constexpr LONG HRESULT_CODE(HRESULT hr) { return hr & 0xFFFF; }
// The mask keeps 13 bits, bits 16 to 28.
constexpr LONG HRESULT_FACILITY(HRESULT hr) { return (hr >> 16) & 0x1FFF; }
// Shifting a negative value right fills with sign bits, so the & 1 is what reduces it to 0 or 1.
constexpr LONG HRESULT_SEVERITY(HRESULT hr) { return (hr >> 31) & 1; }

// A system error code as an HRESULT; 0 stays S_OK and a value that already
// looks like an HRESULT (negative) is kept.
constexpr HRESULT HRESULT_FROM_WIN32(DWORD code) {
  // System error 5 becomes 0x80070005, E_ACCESSDENIED; a code whose top bit is set turns negative
  // under the cast and is returned unchanged.
  return static_cast<HRESULT>(code) <= 0
             ? static_cast<HRESULT>(code)
             : static_cast<HRESULT>((code & 0xFFFF) | (static_cast<DWORD>(FACILITY_WIN32) << 16) | 0x80000000u);
}

namespace kv::com::detail {
// Lets the constants below be written as unsigned hex while being stored as negative HRESULTs.
constexpr HRESULT hr(DWORD value) { return static_cast<HRESULT>(value); }
}  // namespace kv::com::detail

constexpr HRESULT S_OK = 0;
// S_FALSE is success but not S_OK, so results are tested with SUCCEEDED rather than compared with
// S_OK.
constexpr HRESULT S_FALSE = 1;

constexpr HRESULT E_NOTIMPL = kv::com::detail::hr(0x80004001);
constexpr HRESULT E_NOINTERFACE = kv::com::detail::hr(0x80004002);
constexpr HRESULT E_POINTER = kv::com::detail::hr(0x80004003);
constexpr HRESULT E_ABORT = kv::com::detail::hr(0x80004004);
constexpr HRESULT E_FAIL = kv::com::detail::hr(0x80004005);
constexpr HRESULT E_UNEXPECTED = kv::com::detail::hr(0x8000FFFF);
// These 0x8007xxxx codes are FACILITY_WIN32 forms: HRESULT_FROM_WIN32(0x57) is E_INVALIDARG.
constexpr HRESULT E_ACCESSDENIED = kv::com::detail::hr(0x80070005);
constexpr HRESULT E_HANDLE = kv::com::detail::hr(0x80070006);
constexpr HRESULT E_OUTOFMEMORY = kv::com::detail::hr(0x8007000E);
constexpr HRESULT E_INVALIDARG = kv::com::detail::hr(0x80070057);

constexpr HRESULT RPC_E_CHANGED_MODE = kv::com::detail::hr(0x80010106);

constexpr HRESULT DISP_E_UNKNOWNINTERFACE = kv::com::detail::hr(0x80020001);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = kv::com::detail::hr(0x80020003);
constexpr HRESULT DISP_E_PARAMNOTFOUND = kv::com::detail::hr(0x80020004);
constexpr HRESULT DISP_E_TYPEMISMATCH = kv::com::detail::hr(0x80020005);
constexpr HRESULT DISP_E_UNKNOWNNAME = kv::com::detail::hr(0x80020006);
constexpr HRESULT DISP_E_NONAMEDARGS = kv::com::detail::hr(0x80020007);
constexpr HRESULT DISP_E_BADVARTYPE = kv::com::detail::hr(0x80020008);
constexpr HRESULT DISP_E_EXCEPTION = kv::com::detail::hr(0x80020009);
constexpr HRESULT DISP_E_OVERFLOW = kv::com::detail::hr(0x8002000A);
constexpr HRESULT DISP_E_BADINDEX = kv::com::detail::hr(0x8002000B);
constexpr HRESULT DISP_E_BADPARAMCOUNT = kv::com::detail::hr(0x8002000E);
constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = kv::com::detail::hr(0x8002000F);

// 0x8004xxxx codes are in FACILITY_ITF; CLASS_E_NOAGGREGATION is MAKE_HRESULT(SEVERITY_ERROR,
// FACILITY_ITF, 0x110).
constexpr HRESULT CLASS_E_NOAGGREGATION = kv::com::detail::hr(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = kv::com::detail::hr(0x80040111);
constexpr HRESULT REGDB_E_READREGDB = kv::com::detail::hr(0x80040150);
constexpr HRESULT REGDB_E_WRITEREGDB = kv::com::detail::hr(0x80040151);
constexpr HRESULT REGDB_E_CLASSNOTREG = kv::com::detail::hr(0x80040154);
constexpr HRESULT CONNECT_E_NOCONNECTION = kv::com::detail::hr(0x80040200);
constexpr HRESULT CONNECT_E_ADVISELIMIT = kv::com::detail::hr(0x80040201);
constexpr HRESULT CONNECT_E_CANNOTCONNECT = kv::com::detail::hr(0x80040202);
// The self-registration codes share their numbers with the connection codes,
// as on Windows (both are interface-specific codes of their own interfaces).
constexpr HRESULT SELFREG_E_TYPELIB = kv::com::detail::hr(0x80040200);
constexpr HRESULT SELFREG_E_CLASS = kv::com::detail::hr(0x80040201);

constexpr HRESULT CO_E_NOTINITIALIZED = kv::com::detail::hr(0x800401F0);
constexpr HRESULT CO_E_CLASSSTRING = kv::com::detail::hr(0x800401F3);
constexpr HRESULT CO_E_DLLNOTFOUND = kv::com::detail::hr(0x800401F8);
constexpr HRESULT CO_E_ERRORINDLL = kv::com::detail::hr(0x800401F9);
