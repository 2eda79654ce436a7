// The signals that end the run (or stop it, as Ctrl-Z does), each with a
// handler in terminal.cpp.
#pragma once

#include <csignal>

inline constexpr int ENDING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
