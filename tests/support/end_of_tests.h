// Tells tests/with-desktop.sh when a GoogleTest program's tests are over.
#pragma once

/// Once the tests are over (after GoogleTest's summary), makes the file that
/// WITH_DESKTOP_TESTS_DONE names, if it names one. tests/with-desktop.sh then
/// gives the program a bounded time to end, and names what still runs in it
/// when it does not. Call after InitGoogleTest.
void ReportEndOfTests();
