// The cases every backend's list tests run (tests/lists/cases.txt), here
// against the built program: runs that append to one list file at the same
// moment, and runs whose list cannot go in: refused before it is begun at a
// file size limit, or, to be held before their cut-back, failing half way
// as on a disk that filled meanwhile (the fault shim's short write).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <latch>
#include <memory>
#include <sstream>
#include <thread>

#include "process.h"
#include "tests/lists/list_cases.h"

void PrintTo(const list_case& tested, std::ostream* os) { *os << tested.name; }

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

const std::string cannot_be_written = "' kunde inte skrivas.";

struct list_run {
    run_options options;
    run_result result;
    std::atomic<bool> ended{false};
    std::thread thread;
};

using list_runs = std::vector<std::unique_ptr<list_run>>;

int ended(const list_runs& runs) {
    int count = 0;
    for (const auto& run : runs) count += run->ended ? 1 : 0;
    return count;
}

class ListCase : public testing::TestWithParam<list_case> {
protected:
    temporary_directory place;
    std::string list_file = place.file("klassen.txt");
    list_runs appending;
    list_runs failing;

    void TearDown() override { wait_for_all(); }

    run_result append(const run_options& options) {
        return run_mulbo({"-a", "-s", "-m", "-f" + list_file}, options);
    }

    // The runs started at the same moment, each in a thread of its own.
    void start_together(const std::vector<list_run*>& runs) {
        auto ready = std::make_shared<std::latch>(static_cast<std::ptrdiff_t>(runs.size()));
        for (list_run* run : runs) {
            run->thread = std::thread([this, run, ready] {
                ready->arrive_and_wait();
                run->result = append(run->options);
                run->ended = true;
            });
        }
    }
    static std::vector<list_run*> each_of(std::initializer_list<list_runs*> groups) {
        std::vector<list_run*> runs;
        for (list_runs* group : groups)
            for (auto& run : *group) runs.push_back(run.get());
        return runs;
    }
    void wait_for_all() {
        for (list_run* run : each_of({&appending, &failing}))
            if (run->thread.joinable()) run->thread.join();
    }

    std::string file_as_before() {
        if (GetParam().before == "none") return "";
        // Two whole lists of two earlier runs.
        for (int run = 0; run < 2; run++) {
            run_result earlier = append({.input = many_misses_then(2, "j")});
            EXPECT_EQ(earlier.status, 0) << earlier.error;
        }
        std::string before = read_file(list_file);
        EXPECT_EQ(torn_lists(before, 2), "");
        return before;
    }

    // How many runs wait for a lock on the list file, as the kernel tells
    // in /proc/locks: "N: -> FLOCK ADVISORY WRITE pid major:minor:inode ...".
    int waiting_for_the_lock() const {
        struct stat status {};
        if (stat(list_file.c_str(), &status) != 0) return 0;
        char file_id[64];
        snprintf(file_id, sizeof file_id, " %02x:%02x:%lu ", major(status.st_dev),
                 minor(status.st_dev), static_cast<unsigned long>(status.st_ino));
        std::istringstream locks(read_file("/proc/locks"));
        int waiting = 0;
        for (std::string line; std::getline(locks, line);)
            if (line.find(" -> ") != std::string::npos && line.find(file_id) != std::string::npos)
                waiting++;
        return waiting;
    }

    // The failing runs cut back only when told: they hold their failed,
    // half-written lists while the appending runs start. They are told once
    // each appending run has either ended (its list is in the file now,
    // after the half list) or waits for the lock, and at the latest after
    // 30 s.
    void run_during_cut_back() {
        std::string held = place.file("held"), go = place.file("go");
        ASSERT_EQ(mkfifo(held.c_str(), 0600), 0);
        ASSERT_EQ(mkfifo(go.c_str(), 0600), 0);
        int held_reader = open(held.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(held_reader, 0);
        for (auto& run : failing) {
            run->options.file_size_limit = -1;
            run->options.environment = with_fault_shim(
                {"MULBO_SHIM_SHORT_WRITE=" + list_file, "MULBO_SHIM_HELD_TRUNCATE=" + place.path});
        }
        start_together(each_of({&failing}));
        int holding = 0;
        while (holding < static_cast<int>(failing.size()) && ended(failing) == 0) {
            struct pollfd told = {held_reader, POLLIN, 0};
            char byte;
            if (poll(&told, 1, 100) > 0 && read(held_reader, &byte, 1) == 1) holding++;
        }
        close(held_reader);
        EXPECT_EQ(ended(failing), 0) << "a failing run ended without cutting back";
        start_together(each_of({&appending}));
        auto deadline = steady_clock::now() + std::chrono::seconds(30);
        while (ended(appending) + waiting_for_the_lock() < static_cast<int>(appending.size()) &&
               steady_clock::now() < deadline)
            std::this_thread::sleep_for(milliseconds(10));
        printf("the failing runs are let go: %d appending runs ended, %d wait for the lock\n",
               ended(appending), waiting_for_the_lock());
        // Each failing run goes on once the FIFO has been opened and closed.
        while (ended(failing) < static_cast<int>(failing.size())) {
            int told = open(go.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (told >= 0) close(told);
            std::this_thread::sleep_for(milliseconds(10));
        }
    }
};

TEST_P(ListCase, KeepsEveryAppendedListWholeAndNothingOfAFailedOne) {
    const list_case& tested = GetParam();
    std::string before = file_as_before();
    ASSERT_FALSE(HasFailure());
    for (int i = 0; i < tested.appending; i++) {
        appending.push_back(std::make_unique<list_run>());
        // Some kilobytes each, in one write.
        appending.back()->options = {.input = many_misses_then(60, "j")};
    }
    for (int i = 0; i < tested.failing; i++) {
        failing.push_back(std::make_unique<list_run>());
        // Room for about a third of the list.
        failing.back()->options = {.input = many_misses_then(20, "j"),
                                   .file_size_limit = static_cast<long>(before.size()) + 500};
    }
    if (tested.order == "together") {
        start_together(each_of({&appending, &failing}));
    } else {
        ASSERT_EQ(tested.order, "during-cut-back");
        run_during_cut_back();
    }
    wait_for_all();
    for (const auto& run : appending) {
        EXPECT_EQ(run->result.status, 0) << run->result.error;
        EXPECT_EQ(run->result.error, "");
    }
    for (const auto& run : failing) {
        EXPECT_EQ(run->result.status, 2);
        EXPECT_EQ(run->result.error, "\n\nmulbo: Filen '" + list_file + cannot_be_written);
    }
    std::string after = read_file(list_file);
    ASSERT_EQ(after.compare(0, before.size(), before), 0) << "what the file held is changed";
    std::string added = after.substr(before.size());
    EXPECT_EQ(torn_lists(added, appending.size()), "") << added.size() << " bytes added";
    if (!appending.empty()) {
        EXPECT_GT(added.size(), appending.size() * 2048);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ListCase, testing::ValuesIn(read_list_cases(MULBO_LIST_CASES)),
                         [](const testing::TestParamInfo<list_case>& info) {
                             std::string name = info.param.name;
                             for (char& letter : name)
                                 if (!isalnum(static_cast<unsigned char>(letter))) letter = '_';
                             return name;
                         });

}  // namespace
