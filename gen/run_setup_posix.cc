// The generator's process set-up on a POSIX system: the streams pass bytes
// as they are already; a file-size limit would otherwise raise SIGXFSZ.
#include <signal.h>
#include <unistd.h>

#include "run_setup.h"

void prepare_output() {}

void prepare_process() { signal(SIGXFSZ, SIG_IGN); }

void end_process_now(int status) { _exit(status); }
