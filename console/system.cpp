// The switch character, the random generator and the program's paths.

#include <sys/stat.h>
#include <unistd.h>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <string>

#include "console/console.h"

// Supplies the switch character, a seedable random sequence and file lookups that yield absolute
// paths. Every draw advances one shared state, so a given seed always replays the same numbers.
// The path search tries a name as given, then its last component in each PATH entry, stopping at
// the first that exists.
char get_switch_char() { return '-'; }

namespace {
uint32_t random_state = 1;
}

void seed_random() {
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    seed_random_from(static_cast<uint32_t>(now.tv_sec));
}

void seed_random_from(uint32_t seed) { random_state = seed; }

int random15() {
    // Unsigned arithmetic wraps modulo 2^32. From state 1 the next state is 2745024, and its bits
    // 16 to 30 give 41.
    random_state = random_state * 214013u + 2531011u;
    return static_cast<int>((random_state >> 16) & 0x7FFF);
}

// For positive k the result runs from 0 to k - 1: with k = 480 the largest draw, 32767, gives 479.
int scaled_random(int k) {
    // The product of a 15-bit draw and k <= 480 stays within 32 bits.
    return static_cast<int>(static_cast<int32_t>(random15()) * k / 32768);
}

std::string own_program_path(const char* argv0) {
    std::string path(256, '\0');
    for (;;) {
        ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
        if (length < 0) return argv0 != nullptr ? argv0 : "";
        // readlink cuts a long path silently and adds no terminator, so a completely filled buffer
        // may hold only part of it and is tried again at double size.
        if (static_cast<size_t>(length) < path.size()) {
            path.resize(static_cast<size_t>(length));
            return path;
        }
        path.resize(path.size() * 2);
    }
}

namespace {

bool exists(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0;
}

std::string current_directory() {
    std::string directory(256, '\0');
    while (getcwd(directory.data(), directory.size()) == nullptr) {
        // Any failure doubles the buffer, not just a short one; this bound ends the loop after a
        // last try with 131072 bytes.
        if (directory.size() > 65536) return "";
        directory.resize(directory.size() * 2);
    }
    directory.resize(directory.find('\0'));
    return directory;
}

std::string absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    std::string directory = current_directory();
    if (directory.empty() || directory.back() != '/') directory += '/';
    return directory + path;
}

std::string joined(const std::string& directory, const std::string& file_name) {
    if (directory.empty()) return "/" + file_name;  // an empty entry is the root
    if (directory.back() == '/') return directory + file_name;
    return directory + "/" + file_name;
}

}  // namespace

// On false, found is left unchanged.
bool search_path(const std::string& name, std::string& found) {
    size_t slash = name.rfind('/');
    std::string file_name = slash == std::string::npos ? name : name.substr(slash + 1);
    if (file_name.empty() || name.find_first_of("*?") != std::string::npos) return false;
    if (exists(name)) {
        found = absolute(name);
        return true;
    }
    const char* path_variable = getenv("PATH");
    if (path_variable == nullptr) return false;
    std::string entries = path_variable;
    size_t start = 0;
    for (;;) {
        size_t colon = entries.find(':', start);
        // "/bin::/usr" gives "/bin", "" and "/usr".
        std::string entry =
            entries.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        std::string candidate = joined(entry, file_name);
        if (exists(candidate)) {
            found = absolute(candidate);
            return true;
        }
        if (colon == std::string::npos) return false;
        start = colon + 1;
    }
}
