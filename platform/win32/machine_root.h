// The machine root: one folder (KV_WINROOT) that holds a whole "machine":
// drive C, the registry hives and the lock files of named kernel objects.
// Tests make a root each; an installed suite uses the user's default root.
#pragma once

#include <filesystem>
#include <string>

namespace kv::win32 {

// $KV_WINROOT, else $XDG_DATA_HOME/korvale, else ~/.local/share/korvale.
// Read on every call, so a test may point it elsewhere before it starts.
std::filesystem::path machineRoot();

// <root>/drive_c: what "C:\" names.
std::filesystem::path driveC();

// <root>/registry: the hive files.
std::filesystem::path registryFolder();

// <root>/objects: lock and state files of named kernel objects.
std::filesystem::path objectsFolder();

// A short stable tag of the root path (hex digest), used to give the root's
// named objects their own names in /dev/shm.
std::string machineTag();

// The user of this machine, as the user folders name it: $USER, else the
// account name, else "user". Never contains a path separator.
std::string userName();

// Creates the folders every Windows machine has (Windows, System32,
// ProgramData, Program Files, the user's profile folders, Temp) and the
// registry and objects folders. On Windows they always exist, so the special
// folder functions and drive-C paths make sure they do here too. Cheap after
// the first call for a root. Returns false and says why in `error` when a
// folder cannot be made.
bool ensureMachineLayout(std::string* error = nullptr);

}  // namespace kv::win32
