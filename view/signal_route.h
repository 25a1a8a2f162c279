// Terminating signals taken by the main thread alone, whatever threads the
// program or its libraries start: the safe writer holds them in the thread
// that writes, and one that another thread took would end the run with the
// temporary file still there.
#pragma once

#include <signal.h>

namespace swirl::view {

// For each terminating signal whose action is still the default (not one
// ignored since the start, as under nohup, nor one a library or sanitizer
// handles), installs a handler that passes a signal another thread takes on
// to the main thread, where it has its default effect: held while a file is
// being replaced, then acted on with no temporary file left. A real fault
// of a thread (SIGSEGV from the kernel, abort) ends the run at once, as by
// default. Call it from the main thread.
void route_signals_to_main_thread();

// Whether a signal of set that was not blocked before (old) is waiting and
// not ignored: an ignored one is dropped when the mask comes back.
bool signal_waiting(const sigset_t& set, const sigset_t& old);

}  // namespace swirl::view
