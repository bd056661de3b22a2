// Readers of the text inside a SAPI context element (dates, times, numbers,
// telephone numbers, currency amounts, English numbers). The store runs the
// reader of a context's code as soon as the context's units are added; the
// context's units are then the last units of the store, from `first` on.
// A reader answers false only when it could not read the context at all;
// the store then has the context spelled out.
#pragma once

#include "engine/text/text_unit_store.h"

using ContextReader = bool (*)(CTextUnitStore& store, int first);

// The reader for a context code, or null (codes 101 and 102 and unknown ones).
ContextReader ContextReaderForCode(int code);

// Chinese readers (date_time_readers.cpp, chinese_context_readers.cpp).
bool ReadMonthDayYearContext(CTextUnitStore& store, int first);
bool ReadDayMonthYearContext(CTextUnitStore& store, int first);
bool ReadYearFirstDateContext(CTextUnitStore& store, int first);
bool ReadMonthYearContext(CTextUnitStore& store, int first);
bool ReadTimeContext(CTextUnitStore& store, int first);
bool ReadChineseNumberContext(CTextUnitStore& store, int first);
bool ReadDigitContext(CTextUnitStore& store, int first);
bool ReadPhoneContext(CTextUnitStore& store, int first);
bool ReadCurrencyContext(CTextUnitStore& store, int first);
bool AcceptContext(CTextUnitStore& store, int first);

// English readers (english_context_readers.cpp).
bool ReadEnglishCardinalContext(CTextUnitStore& store, int first);
bool ReadEnglishDecimalContext(CTextUnitStore& store, int first);
bool ReadEnglishDigitContext(CTextUnitStore& store, int first);
bool ReadEnglishFractionContext(CTextUnitStore& store, int first);
bool ReadEnglishOrdinalContext(CTextUnitStore& store, int first);
bool ReadEnglishRomanContext(CTextUnitStore& store, int first);
bool ReadEnglishYearContext(CTextUnitStore& store, int first);
