// The COM layer in one include: types, objects, servers and clients.
#pragma once

#include "platform/com/apartment.h"
#include "platform/com/bstr.h"
#include "platform/com/class_factory.h"
#include "platform/com/com_object.h"
#include "platform/com/connection_point.h"
#include "platform/com/creation.h"
#include "platform/com/dispatch.h"
#include "platform/com/dispatch_client.h"
#include "platform/com/dispatch_table.h"
#include "platform/com/git.h"
#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/com/task_mem.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"
