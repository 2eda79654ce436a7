// Tones through the PulseAudio simple API, which PipeWire serves too. The
// library is opened with dlopen, so neither the program nor its package
// depends on it; nothing it prints may reach the screen.
//
// The library's calls block until the server answers, and a server that
// accepts the connection but never answers would hold the drill up for as
// long as the library waits. So they run on a thread of their own, and the
// drill waits for a tone no longer than its length and a short grace.

#include "console/posix/sound_server.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

constexpr uint32_t SAMPLE_RATE = 44100;
constexpr int SAMPLE_S16LE = 3;     // PA_SAMPLE_S16LE
constexpr int STREAM_PLAYBACK = 1;  // PA_STREAM_PLAYBACK
constexpr double VOLUME = 0.25;     // of full scale: moderate
constexpr int FADE_MS = 5;          // in and out, so the tone does not click
constexpr int GRACE_MS = 200;       // what a tone may take beyond its length
constexpr double PI = 3.14159265358979323846;

// The library's description of the samples; only the library reads it.
struct sample_format {
    int format;        // cppcheck-suppress unusedStructMember
    uint32_t rate;     // cppcheck-suppress unusedStructMember
    uint8_t channels;  // cppcheck-suppress unusedStructMember
};

using simple_new_function = void* (*)(const char* server, const char* name, int direction,
                                      const char* device, const char* stream_name,
                                      const sample_format* format, const void* channel_map,
                                      const void* buffer_attributes, int* error);
using simple_write_function = int (*)(void* connection, const void* data, size_t bytes, int* error);
using simple_drain_function = int (*)(void* connection, int* error);

struct sound_server {
    void* connection = nullptr;
    simple_write_function write = nullptr;
    simple_drain_function drain = nullptr;
};

sound_server server;

// Keeps the library's messages off the screen while it runs: standard
// error goes nowhere until the returned descriptor is given back.
int quiet_error_output() {
    int saved = dup(STDERR_FILENO);
    int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nowhere >= 0) {
        dup2(nowhere, STDERR_FILENO);
        close(nowhere);
    }
    return saved;
}

void restore_error_output(int saved) {
    if (saved < 0) return;
    dup2(saved, STDERR_FILENO);
    close(saved);
}

// The server named by PULSE_SERVER, or the user's own socket when it is
// there. A server is always named: the library then starts none itself.
bool find_server(char* name, size_t size) {
    const char* named = getenv("PULSE_SERVER");
    if (named != nullptr && *named != '\0') {
        snprintf(name, size, "%s", named);
        return true;
    }
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0') return false;
    snprintf(name, size, "unix:%s/pulse/native", runtime);
    struct stat status {};
    return stat(name + 5, &status) == 0 && S_ISSOCK(status.st_mode);
}

// sin and cos of 0 <= angle <= pi by their series, which converge fast here.
// std::sin would make the program load the maths library at every start.
void sine_and_cosine(double angle, double* sine, double* cosine) {
    double term_sine = angle;
    double term_cosine = 1.0;
    *sine = 0.0;
    *cosine = 0.0;
    for (int n = 1; n < 30; n += 2) {
        *sine += term_sine;
        *cosine += term_cosine;
        term_cosine *= -angle * angle / ((n) * (n + 1));
        term_sine *= -angle * angle / ((n + 1) * (n + 2));
    }
}

bool connect_to(const char* name) {
    void* library = dlopen("libpulse-simple.so.0", RTLD_NOW | RTLD_LOCAL);
    auto simple_new = library == nullptr
                          ? nullptr
                          : reinterpret_cast<simple_new_function>(dlsym(library, "pa_simple_new"));
    if (simple_new != nullptr) {
        server.write = reinterpret_cast<simple_write_function>(dlsym(library, "pa_simple_write"));
        server.drain = reinterpret_cast<simple_drain_function>(dlsym(library, "pa_simple_drain"));
    }
    if (simple_new != nullptr && server.write != nullptr && server.drain != nullptr) {
        const sample_format format = {SAMPLE_S16LE, SAMPLE_RATE, 1};
        int error = 0;
        server.connection = simple_new(name, "mulbo", STREAM_PLAYBACK, nullptr, "tone", &format,
                                       nullptr, nullptr, &error);
    }
    // The library stays loaded for the run, as the connection does.
    if (server.connection == nullptr && library != nullptr) dlclose(library);
    return server.connection != nullptr;
}

bool play(int frequency, int milliseconds) {
    if (server.connection == nullptr) return false;
    double sine = 0.0;
    double cosine = 0.0;
    double step = 2.0 * PI * frequency / SAMPLE_RATE;
    if (step > PI) return true;  // above what the samples can carry: silence
    sine_and_cosine(step, &sine, &cosine);
    // A sine by the recurrence s[n] = 2 cos(step) s[n-1] - s[n-2].
    double previous = -sine;
    double current = 0.0;
    long total = static_cast<long>(SAMPLE_RATE) * milliseconds / 1000;
    long fade = static_cast<long>(SAMPLE_RATE) * FADE_MS / 1000;
    if (fade > total / 2) fade = total / 2;
    int16_t chunk[1024];
    int error = 0;
    bool played = true;
    for (long written = 0; written < total && played;) {
        size_t count = 0;
        for (; count < sizeof chunk / sizeof chunk[0] && written < total; count++, written++) {
            long from_edge = written < total - written ? written : total - 1 - written;
            double envelope =
                from_edge < fade ? static_cast<double>(from_edge) / static_cast<double>(fade) : 1.0;
            chunk[count] = static_cast<int16_t>(current * envelope * VOLUME * 32767.0);
            double next = 2.0 * cosine * current - previous;
            previous = current;
            current = next;
        }
        played = server.write(server.connection, chunk, count * sizeof chunk[0], &error) >= 0;
    }
    if (played) played = server.drain(server.connection, &error) >= 0;
    return played;
}

// ---- The thread that talks to the server ----------------------------------

// One tone at a time is handed over; `done` tells the drill that it has
// been played (or could not be).
struct tone_request {
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t changed{};
    bool started = false;
    bool given_up = false;  // the server did not answer in time: never again
    bool pending = false;
    bool done = false;
    bool played = false;
    int frequency = 0;
    int milliseconds = 0;
    char server_name[PATH_MAX + 16] = "";
};

tone_request request;

void* talk_to_server(void* /*unused*/) {
    pthread_mutex_lock(&request.lock);
    for (;;) {
        while (!request.pending) pthread_cond_wait(&request.changed, &request.lock);
        request.pending = false;
        int frequency = request.frequency;
        int milliseconds = request.milliseconds;
        pthread_mutex_unlock(&request.lock);
        bool played = (server.connection != nullptr || connect_to(request.server_name)) &&
                      play(frequency, milliseconds);
        pthread_mutex_lock(&request.lock);
        request.played = played;
        request.done = true;
        pthread_cond_broadcast(&request.changed);
    }
    return nullptr;
}

// The thread takes no signals: they are the drill's.
bool start_talking() {
    pthread_condattr_t attributes;
    pthread_condattr_init(&attributes);
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    pthread_cond_init(&request.changed, &attributes);
    pthread_condattr_destroy(&attributes);
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    pthread_t thread;
    bool started = pthread_create(&thread, nullptr, talk_to_server, nullptr) == 0;
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (started) pthread_detach(thread);
    return started;
}

void add_milliseconds(struct timespec& time, int milliseconds) {
    time.tv_sec += milliseconds / 1000;
    time.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
    if (time.tv_nsec >= 1000000000L) {
        time.tv_sec++;
        time.tv_nsec -= 1000000000L;
    }
}

}  // namespace

bool find_sound_server() { return find_server(request.server_name, sizeof request.server_name); }

bool play_on_sound_server(int frequency, int milliseconds) {
    if (request.given_up) return false;
    if (!request.started) {
        request.started = true;
        if (!start_talking()) {
            request.given_up = true;
            return false;
        }
    }
    struct timespec deadline {};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    add_milliseconds(deadline, milliseconds + GRACE_MS);
    int quiet = quiet_error_output();
    pthread_mutex_lock(&request.lock);
    request.frequency = frequency;
    request.milliseconds = milliseconds;
    request.done = false;
    request.pending = true;
    pthread_cond_broadcast(&request.changed);
    int waited = 0;
    while (!request.done && waited != ETIMEDOUT)
        waited = pthread_cond_timedwait(&request.changed, &request.lock, &deadline);
    bool played = request.done && request.played;
    // A server that did not answer in time may never answer: the thread is
    // left waiting for it, and the tones go another way from now on.
    if (!request.done) request.given_up = true;
    pthread_mutex_unlock(&request.lock);
    restore_error_output(quiet);
    return played;
}
