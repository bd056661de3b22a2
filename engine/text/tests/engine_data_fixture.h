// Forwards to the engine's one test support header, for the tests outside
// the engine still naming this file (install/builders/chn_voice/tests);
// remove it once they include engine/testing/engine_support.h.
#pragma once

#include "engine/testing/engine_support.h"
