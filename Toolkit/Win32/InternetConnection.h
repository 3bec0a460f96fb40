#pragma once
// Whether the computer can reach the internet, without holding the caller longer than its timeout. The
// system's connected state answers first; when the connection runs through a proxy (where that answer
// is unreliable) a request for the test address on a background thread confirms it. The result of the
// last finished request is kept for callers that ask again while a request still runs. Main thread
// only; at most one test thread exists at a time.

#include <string>

namespace omUI {

// The system's answer, then a request when the connection goes through a proxy.
bool isInternetConnected(double timeoutSeconds);
// Waits at most int(timeout x 10) + 1 steps of 100 ms for a request on the test thread. While one still
// runs: the cached result with waitForAnswer, else true. A request that outlives the wait: false
// (and false cached) with waitForAnswer, else true.
bool testInternetByRequest(double timeoutSeconds, bool waitForAnswer);

// The address the test requests (http or https); empty makes the system's state the whole answer.
void setInternetTestAddress(const std::string& address);
const std::string& internetTestAddress();
// Whether a test thread is still running its request.
bool isInternetTestRunning();
// Stops and joins a test thread that still runs; the shell calls it before it exits.
void shutDownInternetTest();

// Tests: the system's connected state comes from this function from now on (null: the platform's).
using ConnectedStateFunction = bool (*)(unsigned long* flags);
void setConnectedStateForTesting(ConnectedStateFunction function);

}  // namespace omUI
