// A function of the page that the program waits for without blocking the
// page, written as EM_ASYNC_JS is. The program ends by throwing its exit
// status through its own stack; when it ends as it resumes from such a
// wait, that exit is the run's outcome (the page hears it through onExit),
// not a failure, and is not handed on as a rejection no one handles.
#pragma once

#include <emscripten.h>

// clang-format off
#define MULBO_PAGE_WAIT_JS(ret, name, params, ...)                                            \
    _EM_JS(ret, name, __asyncjs__##name, params,                                              \
           "{ return Asyncify.handleSleep((wakeUp) => { (async () => " #__VA_ARGS__ ")()"   \
           ".then((value) => { try { wakeUp(value); } catch (thrown) {"                        \
           " if (!(thrown instanceof ExitStatus)) throw thrown; } }); }); }")
// clang-format on
