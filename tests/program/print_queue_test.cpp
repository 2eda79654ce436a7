// The practice list on a real print queue: a private CUPS server of the
// test's own, with a PDF printer, reached only through CUPS_SERVER.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>

#include "drill_driver.h"
#include "expected.h"
#include "process.h"

namespace {

constexpr const char* PDF_PRINTER_PPD = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

bool installed(const char* path) { return access(path, X_OK) == 0; }

// An unreadable directory gives the same empty list as one without a match, so a caller that polls
// until something appears needs no separate case. The order is whatever readdir gives.
std::vector<std::string> files_in(const std::string& directory, char first) {
    std::vector<std::string> names;
    DIR* listing = opendir(directory.c_str());
    if (listing == nullptr) return names;
    while (dirent* entry = readdir(listing))
        if (entry->d_name[0] == first) names.push_back(entry->d_name);
    closedir(listing);
    return names;
}

// Each test gets a fresh fixture, so its directory, socket and server are its own. TearDown runs
// before the members are destroyed: the server has ended by the time its directory is removed.
class PrintQueue : public testing::Test {
protected:
    temporary_directory place;
    // Stays -1 when SetUp skips before starting anything; TearDown still runs then, and
    // stop_service ignores a value that is not positive.
    pid_t server = -1;
    std::string socket_path;

    void SetUp() override {
        for (const char* program : {"/usr/sbin/cupsd", "/usr/sbin/lpadmin", "/usr/bin/lp",
                                    "/usr/lib/cups/backend/cups-pdf"})
            if (!installed(program)) GTEST_SKIP() << program << " is not installed";
        if (access(PDF_PRINTER_PPD, R_OK) != 0) GTEST_SKIP() << PDF_PRINTER_PPD << " is missing";
        // mkdir makes one level at a time, so "/spool" has to come before "/spool/tmp".
        for (const char* directory : {"/spool", "/spool/tmp", "/cache", "/state", "/log"})
            mkdir((place.path + directory).c_str(), 0755);
        socket_path = place.file("cups.sock");
        // PreserveJobFiles keeps the printed document in the spool, where the test reads it even
        // after the job is finished, and PreserveJobHistory keeps that job in the list lpstat
        // gives. The open policy lets lpadmin work without asking for a password.
        write_file(place.file("cupsd.conf"),
                   "Listen " + socket_path +
                       "\nLogLevel warn\nPreserveJobFiles Yes\nPreserveJobHistory Yes\n"
                       "WebInterface No\nBrowsing No\nDefaultAuthType None\n"
                       "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                       "<Policy default>\n  <Limit All>\n    Order deny,allow\n    Allow all\n"
                       "  </Limit>\n</Policy>\n");
        // What the server writes is directed below the test's own directory; only ServerBin and
        // DataDir name the installed system.
        write_file(place.file("cups-files.conf"),
                   "ServerRoot " + place.path + "\nRequestRoot " + place.file("spool") +
                       "\nTempDir " + place.file("spool/tmp") + "\nCacheDir " +
                       place.file("cache") + "\nStateDir " + place.file("state") + "\nErrorLog " +
                       place.file("log/error_log") + "\nAccessLog " + place.file("log/access_log") +
                       "\nPageLog " + place.file("log/page_log") +
                       "\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\nFileDevice No\n"
                       "Sandboxing Relaxed\n");
        // With -f cupsd stays in the foreground, so the process id kept here is the server itself
        // and not a parent that has already gone.
        server = start_service({"/usr/sbin/cupsd", "-f", "-c", place.file("cupsd.conf"), "-s",
                                place.file("cups-files.conf")});
        // The socket is not ready when start_service returns. The pauses add up to at most 200 *
        // 25 ms = 5 s, besides the time lpstat takes, and the first good answer ends the loop.
        for (int tries = 0; tries < 200 && !running(); tries++)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        ASSERT_TRUE(running()) << read_file(place.file("log/error_log"));
    }

    void TearDown() override { stop_service(server); }

    // The path starts with a slash, which the CUPS tools take as a local socket instead of a host
    // name.
    std::vector<std::string> environment() const { return {"CUPS_SERVER=" + socket_path}; }

    // lpstat -r ends with status 0 whether the scheduler runs or not: only
    // what it says tells.
    bool running() const {
        return run_mulbo({"-r"}, {.binary = "/usr/bin/lpstat", .environment = environment()})
                   .output == "scheduler is running\n";
    }

    run_result admin(const std::vector<std::string>& arguments) const {
        return run_mulbo(arguments, {.binary = "/usr/sbin/lpadmin", .environment = environment()});
    }

    // A drill with one question answered wrong, ended by Escape and "j".
    int drill_and_print(terminal_session& session, asked_question& missed) {
        // Returns the program's exit status, or -1 if an expected text did not come. `missed` is
        // left holding the question that should be on the practice list.
        session.start({"-a"}, environment());
        if (!session.wait_for("fr\xc3\xa5gor.") || !next_question(session, missed)) return -1;
        // One more than the right answer is wrong for every question: for 12 it types 13.
        session.send(std::to_string(missed.answer + 1) + "\r");
        asked_question next;
        // Seeing the next question proves that the wrong answer was taken before Escape ends the
        // drill.
        if (!next_question(session, next)) return -1;
        session.send("\x1b");
        if (!session.wait_for("[nj] ")) return -1;
        session.send("j");
        return session.finish();
    }
};

TEST_F(PrintQueue, ThePracticeListReachesTheDefaultQueue) {
    // The printer's description named as a file: asking the server's driver
    // daemon for a model fails on a new machine whose driver index is not built.
    run_result added = admin({"-p", "PDF", "-v", "cups-pdf:/", "-E", "-P", PDF_PRINTER_PPD});
    ASSERT_EQ(added.status, 0) << added.error << read_file(place.file("log/error_log"));
    // The program is given no printer name by the test, so the list arrives only if this queue is
    // the default.
    ASSERT_EQ(admin({"-d", "PDF"}).status, 0);

    terminal_session session;
    asked_question missed;
    EXPECT_EQ(drill_and_print(session, missed), 0) << session.screen;
    // The terminal turns each line feed into "\r\n". The goodbye must follow the echoed "ja"
    // directly, so a message from lp in between would fail here.
    EXPECT_NE(
        session.screen.find("[nj] ja\r\n\r\nG\xc3\xb6r om detta n\xc3\xa5gon annan g\xc3\xa5ng."),
        std::string::npos);

    std::string spool = place.file("spool");
    std::vector<std::string> documents;
    // CUPS names a job's document files with a leading "d" and its control files with "c". The
    // file may appear a little after the program has ended, hence up to 5 s of pauses.
    for (int tries = 0; tries < 200 && documents.empty(); tries++) {
        documents = files_in(spool, 'd');
        if (documents.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    // One job, finished or not, with one document.
    run_result jobs =
        run_mulbo({"-W", "all", "-o"}, {.binary = "/usr/bin/lpstat", .environment = environment()});
    EXPECT_EQ(std::count(jobs.output.begin(), jobs.output.end(), '\n'), 1) << jobs.output;
    // rfind with position 0 can match only at the start, so this tests a prefix. The number is 1
    // because the server is new and has had no other job.
    EXPECT_EQ(jobs.output.rfind("PDF-1 ", 0), 0u) << jobs.output;
    ASSERT_EQ(documents.size(), 1u);
    std::string printed = read_file(spool + "/" + documents[0]);
    std::string line = "(  1)  " + missed.text + "= ";
    // Pads the question to column 60, 7 for the number and 53 for the text: if columns_of gives
    // 15, 45 spaces follow.
    line += std::string(7 + 53 - columns_of(line), ' ');
    char answer[8];
    // Right-aligned in five places, so 84 becomes three spaces and "84". With the rest of the line
    // that makes 60 + 5 + 14 = 79 columns, just within the page.
    snprintf(answer, sizeof answer, "%5d", missed.answer);
    line += std::string(answer) + "  -----  (  1)\n";
    EXPECT_EQ(printed, "\n\nM_u_l_b_o  -  Att \xc3\xb6va mer p\xc3\xa5:\n\n" + line);
    // No line is wider than a printed page.
    for (size_t start = 0, end; (end = printed.find('\n', start)) != std::string::npos;
         start = end + 1) {
        EXPECT_LE(columns_of(printed.substr(start, end - start)), 80u);
    }
}

// No lpadmin call is made here, so the new server has no queue and lp has nowhere to send the
// list.
TEST_F(PrintQueue, WithoutADefaultDestinationTheListIsNotWritten) {
    terminal_session session;
    asked_question missed;
    EXPECT_EQ(drill_and_print(session, missed), 2) << session.screen;
    EXPECT_NE(session.screen.find("\r\n\r\nmulbo: Filen 'prn' kunde inte skrivas."),
              std::string::npos)
        << session.screen;
    // What lp itself says stays in sight.
    EXPECT_NE(session.screen.find("lp: "), std::string::npos) << session.screen;
    // The goodbye belongs to a successful end and must not follow the error.
    EXPECT_EQ(session.screen.find("G\xc3\xb6r om"), std::string::npos);
}

}  // namespace
