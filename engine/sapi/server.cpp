// The engine's server entry points (vspk_eng.so): the one class SAPI loads
// by the class id of the engine's voice tokens. The voice tokens themselves
// are the installation's.
#include "platform/com/server.h"
#include "engine/sapi/tts_engine.h"

namespace {

constexpr kv::com::ClassEntry kClasses[] = {
    {&CLSID_OrvkvrVspkEngine, u"TtsEng.OrvkvrVspkEngine.1", u"TtsEng.OrvkvrVspkEngine", u"OrvkvrVspkEngine Class",
     u"Both", &CTTSEngObj::create, &LIBID_ORVkvrVspkENGLib},
};

}  // namespace

KV_COM_SERVER(kClasses)
