// Checks that the terminal host holds the printer for exactly one job: the
// whole reader runs against the fake, and at every key read the host's
// decision to let the printer go is compared with what the screen says: the
// key help on the status row means the key loop waits for a command key;
// the printing notice or the not-ready prompt means a job is under way.
#include "hosts/terminal/printer/printer_hold.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/config/reader_config.h"
#include "core/reader/reader.h"
#include "core/text/text_buffer.h"
#include "printer_test_support.h"
#include "support/fake_pc.h"

namespace terminal {
namespace {

using platform::Key;

class JobWatchingPc : public fake::FakePc {
  public:
    Key readKey() override {
        const std::string status = row(24);
        const bool jobUnderWay = status.find("PRINTING") != std::string::npos ||
                                 status.find("PRINTER NOT READY") != std::string::npos;
        const bool letGo = job.readLetsPrinterGo();
        if (letGo == jobUnderWay) {
            wrong.push_back("read " + std::to_string(keyReads) + " after " +
                            std::to_string(printed.size()) + " bytes, status row [" + status +
                            "]: " + (letGo ? "let go" : "held"));
        }
        if (letGo && held) {
            ++jobs;
            held = false;
        }
        const Key key = FakePc::readKey();
        job.keyRead(key);
        return key;
    }
    bool keyWaiting() override {
        const bool waiting = FakePc::keyWaiting();
        job.keyChecked(waiting);
        return waiting;
    }
    uint8_t printChar(uint8_t character) override {
        held = true;
        const uint8_t status = FakePc::printChar(character);
        job.printed(status);
        return status;
    }

    PrinterHold job;
    bool held = false; // a byte went to the printer since it was last let go
    int jobs = 0;
    std::vector<std::string> wrong;
};

using namespace printer_test;

// A key the job's key checks do not see: one for the key loop or the prompt.
fake::ScriptedKey later(Key key) {
    return {key, 1000000};
}

struct JobCase {
    const char* name;
    std::vector<fake::ScriptedKey> keys; // the last Esc leaves the reader
    std::vector<uint8_t> statuses;       // one per attempt, then ready
    int jobs;
};

const Key keyA = fake::keyA;
const Key keyF9 = fake::keyF9;
const Key keyF10 = fake::keyF10;
const Key keyEsc = fake::keyEsc;
const Key keyEnter = fake::keyEnter;
const Key keyPgDn = fake::keyPgDn;

const std::vector<JobCase> jobCases = {
    {"OnePage", {later(keyF9), later(keyEsc)}, {}, 1},
    {"TwoJobsInARow",
     {later(keyF9), later(keyF10), later(keyPgDn), later(keyF9), later(keyEsc)},
     {},
     3},
    {"KeyWaitingAtTheFirstByte", {later(keyF9), {keyA, 0}, later(keyEsc)}, {}, 1},
    {"EscWaitingAtTheFirstByte", {later(keyF9), {keyEsc, 0}, later(keyEsc)}, {}, 0},
    {"KeysTakenDuringTheJob",
     {later(keyF10), {keyA, 5}, {keyEnter, 9}, {keyPgDn, 40}, {keyF9, 41}, later(keyEsc)},
     {},
     1},
    {"EscDuringTheJob", {later(keyF10), {keyEsc, 30}, later(keyF9), later(keyEsc)}, {}, 2},
    {"PromptOtherKeysThenEnter",
     {later(keyF10), later(keyA), later(keyPgDn), later(keyEnter), later(keyEnter), later(keyEsc)},
     {ready, ready, ready, ioError, timeOut},
     1},
    {"PromptEsc",
     {later(keyF9), later(keyEsc), later(keyF9), later(keyEsc)},
     {ready, outOfPaper},
     2},
    {"FirstByteRefusedThenTaken", {later(keyF9), later(keyEnter), later(keyEsc)}, {ioError}, 1},
    {"KeyDuringTheRetriedByte",
     {later(keyF10), later(keyEnter), {keyA, 10}, {keyEsc, 20}, later(keyEsc)},
     {ready, timeOut},
     1},
};

class PrinterHoldTest : public ::testing::TestWithParam<JobCase> {};

TEST_P(PrinterHoldTest, PrinterHeldFromFirstByteToTheNextCommandRead) {
    const JobCase& job = GetParam();
    JobWatchingPc pc;
    pc.addFile("README.DAT", fake::numberedLines(30));
    for (const fake::ScriptedKey& key : job.keys) {
        pc.keys.push_back(key);
    }
    pc.printerStatuses.assign(job.statuses.begin(), job.statuses.end());
    config::ReaderConfig config = config::defaultConfig;
    text::TextBuffer buffer;

    reader::runReader(pc, config, buffer);

    EXPECT_FALSE(pc.keysRanOut) << "the script ran as written";
    EXPECT_EQ(pc.wrong, std::vector<std::string>{});
    EXPECT_EQ(pc.jobs, job.jobs);
    EXPECT_FALSE(pc.held) << "the printer was let go before the reader ended";
}

INSTANTIATE_TEST_SUITE_P(Jobs, PrinterHoldTest, ::testing::ValuesIn(jobCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

} // namespace
} // namespace terminal
