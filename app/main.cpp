// The entry routine: the single-instance guard first, then the framework, the main window and
// the event loop; the guard is released as soon as the loop has ended.

#include "QtJapaneseTexts.h"
#include "SingleInstanceGuard.h"
#include "TfrmMain.h"

#include <QApplication>

#include <filesystem>
#include <string>
#include <system_error>

namespace {

// The running executable's real path; its directory is the program directory.
std::string ExecutablePath()
{
    std::error_code error;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        return path.string();
    return QCoreApplication::applicationFilePath().toStdString();
}

} // namespace

int main(int argc, char* argv[])
{
    // A start refused by the guard ends here: no framework, no window, no file.
    TSingleInstanceGuard guard("Pelmora.exe");
    if (guard.State() == TSingleInstanceGuard::TState::AlreadyRunning)
        return 0;

    // The program reads no command line: the framework sees the program name only.
    int frameworkArgc = argc > 0 ? 1 : 0;
    char* frameworkArgv[] = { argc > 0 ? argv[0] : nullptr, nullptr };
    QApplication app(frameworkArgc, frameworkArgv);
    InstallQtJapaneseTexts(app);

    // The constructor runs the creation handler; the window is shown only after it has finished.
    TfrmMain window(ExecutablePath());
    window.show();
    app.exec();

    // Released before the window is destroyed: the ending process writes no more files, so a new
    // instance may start at once.
    guard.Release();
    return 0;
}
