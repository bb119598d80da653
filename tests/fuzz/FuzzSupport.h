#pragma once

#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

// The entry point every fuzz target defines, called by libFuzzer or by the corpus driver.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
// Set-up a target does once, before its first input (a database takes seconds to make): called
// by libFuzzer and by the corpus driver when the target defines it, outside any input's timeout.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) __attribute__((weak));

// An input's bytes read as UTF-8; a byte that is not part of a sequence becomes U+FFFD, as a
// file read by the program would.
QString FuzzText(const uint8_t *data, size_t size);

// The application object a target needs, made on first call: a GUI one (offscreen platform) or a
// core one. Output the units under test print goes to /dev/null, so the fuzzer's own report stays
// readable.
void FuzzEnsureApplication(bool gui);

// Calls its action once when a call takes longer than the limit: fuzzed code may loop for ever
// (a PL/SQL LOOP without EXIT is no fault of the engine), and the action (a session's Break) ends
// that call with an error as a user's Cancel would.
class TFuzzWatchdog
{
public:
    TFuzzWatchdog(std::chrono::milliseconds limit, std::function<void()> action);
    ~TFuzzWatchdog();
    TFuzzWatchdog(const TFuzzWatchdog &) = delete;
    TFuzzWatchdog &operator=(const TFuzzWatchdog &) = delete;

private:
    std::mutex FMutex;
    std::condition_variable FDone;
    bool FFinished = false;
    std::thread FThread;
};
