#pragma once

// The test program's own user: a home with its configuration, cache, data, state and runtime
// folders in a temporary folder, and the suite's font configuration (fonts.conf) unless the
// caller names one. Nothing a test or a program it starts remembers reaches the real user's
// settings or Qt's shared file-dialog history, and a run stopped halfway leaves nothing for
// the next one to find. Called first in main, before Qt reads the environment; the folder
// goes when the program ends, and the folders left by test programs that were killed go when
// the next one starts.
namespace PrivateUser {

void setUp();

} // namespace PrivateUser
