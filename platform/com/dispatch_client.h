// The caller's side of late binding: find a member's DISPID by name and call
// it with arguments given in declaration order (they travel reversed).
#pragma once

#include <initializer_list>
#include <string_view>

#include "platform/com/dispatch.h"

namespace kv::com {

HRESULT getDispId(IDispatch* object, std::u16string_view name, DISPID* id);

// Invokes `id` with `flags`; a property put passes its value as the named
// argument DISPID_PROPERTYPUT. `result` may be null. The arguments are read,
// not taken: the caller still owns them. `result` must be initialised; its
// old value is cleared.
HRESULT invoke(IDispatch* object, DISPID id, WORD flags, const VARIANT* args, UINT count, VARIANT* result,
               EXCEPINFO* excepInfo = nullptr, UINT* argErr = nullptr);
HRESULT invoke(IDispatch* object, DISPID id, WORD flags, std::initializer_list<VARIANT> args = {},
               VARIANT* result = nullptr);
// The same, by member name.
HRESULT invokeByName(IDispatch* object, std::u16string_view name, WORD flags, std::initializer_list<VARIANT> args = {},
                     VARIANT* result = nullptr);

}  // namespace kv::com
