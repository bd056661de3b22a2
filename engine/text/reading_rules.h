// The reading and tone rules that follow the dictionary search of the
// Chinese analysis: fixed readings of simplified characters, polyphones
// decided by their neighbours, neutral-tone particles, the tone changes of
// 不 and 一, measure readings after numerals, surnames before titles, and at
// the very end the spoken tone with the third-tone change. Each pass works
// on the units first..last of one piece of a store; the analysis calls them
// in the order declared here.
#pragma once

#include <span>

#include "engine/text/text_unit_store.h"

// Readings fixed for single characters, and the polyphones 么 仆 划 杆 症
// 辟 胜 据 膻 decided by the characters around them.
void ApplyCharacterRules(CTextUnitStore& store, int first, int last);
// Reduplicated four-character words (高高興興), readings of 角 亞 場 液 癌,
// final particles, 個 得 為 地 and 狗狗 / 鳥鳥.
void ApplyWordRules(CTextUnitStore& store, int first, int last);
// 不 and 一 before the tone that follows, measure readings of 石 and 擔,
// surnames before a title.
void ApplyToneRules(CTextUnitStore& store, int first, int last);
// The spoken tones of the word that starts at unit `index`: the tones, with
// a third tone before a third tone of the same word spoken as a second. A
// unit whose spoken tone is already set (1..6) is left alone, so calling it
// for every unit in order works once per word.
void SetSpokenTones(std::span<TextUnit> units, int index);
