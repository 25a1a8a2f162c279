// What the generator sets up in its process before it writes anything, one
// implementation for each kind of system (run_setup_posix.cc,
// run_setup_windows.cc).
#pragma once

// Standard output and error pass every byte as it is written, and standard
// output is buffered as on Linux: the progress lines, their carriage
// returns and the fault message's line ends are the same on every system.
void prepare_output();

// A limit on the file size shows up as a write error instead of ending the
// process.
void prepare_process();

// Ends the process at once with status: no stream is flushed, so buffered
// output is dropped.
[[noreturn]] void end_process_now(int status);
