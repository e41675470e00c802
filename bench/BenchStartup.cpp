// Process start to the main window shown: starts as the program does (framework, window with its
// creation handler, show) in the program directory given, waits until the window is exposed,
// prints the wall clock then (nanoseconds since the epoch) and the processor time the process has
// used so far (nanoseconds, every thread), and ends. bench/compare takes the clock before
// starting it.
//
//   bench_startup PROGRAM_DIR

#include "TfrmMain.h"

#include <QApplication>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PROGRAM_DIR\n", argv[0]);
        return 2;
    }
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    TfrmMain window(std::string(argv[1]) + "/Pelmora");
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    timespec used {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    std::printf("%lld %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
        static_cast<long long>(used.tv_sec) * 1000000000LL + used.tv_nsec);
    return 0;
}
