// What the dialog programs use of the shared program library, in one
// place: the single-instance check, the background dialog, command-line
// switches, special folders and path helpers, code-page conversion, the
// user word table and the dictionary tables, and the UTF-16 text file.
// These are the shared library's own classes (shared/); this header only
// gathers them, so a program includes one header for its neighbours'
// services.
#pragma once

#include "shared/cmd_line_args.h"
#include "shared/dict_table.h"
#include "shared/path_helpers.h"
#include "shared/single_instance.h"
#include "shared/text_file.h"
#include "shared/ui/bkgnd_dialog.h"
#include "shared/user_table.h"
#include "shared/wide_multi_conv.h"
#include "shared/win_folders.h"
